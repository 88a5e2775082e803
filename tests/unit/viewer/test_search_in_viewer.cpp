// F3 through the viewer's own key loop: the highlight that the search leaves survives the
// loop's next repaint and an ignored key, and goes with the next carried-out key; the message
// box leaves the window as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "search_fixture.h"
#include "viewer/view_document.h"

namespace {

using testing_support::Document;
using testing_support::ExtendedKey;
using testing_support::Keys;
using testing_support::kWindowColor;
using testing_support::State;
using testing_support::Typed;

class SearchInViewer : public testing_support::SearchFixture {
 protected:
    // ViewDocument as the shell calls it, left waiting for a key once the script runs out.
    void View(const std::string& bytes, const Keys& keys) {
        ForgetSearches();
        viewer::ResetViewerState();
        support::ResetVideoState();
        document = bytes;
        folder.Write("DOC.TXT", bytes);
        console.AddKeys(keys);
        console::String name = console::ToString("doc.txt");
        std::int16_t width = 78, height = 22, color = 31, filter = 0, action = 0;
        EXPECT_THROW(viewer::ViewDocument(name, width, height, color, filter, action),
                     console::ScriptExhausted);
    }
};

TEST_F(SearchInViewer, TheHighlightLastsUntilTheNextCarriedOutKey) {
    auto then = [](Keys keys, const Keys& more) {
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    const Keys search = then({ExtendedKey(console::scan::kF3)}, Typed("needle"));
    const struct {
        const char* Name;
        Keys After;
        int Top;
        bool Lit;
    } cases[] = {
        {"no further key", {}, 49, true},
        {"an ordinary key, which the loop ignores", {"x"}, 49, true},
        {"Down", {ExtendedKey(console::scan::kDown)}, 50, false},
        {"an extended key the loop does not handle", {ExtendedKey(console::scan::kF1)}, 49, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        View(Document(100, {{50, "the needle"}}), then(search, c.After));
        EXPECT_EQ(console.KeysLeft(), 0u);
        EXPECT_EQ(State().Color, kWindowColor);
        const int row = 50 - c.Top + 2;
        if (c.Lit) {
            ExpectWindow(c.Top, row, 6, 6);
        } else {
            ExpectWindow(c.Top);
        }
    }
}

// F3 without a match is a key carried out like any other, after which the indicators are
// updated; the search has indexed the whole document by then. The same viewer after End (which
// indexes it all) and Home is the screen to compare with.
TEST_F(SearchInViewer, NoMatchLeavesTheScreenAsItWas) {
    View(Document(100, {}), {ExtendedKey(console::scan::kEnd), ExtendedKey(console::scan::kHome)});
    const testing_support::Grid expected = Screen();
    View(Document(100, {}),
         {ExtendedKey(console::scan::kF3), "z", "e", "b", "r", "a", testing_support::kEnter, "x"});
    EXPECT_EQ(console.KeysLeft(), 0u);
    EXPECT_EQ(testing_support::Differences(Screen(), expected), std::vector<std::string>());
    ExpectWindow(1);
}

}  // namespace
