// File access by handle over arbitrary file contents: any sequence of block reads (with a read
// buffer of any length), end-of-file tests, moves of the file position and length queries gives
// exactly what a model of the same bytes gives: the bytes before the block's first line end
// (CR LF, a lone CR or an LF, whose LF may lie past the block), the position just after that
// line end, 83 for a full block without one, 62 at the end, one Ctrl-Z dropped from the end of
// what is returned, and the bytes each read passed. The document is code page 437 text, and its
// file holds it as it is or written out as UTF-8, with or without the byte-order mark: the
// blocks are those of the text, the positions and the bytes passed those of the file.
//
// Input: the file's bytes first; from the end, the encoding, the buffer length and the
// operations.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "support/file_handle.h"
#include "tests/common/reference_document.h"

namespace {

constexpr std::size_t kLongestFile = 16 * 1024;
constexpr char kCtrlZ = 26;

// The model: the document's code page 437 text and a position in it counted from 0.
struct FileModel {
    std::string Bytes;
    std::int64_t Position = 0;
    const fuzz::EncodedDocument* File = nullptr;

    std::int64_t FileOffset(std::int64_t index) const {
        return File->FileOffset(static_cast<std::size_t>(index));
    }

    struct Block {
        std::string Text;
        int Error = 0;
        std::size_t Taken = 0;  // the bytes the read passed
    };

    Block Read(std::size_t length) {
        if (length == 0) return {"", 83};
        std::size_t pos = static_cast<std::size_t>(Position);
        if (pos >= Bytes.size()) return {"", 62};
        std::string_view block = std::string_view(Bytes).substr(pos, length);
        std::size_t end = testing_support::LineEndAt(block, 0);
        bool found = end < block.size();
        std::string_view kept = found ? block.substr(0, end) : block;
        std::size_t taken =
            found ? end + testing_support::LineEndLength(Bytes, pos + end) : block.size();
        Position += static_cast<std::int64_t>(taken);
        if (!kept.empty() && kept.back() == kCtrlZ) kept.remove_suffix(1);
        if (kept.empty()) return {"", 0, taken};
        return {std::string(kept), !found && block.size() == length ? 83 : 0, taken};
    }
    bool AtEnd() const { return static_cast<std::size_t>(Position) >= Bytes.size(); }
};

void CheckRead(FileModel& model, std::int16_t handle, console::String& buffer) {
    const std::int64_t from = model.Position;
    FileModel::Block expected = model.Read(buffer.size());
    expected.Taken =
        static_cast<std::size_t>(model.FileOffset(model.Position) - model.FileOffset(from));
    const std::size_t length = buffer.size();
    console::String text = support::FileReadBlock(handle, buffer);
    fuzz::Require(std::string_view(text.data(), text.size()) == expected.Text,
                  "a block read returns the bytes before the carriage return");
    fuzz::Require(support::FileErrorCode() == expected.Error,
                  "a block read reports 83 for a full block, 62 at the end");
    fuzz::Require(support::FileBytesTaken() == static_cast<std::int32_t>(expected.Taken),
                  "a block read tells the bytes it passed, its line end among them");
    fuzz::Require(buffer.size() == length, "the read buffer keeps its length");
}

void CheckAtEnd(const FileModel& model, std::int16_t handle) {
    std::int16_t atEnd = support::FileAtEnd(handle);
    fuzz::Require(atEnd == (model.AtEnd() ? -1 : 0), "the end test looks at the position");
    fuzz::Require(support::FileErrorCode() == 0, "the end of the file is no error");
}

void RunOperations(FileModel& model, std::int16_t handle, console::String& buffer,
                   FuzzedDataProvider& input, int count) {
    for (int k = 0; k < count && input.remaining_bytes() > 0; ++k) {
        switch (input.ConsumeIntegralInRange(0, 5)) {
            case 0:
            case 1:
                CheckRead(model, handle, buffer);
                break;
            case 2:
                CheckAtEnd(model, handle);
                break;
            case 3: {
                // Anywhere in the file or a little past its end, as the line table can point.
                auto position = input.ConsumeIntegralInRange<std::int32_t>(
                    0, static_cast<std::int32_t>(model.Bytes.size()) + 4);
                support::FileSeek(handle, static_cast<std::int32_t>(model.FileOffset(position)));
                fuzz::Require(support::FileErrorCode() == 0, "a move of the position succeeds");
                model.Position = position;
                break;
            }
            case 4:
                fuzz::Require(support::FileLength(handle) ==
                                  static_cast<std::int32_t>(model.File->FileBytes().size()),
                              "the length is the file's size");
                break;
            default:
                buffer.assign(input.ConsumeIntegralInRange<std::size_t>(0, 200), ' ');
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    auto repeats = input.ConsumeIntegralInRange<std::size_t>(1, 16);
    int encoding = input.ConsumeIntegralInRange(0, 2);
    int count = input.ConsumeIntegralInRange(0, 64);
    std::vector<std::uint8_t> operations =
        input.ConsumeBytes<std::uint8_t>(static_cast<std::size_t>(count) * 3);
    std::string bytes = input.ConsumeRemainingBytesAsString();
    const fuzz::EncodedDocument file(fuzz::RepeatedDocument(bytes, repeats, kLongestFile),
                                     encoding);
    FileModel model{file.Text(), 0, &file};
    fuzz::WriteFuzzFile("BLOCKS.TXT", file.FileBytes());

    std::int16_t handle = -1;
    support::FileOpen("BLOCKS.TXT", handle);
    fuzz::Require(support::FileErrorCode() == 0 && handle > 4, "the file opens on a handle");
    console::String buffer(82, ' ');
    FuzzedDataProvider steps(operations.data(), operations.size());
    RunOperations(model, handle, buffer, steps, count);
    // Reading on to the end from wherever the operations stopped gives the same blocks.
    for (int k = 0; k < 2 * static_cast<int>(model.Bytes.size()) + 2 && !model.AtEnd(); ++k) {
        if (buffer.empty()) buffer.assign(82, ' ');
        CheckRead(model, handle, buffer);
    }
    CheckAtEnd(model, handle);
    support::FileClose(handle);
    fuzz::Require(support::FileErrorCode() == 0, "the file closes");
    return 0;
}
