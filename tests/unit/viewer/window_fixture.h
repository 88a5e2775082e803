// A document opened the way the viewer opens one before its first fill: state fresh, an
// 82-blank read buffer, WindowLines 0 to Height, a zeroed table of 700 entries.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/string_space.h"
#include "support/file_handle.h"
#include "tests/common/program_state.h"
#include "tests/common/temp_folder.h"
#include "viewer/file_window.h"
#include "viewer/viewer_state.h"

namespace testing_support {

class WindowFixture : public ::testing::Test {
 protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override {
        if (viewer::State().FileHandle > 4) support::FileClose(viewer::State().FileHandle);
        ResetProgramState();
    }

    void OpenDocument(std::string_view bytes, std::int16_t height = 22, std::int16_t filter = 0) {
        if (viewer::State().FileHandle > 4) support::FileClose(viewer::State().FileHandle);
        viewer::ResetViewerState();
        folder.Write("DOC.TXT", bytes);
        viewer::ViewerState& s = viewer::State();
        s.Height = height;
        s.Width = 78;
        s.Filter = filter;
        s.LeftColumn = 1;
        s.ReadBuffer = console::String(82, ' ');
        s.WindowLines.assign(static_cast<std::size_t>(height) + 1, console::String());
        s.IndexCapacity = viewer::kIndexCapacity;
        s.LineOffsetTable.assign(viewer::kIndexCapacity + 1, 0);
        support::FileOpen("DOC.TXT", s.FileHandle);
        ASSERT_EQ(support::FileErrorCode(), 0);
    }

    // Runs the indexer until the index is complete; false when it would not end.
    bool IndexAll() {
        for (int step = 0; step < 2 * viewer::kIndexCapacity; ++step) {
            if (viewer::State().IndexComplete != 0) return true;
            viewer::IndexOneLine();
        }
        return viewer::State().IndexComplete != 0;
    }

    // Window slots 1 to Height.
    std::vector<std::string> Window() const {
        std::vector<std::string> rows;
        const auto& lines = viewer::State().WindowLines;
        for (std::size_t k = 1; k < lines.size(); ++k) rows.push_back(console::ToStd(lines[k]));
        return rows;
    }

    // The raw line at the recorded start of `line`.
    std::string LineFromTable(std::int16_t line) {
        viewer::ViewerState& s = viewer::State();
        support::FileSeek(s.FileHandle, s.LineOffsetTable[static_cast<std::size_t>(line)] - 1);
        return console::ToStd(viewer::ReadWholeLine());
    }

    TempFolder folder;
};

}  // namespace testing_support
