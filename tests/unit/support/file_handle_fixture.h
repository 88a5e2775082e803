// The file routines' fixture: a folder of fixture files, a handle closed at the end, and the
// blocks that consecutive reads must give, in code page 437 and in UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/file_services.h"
#include "support/file_handle.h"
#include "tests/common/program_state.h"
#include "tests/common/temp_folder.h"
#include "tests/common/utf8_reference.h"

namespace file_handle_test {

using console::String;
using support::FileAtEnd;
using support::FileClose;
using support::FileErrorCode;
using support::FileOpen;
using support::FileReadBlock;

constexpr char kCtrlZ = '\x1A';

inline std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// Closes the handle at the end of the test, if it was opened.
struct OpenedFile {
    std::int16_t Handle = -1;
    ~OpenedFile() {
        if (Handle > 4) FileClose(Handle);
    }
};

class FileHandle : public ::testing::Test {
 protected:
    void SetUp() override { testing_support::ResetProgramState(); }
    void TearDown() override { testing_support::ResetProgramState(); }
    // Writes the bytes under `name` and opens them; the open must succeed.
    std::int16_t Open(std::string_view bytes, std::string name = "DOC.TXT") {
        folder.Write(name, bytes);
        FileOpen(name, file.Handle);
        EXPECT_EQ(FileErrorCode(), 0) << name;
        return file.Handle;
    }
    testing_support::TempFolder folder;
    OpenedFile file;
};

struct Block {
    std::string Text;
    int Error;
    int Taken;  // the bytes of the file the read passed: the text, a dropped Ctrl-Z, the line end
};

struct ReadCase {
    const char* Name;
    std::string Bytes;
    std::vector<Block> Blocks;  // the results of consecutive reads with 82 blanks
};

// Consecutive reads with a buffer of 82 blanks give the blocks, each read starting where the
// one before it left the file.
inline void ExpectBlocks(const testing_support::TempFolder& folder, const ReadCase& c) {
    SCOPED_TRACE(c.Name);
    OpenedFile opened;
    folder.Write("CASE.TXT", c.Bytes);
    FileOpen("CASE.TXT", opened.Handle);
    ASSERT_EQ(FileErrorCode(), 0);
    String buffer(82, ' ');
    for (std::size_t i = 0; i < c.Blocks.size(); ++i) {
        SCOPED_TRACE("read " + std::to_string(i + 1));
        String text = FileReadBlock(opened.Handle, buffer);
        EXPECT_EQ(console::ToStd(text), c.Blocks[i].Text);
        EXPECT_EQ(FileErrorCode(), c.Blocks[i].Error);
        EXPECT_EQ(support::FileBytesTaken(), c.Blocks[i].Taken);
        EXPECT_EQ(buffer.size(), 82u);
    }
}

// The case as it is, its accented form, and that form written out as UTF-8 by the C library,
// with and without the byte-order mark: all give the same blocks, and a UTF-8 read takes the
// bytes that the characters it passed (and the mark before the first) take in UTF-8.
inline void ExpectBlocksInEveryEncoding(const testing_support::TempFolder& folder,
                                        const ReadCase& c) {
    ExpectBlocks(folder, c);
    ReadCase accented{c.Name, testing_support::Accented(c.Bytes), {}};
    for (const Block& block : c.Blocks) {
        accented.Blocks.push_back(
            {testing_support::Accented(block.Text), block.Error, block.Taken});
    }
    ExpectBlocks(folder, accented);
    for (bool mark : {false, true}) {
        const std::string prefix(mark ? testing_support::kByteOrderMark : "");
        ReadCase utf8{mark ? "UTF-8 with the mark" : "UTF-8",
                      prefix + testing_support::Cp437AsUtf8(accented.Bytes),
                      {}};
        SCOPED_TRACE(c.Name);
        std::size_t at = 0;
        for (const Block& block : accented.Blocks) {
            std::string passed = accented.Bytes.substr(at, static_cast<std::size_t>(block.Taken));
            std::size_t taken = testing_support::Cp437AsUtf8(passed).size();
            if (at == 0 && taken > 0) taken += prefix.size();
            at += passed.size();
            utf8.Blocks.push_back({block.Text, block.Error, static_cast<int>(taken)});
        }
        ExpectBlocks(folder, utf8);
    }
}

}  // namespace file_handle_test
