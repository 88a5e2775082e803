// How the fuzz targets make their documents from the fuzzer's bytes: the bytes as they come,
// their line ends perhaps made those of another platform, repeated a number of times that the
// input chooses, so that a short input can still be a document of 700 lines or one with lines
// of many blocks. Documents are written to a temporary
// folder that the console takes relative names from, made once per process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// `bytes` repeated `times` times, cut at `limit` bytes.
std::string RepeatedDocument(std::string_view bytes, std::size_t times, std::size_t limit);

// The bytes with their CR LF line ends as they are (style 0), each made an LF (1) or a CR (2),
// or made CR LF, LF and CR in turn (3): a document written with CR LF reaches every kind of
// line end. Other styles are taken modulo 4.
std::string WithLineEndStyle(std::string_view bytes, int style);

// A document of code page 437 text as its file holds it: the bytes themselves (choice 0),
// written out as UTF-8 by the C library (1), or that after the byte-order mark (2); choices are
// taken modulo 3. Text: what the program must read from the file, the code page 437 bytes; the
// file's bytes themselves where a file without the mark holds nothing beyond ASCII in its first
// 64 KiB, which is read as code page 437.
class EncodedDocument {
 public:
    EncodedDocument(std::string cp437, int choice);
    const std::string& Text() const { return text_; }
    const std::string& FileBytes() const { return file_; }
    // Where the character at index `index` of Text() (0 to its size) starts in the file (index 0
    // at 0, before a mark); past the end, as far past the file's end.
    std::int64_t FileOffset(std::size_t index) const;
    // FileOffset for each index 0 to Text().size().
    const std::vector<std::int64_t>& FileOffsets() const { return offsets_; }

 private:
    std::string text_;
    std::string file_;
    std::vector<std::int64_t> offsets_;
};

// Writes a file of these bytes under `name` into the fuzz folder (made and made the console's
// file folder at the first call; removed when the process ends).
void WriteFuzzFile(std::string_view name, std::string_view bytes);
// Removes the file if it is there.
void RemoveFuzzFile(std::string_view name);
// The folder the files are written to.
std::string FuzzFolder();

}  // namespace fuzz
