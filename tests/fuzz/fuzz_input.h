// How the fuzz targets make their documents from the fuzzer's bytes: the bytes as they come,
// their line ends perhaps made those of another platform, repeated a number of times that the
// input chooses, so that a short input can still be a document of 700 lines or one with lines
// of many blocks. Documents are written to a temporary
// folder that the console takes relative names from, made once per process.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fuzz {

// `bytes` repeated `times` times, cut at `limit` bytes.
std::string RepeatedDocument(std::string_view bytes, std::size_t times, std::size_t limit);

// The bytes with their CR LF line ends as they are (style 0), each made an LF (1) or a CR (2),
// or made CR LF, LF and CR in turn (3): a document written with CR LF reaches every kind of
// line end. Other styles are taken modulo 4.
std::string WithLineEndStyle(std::string_view bytes, int style);

// Writes a file of these bytes under `name` into the fuzz folder (made and made the console's
// file folder at the first call; removed when the process ends).
void WriteFuzzFile(std::string_view name, std::string_view bytes);
// Removes the file if it is there.
void RemoveFuzzFile(std::string_view name);
// The folder the files are written to.
std::string FuzzFolder();

}  // namespace fuzz
