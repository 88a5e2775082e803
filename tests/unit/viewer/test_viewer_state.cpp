// The viewer's one state record and the binding of ViewDocument's arguments to it.
#include <gtest/gtest.h>

#include "viewer/viewer_state.h"

namespace {

using viewer::State;

TEST(ViewerState, ResetGivesTheStateOfProgramStart) {
    // Each field checked below first gets a value other than its start value, so a reset that
    // skips one fails the test. The 701 entries are indexes 0 to 700.
    State().NextLine = 40;
    State().IndexComplete = -1;
    State().LineOffsetTable.assign(701, 3);
    State().WindowLines.assign(23, console::ToString("text"));
    State().TopBorder = console::ToString("border");
    State().LineBytesInFile = 9;
    viewer::ResetViewerState();
    const viewer::ViewerState& s = State();
    EXPECT_EQ(s.NextLine, 0);
    EXPECT_EQ(s.IndexComplete, 0);
    EXPECT_TRUE(s.LineOffsetTable.empty());
    EXPECT_TRUE(s.WindowLines.empty());
    EXPECT_TRUE(s.TopBorder.empty());
    EXPECT_EQ(s.LineBytesInFile, 0);
    // Routines keep a ViewerState& across calls that use State() themselves, so repeated calls
    // must give the same object.
    EXPECT_EQ(&State(), &s);
}

TEST(ViewerState, ArgumentsGoBackToTheCallerOnEveryWayOut) {
    viewer::ResetViewerState();
    console::String name = console::ToString(" manual.txt ");
    std::int16_t width = 78, height = 22, color = 31, filter = 0, action = 1;
    try {
        viewer::ViewArguments bound(name, width, height, color, filter, action);
        EXPECT_EQ(console::ToStd(State().FileName), " manual.txt ");
        EXPECT_EQ(State().Width, 78);
        EXPECT_EQ(State().Height, 22);
        EXPECT_EQ(State().Filter, 0);
        State().FileName = console::ToString("MANUAL.TXT");
        State().Color = -1;
        State().Action = 3;
        State().Height = 5;  // no write-back: the caller's geometry is only read
        // Unwinding destroys bound before the handler runs, so the values checked below can only
        // come from its destructor; no normal return is involved.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(console::ToStd(name), "MANUAL.TXT");
    EXPECT_EQ(color, -1);
    EXPECT_EQ(action, 3);
    EXPECT_EQ(height, 22);
    // A plain TEST has no TearDown, so the shared record is reset by hand for whatever test runs
    // next.
    viewer::ResetViewerState();
}

}  // namespace
