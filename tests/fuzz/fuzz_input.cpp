#include "fuzz/fuzz_input.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "common/reference_document.h"
#include "common/temp_folder.h"
#include "common/utf8_reference.h"

namespace fuzz {
namespace {

testing_support::TempFolder& Folder() {
    static testing_support::TempFolder folder;
    return folder;
}

}  // namespace

std::string RepeatedDocument(std::string_view bytes, std::size_t times, std::size_t limit) {
    std::string document;
    for (std::size_t k = 0; k < times && document.size() < limit; ++k) document.append(bytes);
    if (document.size() > limit) document.resize(limit);
    return document;
}

std::string WithLineEndStyle(std::string_view bytes, int style) {
    switch (style % 4) {
        case 1:
            return testing_support::WithLineEnds(bytes, "\n");
        case 2:
            return testing_support::WithLineEnds(bytes, "\r");
        case 3:
            return testing_support::WithMixedLineEnds(bytes);
        default:
            return std::string(bytes);
    }
}

EncodedDocument::EncodedDocument(std::string cp437, int choice) : text_(std::move(cp437)) {
    constexpr std::size_t kJudgedStart = 64 * 1024;
    const int encoding = choice % 3;
    const std::string mark(encoding == 2 ? testing_support::kByteOrderMark : "");
    file_ = encoding == 0 ? text_ : mark + testing_support::Cp437AsUtf8(text_);
    std::string_view start = std::string_view(file_).substr(0, kJudgedStart);
    bool beyondAscii = std::any_of(start.begin(), start.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (encoding == 0 || (encoding == 1 && !beyondAscii)) {
        text_ = file_;
        for (std::size_t k = 0; k <= text_.size(); ++k) offsets_.push_back(std::int64_t(k));
        return;
    }
    // The mark is taken with the first character; a character of the code page takes the bytes
    // of its glyph in UTF-8.
    offsets_.push_back(0);
    std::int64_t at = static_cast<std::int64_t>(mark.size());
    for (char c : text_) {
        at += static_cast<std::int64_t>(testing_support::Cp437AsUtf8(std::string(1, c)).size());
        offsets_.push_back(at);
    }
}

std::int64_t EncodedDocument::FileOffset(std::size_t index) const {
    if (index < offsets_.size()) return offsets_[index];
    return static_cast<std::int64_t>(file_.size() + (index - text_.size()));
}

void WriteFuzzFile(std::string_view name, std::string_view bytes) { Folder().Write(name, bytes); }

std::string FuzzFolder() { return Folder().Path().string(); }

void RemoveFuzzFile(std::string_view name) {
    std::error_code ignored;
    std::filesystem::remove(Folder().Path() / name, ignored);
}

}  // namespace fuzz
