// The file window over arbitrary documents: after the first fill and after every step of any
// sequence of indexer steps, navigation keys and page fills (as the search moves the window to
// a match), the window, the line table and the position fields agree with an independent
// reading of the same bytes, and the screen shows the window as the key loop repaints it. The
// file holds the document's code page 437 text as it is or written out as UTF-8, with or
// without the byte-order mark: the window holds the text, the line table the starts in the file.
//
// Input: the document's bytes come first; from the end, the geometry, the filter, how often the
// bytes repeat, which line ends they get, their encoding, and the steps.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless/headless_console.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reference_reader.h"
#include "fuzz/window_invariants.h"
#include "support/field_editor.h"
#include "support/file_handle.h"
#include "support/text_screen.h"
#include "tests/common/program_state.h"
#include "viewer/file_window.h"
#include "viewer/key_loop.h"
#include "viewer/search.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace {

constexpr std::size_t kLongestDocument = 64 * 1024;
constexpr std::int16_t kColor = 31;

struct Geometry {
    std::int16_t Width = 78;
    std::int16_t Height = 22;
    std::int16_t Filter = 0;
};

// The opening steps of ViewDocument with action code 0, on the document in the fuzz folder.
void OpenViewer() {
    console::Current().Locate(1, 1);
    viewer::ShowKeyHelpLine();
    viewer::InitialiseWindow();
    viewer::DrawFrame();
    fuzz::Require(viewer::OpenDocument(), "the document opens");
}

// The key loop's repaint of the window.
void Repaint() {
    viewer::ViewerState& s = viewer::State();
    console::Current().Locate(s.OriginRow + 1, s.OriginColumn + 1);
    support::ScreenPrintLines(s.WindowLines, 1, s.Height, s.LeftColumn, s.Width, s.Color);
}

void Key(int scanCode, int times = 1) {
    for (int k = 0; k < times; ++k) {
        viewer::CarryOutKey(scanCode);
        viewer::UpdateIndicators();
    }
}

// What the search does to show a match on a line it read from the table: the file is left just
// after that line, and the window moves there unless the line is already in it.
void ShowLine(std::uint16_t choice) {
    viewer::ViewerState& s = viewer::State();
    int readable = std::min<int>(s.IndexedLines - 1, viewer::kIndexCapacity - 1);
    if (readable < 1) return;
    auto line = static_cast<std::int16_t>(1 + choice % readable);
    std::int32_t start = s.LineOffsetTable[static_cast<std::size_t>(line)];
    if (start == 0) return;  // the search reads its lines in order from a recorded start
    support::FileSeek(s.FileHandle, start - 1);
    viewer::ReadWholeLine();
    if (line <= s.NextLine - 1 && line >= s.NextLine - s.Height) return;
    if (support::FileAtEnd(s.FileHandle) != 0) {
        s.NextLine = static_cast<std::int16_t>(line + 1);
    } else {
        s.NextLine = std::max<std::int16_t>(static_cast<std::int16_t>(line - 1), 1);
    }
    viewer::FillPage();
    viewer::UpdateIndicators();
}

void Poll(int times) {
    for (int k = 0; k < times && viewer::State().IndexComplete == 0; ++k) viewer::IndexOneLine();
}

// One step chosen by the low four bits of `step`; the high four say how often for some, or
// with `argument` which line to show.
void RunStep(std::uint8_t step, std::uint8_t argument) {
    namespace scan = console::scan;
    const int times = 1 + (step >> 4);
    switch (step & 0x0F) {
        case 0:
        case 1:
            return Poll(1);
        case 2:
            return Poll(times * 16);
        case 3:
            return Key(scan::kDown, times);
        case 4:
            return Key(scan::kPgDn, times);
        case 5:
            return Key(scan::kUp, times);
        case 6:
            return Key(scan::kPgUp, times);
        case 7:
            return Key(scan::kLeft, times);
        case 8:
            return Key(scan::kRight, times * 4);
        case 9:
            return Key(scan::kHome);
        case 10:
            return Key(scan::kEnd);
        case 11:
            return Key(scan::kCtrlLeft);
        case 12:
            return ShowLine(static_cast<std::uint16_t>((step >> 4) << 8 | argument));
        default:
            return Key(scan::kF1);  // a key the viewer does not handle
    }
}

Geometry ChooseGeometry(FuzzedDataProvider& input) {
    Geometry g;
    if (input.ConsumeBool()) {
        g.Width = input.ConsumeIntegralInRange<std::int16_t>(3, 78);
        g.Height = input.ConsumeIntegralInRange<std::int16_t>(1, 22);
    }
    g.Filter = input.ConsumeBool() ? -1 : 0;
    return g;
}

void CloseDocument() {
    if (viewer::State().FileHandle > 4) support::FileClose(viewer::State().FileHandle);
}

// Steps are pairs of bytes: the step and its argument.
void RunSteps(const fuzz::WindowOracle& oracle, const console::HeadlessConsole& con,
              const std::vector<std::uint8_t>& steps) {
    OpenViewer();
    fuzz::CheckWindowState(oracle);
    for (std::size_t k = 0; k + 1 < steps.size(); k += 2) {
        RunStep(steps[k], steps[k + 1]);
        fuzz::CheckWindowState(oracle);
        Repaint();
        fuzz::CheckWindowOnScreen(oracle, con, kColor);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Geometry g = ChooseGeometry(input);
    auto repeats = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    int lineEnds = input.ConsumeIntegralInRange(0, 3);
    int encoding = input.ConsumeIntegralInRange(0, 2);
    std::vector<std::uint8_t> steps =
        input.ConsumeBytes<std::uint8_t>(2 * input.ConsumeIntegralInRange<std::size_t>(0, 40));
    std::string bytes =
        fuzz::WithLineEndStyle(input.ConsumeBytesAsString(kLongestDocument), lineEnds);
    // The document as it is, or written out as UTF-8 with or without the mark: the window
    // shows the same text, and the line table holds the starts in the file.
    const fuzz::EncodedDocument document(fuzz::RepeatedDocument(bytes, repeats, kLongestDocument),
                                         encoding);
    fuzz::WriteFuzzFile("MANUAL.TXT", document.FileBytes());
    fuzz::ReferenceDocument reference(document.Text(), fuzz::kReferenceLines,
                                      &document.FileOffsets());
    fuzz::WindowOracle oracle(reference, g.Filter != 0);

    console::HeadlessConsole con;
    testing_support::ResetProgramState();
    console::String fileName = console::ToString("manual.txt");
    std::int16_t color = kColor;
    std::int16_t action = 0;
    try {
        viewer::ViewArguments arguments(fileName, g.Width, g.Height, color, g.Filter, action);
        RunSteps(oracle, con, steps);
    } catch (const std::length_error&) {
        // A line too long for a string ends the viewer through the program's trap.
        fuzz::Require(reference.HasOverlongLine(viewer::kIndexCapacity - 1),
                      "only a line too long for a string overflows one");
    }
    CloseDocument();
    testing_support::ResetProgramState();
    return 0;
}
