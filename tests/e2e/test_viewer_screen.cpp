// The viewer's first screen as the terminal shows it: the frame with its title, search tag,
// scroll bars and diamonds, the key-help line, and the first page of a document, cell for cell
// with their colours, for a small fixture and for the sample manual.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/manual_program.h"
#include "tests/e2e/viewer_model.h"

#ifndef MANUAL_SAMPLES_DIR
#error "MANUAL_SAMPLES_DIR must name the folder of the sample manual"
#endif

namespace e2e {
namespace {

constexpr const char* kTerms[] = {"xterm-256color", "linux"};

std::string SampleManual() {
    std::ifstream in(std::string(MANUAL_SAMPLES_DIR) + "/MANUAL.TXT", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Short enough to leave blank rows below it; tabs at every kind of position, a line wider than
// the window, PC glyphs above 127 and below 32, and an empty line.
const std::string kSmallManual =
    "First line of the fixture manual.\r\n"
    "\tTab first, a\tb, 1234567\tc, 12345678\td.\r\n"
    "A line wider than the window: 0123456789012345678901234567890123456789012345678901234567"
    "89 THE END IS HIDDEN\r\n"
    "Caf\x82 \x84 \x9c \xb0\xb1\xb2 \xc9\xcd\xbb \xe0\xe1\xe2 \xf8\xfb \x01\x03\x10\x18.\r\n"
    "\r\n"
    "Last line.\r\n";

struct Document {
    const char* name;
    std::string bytes;
};

TEST(ViewerScreen, FrameAndFirstPageStandCellForCell) {
    const Document documents[] = {{"small fixture", kSmallManual},
                                  {"sample manual", SampleManual()}};
    for (const auto& document : documents) {
        ASSERT_GT(document.bytes.size(), 0u) << document.name;
        auto lines = ReadDocumentLines(document.bytes);
        for (const char* term : kTerms) {
            SCOPED_TRACE(std::string(document.name) + ", " + term);
            Sandbox sandbox;
            sandbox.Write("MANUAL.TXT", document.bytes);
            ProgramRun session(sandbox, ManualOptions(term));
            EXPECT_TRUE(Holds(WaitForView(session, lines, View{})));
            session.Press(Key::Escape);
            auto exit = session.WaitExit();
            ASSERT_TRUE(exit) << session.Dump();
            EXPECT_TRUE(exit->Exited && exit->Code == 0) << exit->Describe();
        }
    }
}

// The reading of the document that the window is compared with does what it should on its
// own: lines end at CR LF, tabs reach the next stop of 8, the rest stays as bytes.
TEST(ViewerScreen, DocumentReadingOfTheTests) {
    auto lines = ReadDocumentLines(kSmallManual);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "        Tab first, a    b, 1234567      c, 12345678     d.");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(ShownPart(lines[3], 1, 8), "Café ä £");
    EXPECT_EQ(ShownPart(lines[5], 6, 8), "line.   ");
}

}  // namespace
}  // namespace e2e
