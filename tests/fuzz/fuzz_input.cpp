#include "fuzz/fuzz_input.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "tests/common/reference_document.h"
#include "tests/common/temp_folder.h"
#include "tests/common/utf8_reference.h"
#include "tests/e2e/cp437_reference.h"

namespace fuzz {
namespace {

testing_support::TempFolder& Folder() {
    // Created at the first call and destroyed at normal process exit.
    static testing_support::TempFolder folder;
    return folder;
}

}  // namespace

std::string RepeatedDocument(std::string_view bytes, std::size_t times, std::size_t limit) {
    std::string document;
    // With "abc", 5 times and a limit of 8, three copies make 9 bytes and the resize leaves
    // "abcabcab"; the cut can split a line end.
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

namespace {

constexpr std::size_t kJudgedStart = 64 * 1024;

// The code page 437 byte of a character by the IBM table written out for the tests: ASCII as
// itself, a glyph as its byte, anything else as the square (254); so are the glyphs of the tab,
// line feed, form feed and carriage return, which would act as those controls.
char Cp437Of(char32_t character) {
    if (character < 0x80) return static_cast<char>(character);
    for (int byte = 1; byte <= 0xFF; ++byte) {
        if ((byte < 0x20 || byte > 0x7E) &&
            e2e::kCp437[static_cast<std::size_t>(byte)] == character) {
            bool actedOn = byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r';
            return actedOn ? '\xFE' : static_cast<char>(byte);
        }
    }
    return '\xFE';
}

std::int64_t Utf8Length(char32_t character) {
    return character < 0x80 ? 1 : character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
}

}  // namespace

EncodedDocument::EncodedDocument(std::string cp437, int choice) : text_(std::move(cp437)) {
    const int encoding = choice % 3;
    const std::string mark(encoding == 2 ? testing_support::kByteOrderMark : "");
    // Bytes taken as they are never start with the mark: that would make them UTF-8 whatever
    // follows, ill-formed sequences among them, which the strict reference cannot read.
    // And they stay shorter than the judged start, so that the judgement sees them whole.
    if (encoding == 0 && text_.rfind(testing_support::kByteOrderMark, 0) == 0) text_[0] = 'E';
    if (encoding == 0 && text_.size() >= kJudgedStart) text_.resize(kJudgedStart - 1);
    // The arrow U+2192 shows as byte 26, which the models cannot tell from the file's own
    // Ctrl-Z, the only one the program drops (the unit tests show the arrow kept). Bytes taken
    // as they are hold the other arrow, of the same length, in its place.
    for (std::size_t at = 0;
         encoding == 0 && (at = text_.find("\xE2\x86\x92", at)) != std::string::npos;) {
        text_[at + 2] = '\x90';
    }
    file_ = encoding == 0 ? text_ : mark + testing_support::Cp437AsUtf8(text_);
    std::string_view start = std::string_view(file_).substr(0, kJudgedStart);
    bool beyondAscii = std::any_of(start.begin(), start.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // Bytes as they are that happen to be well-formed UTF-8 beyond ASCII are read as UTF-8
    // too.
    std::optional<std::u32string> characters;
    if (encoding == 0 && beyondAscii) characters = testing_support::StrictUtf8(file_);
    if (!characters && (encoding == 0 || (encoding == 1 && !beyondAscii))) {
        text_ = file_;
        for (std::size_t k = 0; k <= text_.size(); ++k) offsets_.push_back(std::int64_t(k));
        return;
    }
    if (characters) {
        text_.clear();
        for (char32_t c : *characters) text_ += Cp437Of(c);
    } else {
        characters = testing_support::StrictUtf8(file_.substr(mark.size()));
    }
    // The mark is taken with the first character; each character takes its bytes.
    offsets_.push_back(0);
    std::int64_t at = static_cast<std::int64_t>(mark.size());
    for (char32_t c : *characters) {
        at += Utf8Length(c);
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
    // Taking the error code keeps a failed removal from throwing.
    std::error_code ignored;
    std::filesystem::remove(Folder().Path() / name, ignored);
}

}  // namespace fuzz
