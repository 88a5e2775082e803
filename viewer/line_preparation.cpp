// Tab expansion into one string of the exact expanded length: the columns are counted first,
// so a line whose expansion fits in a string is expanded whatever its tabs could have grown to.
#include "viewer/line_preparation.h"

#include <cassert>
#include <cstddef>
#include <string_view>

#include "support/string_helpers.h"

namespace viewer {
namespace {

constexpr char kTab = 9;
constexpr char kEndMark = 0;
constexpr std::int16_t kTabStopWidth = 8;

// The blanks a tab in column `column` (counted from 0) becomes: up to the next stop.
std::size_t TabPad(std::size_t column, std::size_t width) { return width - column % width; }

// The length of the text with its tabs expanded.
std::size_t ExpandedLength(std::string_view text, std::size_t width) {
    std::size_t columns = 0;
    std::size_t from = 0;
    for (std::size_t tab; (tab = text.find(kTab, from)) != std::string_view::npos; from = tab + 1) {
        columns += tab - from;
        columns += TabPad(columns, width);
    }
    return columns + text.size() - from;
}

}  // namespace

// A line with a tab keeps only what stands before its first character of code 0, the end mark
// of the expansion. Past 32,767 characters the string throws std::length_error, which the
// program's trap reports as kOutOfStringSpace.
console::String ExpandTabs(const console::String& Text, std::int16_t TabWidth) {
    assert(TabWidth >= 1);
    if (support::CountMatches(Text, "\t") == 0) return Text;
    const std::size_t width = static_cast<std::size_t>(TabWidth);
    std::string_view text(Text.data(), Text.size());
    text = text.substr(0, text.find(kEndMark));
    console::String expanded;
    expanded.reserve(ExpandedLength(text, width));
    std::size_t from = 0;
    for (std::size_t tab; (tab = text.find(kTab, from)) != std::string_view::npos; from = tab + 1) {
        expanded.append(text.data() + from, tab - from);
        expanded.append(TabPad(expanded.size(), width), ' ');
    }
    expanded.append(text.data() + from, text.size() - from);
    return expanded;
}

void PrepareLine(console::String& Text, std::int16_t Filter) {
    if (Text.empty()) return;
    // A line without a tab stays as it is, without a copy.
    if (std::string_view(Text).find(kTab) != std::string_view::npos) {
        Text = ExpandTabs(Text, kTabStopWidth);
    }
    if (Filter != 0) {
        support::StripHighBit(Text);
        support::ReplaceControls(Text, "");
    }
}

}  // namespace viewer
