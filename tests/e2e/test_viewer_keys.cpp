// The viewer's keys through the terminal: scrolling by line and by page, the first and the last
// page, the sideways shift and its limit, and the two position diamonds following them, with
// the bytes that xterm and the Linux console send for each key.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/manual_program.h"
#include "tests/e2e/viewer_model.h"

namespace e2e {
namespace {

// Lines "Line 001", "Line 002", ... of up to 68 characters; line 2, in the first page, is the
// longest with 100, so the sideways limit is known from the start.
std::string NumberedManual(int lineCount) {
    std::string bytes;
    for (int k = 1; k <= lineCount; ++k) {
        char number[16];
        std::snprintf(number, sizeof number, "Line %03d", k);
        std::string line = number;
        if (k == 2) {
            for (char c = 'A'; line.size() < 100; c = c == 'Z' ? 'A' : c + 1) line.push_back(c);
        } else {
            for (int w = 0; w < k % 13; ++w) line += " word";
        }
        bytes += line + "\r\n";
    }
    return bytes;
}

// Keys sent together, then where the viewer must stand. With 100 lines the index ends at 101,
// so the right diamond sits at (top * 20) / 101 and the bottom one at (76 * left) / 100.
struct Step {
    std::vector<Key> keys;
    View view;
};

struct Path {
    const char* name;
    int lineCount;
    bool xtermOnly;  // the Linux console sends a plain Left for Ctrl+Left
    std::vector<Step> steps;
};

std::vector<Key> Times(Key key, int count) { return std::vector<Key>(count, key); }

// End first: it indexes the whole document, so the right diamond follows every later key.
// A key that must do nothing is followed by one that shows where it left the viewer.
const Path kPaths[] = {
    {"lines and pages",
     100,
     false,
     {
         {{Key::End}, {79, 1, 15, 0}},
         {{Key::Down, Key::Up}, {78, 1, 15, 0}},
         {{Key::PageDown}, {79, 1, 15, 0}},  // the last page, the last line at the bottom
         {{Key::PageDown, Key::Up}, {78, 1, 15, 0}},
         {{Key::Home}, {1, 1, 0, 0}},
         {{Key::Up, Key::Down}, {2, 1, 0, 0}},
         {{Key::PageUp}, {1, 1, 0, 0}},
         {{Key::PageDown}, {23, 1, 4, 0}},
         {{Key::PageDown}, {45, 1, 8, 0}},
         {{Key::Down}, {46, 1, 9, 0}},
         {{Key::Up}, {45, 1, 8, 0}},
         {{Key::PageUp}, {23, 1, 4, 0}},
         {{Key::PageDown, Key::PageDown}, {67, 1, 13, 0}},
         {{Key::PageDown}, {79, 1, 15, 0}},
         {{Key::Home, Key::Down, Key::Down, Key::Down, Key::Down}, {5, 1, 0, 0}},
         {{Key::PageUp}, {1, 1, 0, 0}},
     }},
    {"sideways",
     100,
     false,
     {
         {{Key::End, Key::Home}, {1, 1, 0, 0}},
         {{Key::Left, Key::Right}, {1, 2, 0, 1}},
         {{Key::Right}, {1, 3, 0, 2}},
         {{Key::Left}, {1, 2, 0, 1}},
         {{Key::End}, {79, 2, 15, 1}},  // End keeps the column
         {{Key::Home}, {1, 1, 0, 0}},   // Home does not
         // Right stops one past the longest line; the diamond was last drawn for column 99.
         {Times(Key::Right, 105), {1, 101, 0, 75}},
         {{Key::Left}, {1, 100, 0, 75}},
     }},
    {"Ctrl+Left",
     100,
     true,
     {
         {{Key::End, Key::Home}, {1, 1, 0, 0}},
         {Times(Key::Right, 3), {1, 4, 0, 3}},
         {{Key::End}, {79, 4, 15, 3}},
         {{Key::CtrlLeft}, {79, 1, 15, 0}},
     }},
    // The line index holds 700 starts: End shows lines 678 to 699, the right diamond at
    // (678 * 20) / 700, and Down cannot bring line 700 in.
    {"beyond line 699",
     800,
     false,
     {
         {{Key::End}, {678, 1, 19, 0}},
         {{Key::Down, Key::Up}, {677, 1, 19, 0}},
     }},
};

constexpr const char* kTerms[] = {"xterm-256color", "linux"};

void WalkPath(const Path& path, const char* term) {
    std::string bytes = NumberedManual(path.lineCount);
    auto lines = ReadDocumentLines(bytes);
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", bytes);
    ProgramRun session(sandbox, ManualOptions(term));
    ASSERT_TRUE(Holds(WaitForView(session, lines, View{})));
    for (std::size_t i = 0; i < path.steps.size(); ++i) {
        const Step& step = path.steps[i];
        std::string keys;
        std::string names;
        for (Key key : step.keys) {
            keys += session.BytesFor(key);
            names += std::string(KeyName(key)) + " ";
        }
        SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + names);
        session.SendBytes(keys);
        ASSERT_TRUE(Holds(WaitForView(session, lines, step.view)));
    }
}

TEST(ViewerKeys, PathsMoveTheWindowAndTheDiamonds) {
    for (const auto& path : kPaths) {
        for (const char* term : kTerms) {
            if (path.xtermOnly && std::string(term) == "linux") continue;
            SCOPED_TRACE(std::string(path.name) + ", " + term);
            WalkPath(path, term);
        }
    }
}

}  // namespace
}  // namespace e2e
