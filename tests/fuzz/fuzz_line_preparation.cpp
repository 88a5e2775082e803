// Line preparation against a plain expansion that counts output columns: ExpandTabs with any
// tab width and PrepareLine with and without the filter give exactly the reference text, for
// lines of any bytes (tabs, NULs, line ends, codes from 128 on). A line whose expansion is
// longer than the longest string fails with std::length_error; one whose expansion fits must
// not, however long its tabs could have made it.
//
// Input: the line's bytes first; from the end, the tab width, the filter and a repeat count.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/string_space.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reference_reader.h"
#include "viewer/line_preparation.h"

namespace {

bool Fits(std::size_t length) { return length <= console::kMaxStringLength; }

void CheckExpandTabs(const console::String& text, std::int16_t width) {
    std::string_view view(text.data(), text.size());
    const std::string expected = fuzz::ReferenceExpand(view, static_cast<std::size_t>(width));
    try {
        console::String out = viewer::ExpandTabs(text, width);
        fuzz::Require(std::string_view(out.data(), out.size()) == expected,
                      "ExpandTabs matches the column-counting expansion");
    } catch (const std::length_error&) {
        fuzz::Require(!Fits(expected.size()), "only an expansion too long for a string fails");
    }
}

void CheckPrepareLine(const console::String& original, bool filter) {
    std::string_view view(original.data(), original.size());
    const std::string expected = fuzz::ReferencePrepare(view, filter);
    console::String text = original;
    try {
        viewer::PrepareLine(text, filter ? -1 : 0);
        fuzz::Require(std::string_view(text.data(), text.size()) == expected,
                      "PrepareLine matches the reference preparation");
    } catch (const std::length_error&) {
        fuzz::Require(!Fits(expected.size()), "only a preparation too long for a string fails");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Mostly small widths, now and then any width a 16-bit argument can take.
    auto width = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::int16_t>(1, 16)
                                     : input.ConsumeIntegralInRange<std::int16_t>(1, 32767);
    bool filter = input.ConsumeBool();
    auto repeats = input.ConsumeIntegralInRange<std::size_t>(1, 512);
    std::string bytes = input.ConsumeRemainingBytesAsString();
    std::string line = fuzz::RepeatedDocument(bytes, repeats, console::kMaxStringLength);
    const console::String text(line.data(), line.size());
    CheckExpandTabs(text, width);
    CheckPrepareLine(text, filter);
    return 0;
}
