// The viewer as the shell runs it, on the headless console: a document in a temporary folder,
// ViewDocument with the standard geometry, keys from a script. When the script runs out the
// viewer is left waiting for a key, and the test reads the screen as the user would see it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/headless/headless_console.h"
#include "support/file_handle.h"
#include "support/text_screen.h"
#include "tests/common/program_state.h"
#include "tests/common/temp_folder.h"
#include "viewer/search.h"
#include "viewer/view_document.h"
#include "viewer/viewer_state.h"

namespace testing_support {

// "Line 1 ..." to "Line n ...", each ended with CR LF; line k holds k % 7 extra words, so the
// lines differ in length.
inline std::string NumberedDocument(int lines) {
    std::string bytes;
    for (int k = 1; k <= lines; ++k) {
        bytes += "Line " + std::to_string(k);
        for (int w = 0; w < k % 7; ++w) bytes += " word";
        bytes += "\r\n";
    }
    return bytes;
}

class ViewerFixture : public ::testing::Test {
 protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override {
        if (viewer::State().FileHandle > 4) support::FileClose(viewer::State().FileHandle);
        ResetProgramState();
    }

    // Calls ViewDocument as the shell does. Returns true when the viewer returned, false when
    // it was left waiting for a key the script did not give.
    bool View(std::int16_t action = 0, std::string name = "manual.txt") {
        fileName = console::ToString(name);
        actionCode = action;
        try {
            viewer::ViewDocument(fileName, width, height, color, filter, actionCode);
            return true;
        } catch (const console::ScriptExhausted&) {
            return false;
        }
    }

    // The number of the document line on window row k (1 = top), read off the screen.
    int LineOnRow(int k) const {
        std::string text = con.Text(1 + k, 2, 78);
        if (text.rfind("Line ", 0) != 0) return 0;
        return std::stoi(text.substr(5));
    }

    console::HeadlessConsole con;
    TempFolder folder;
    console::String fileName;
    std::int16_t width = 78, height = 22, color = 31, filter = 0, actionCode = 0;
};

}  // namespace testing_support
