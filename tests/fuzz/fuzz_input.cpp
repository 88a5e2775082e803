#include "fuzz/fuzz_input.h"

#include <filesystem>

#include "tests/common/reference_document.h"
#include "tests/common/temp_folder.h"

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

void WriteFuzzFile(std::string_view name, std::string_view bytes) { Folder().Write(name, bytes); }

std::string FuzzFolder() { return Folder().Path().string(); }

void RemoveFuzzFile(std::string_view name) {
    std::error_code ignored;
    std::filesystem::remove(Folder().Path() / name, ignored);
}

}  // namespace fuzz
