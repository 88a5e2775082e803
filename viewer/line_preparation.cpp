// Tab expansion in one work string of the worst-case size: each tab is widened in place, and
// the result is cut from the work string once at the end.
#include "viewer/line_preparation.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>

#include "support/string_helpers.h"

namespace viewer {
namespace {

constexpr char kTab = 9;
constexpr char kEndMark = 0;
constexpr std::int16_t kTabStopWidth = 8;

// Widens the tab at index `tab` of work (counting from 0) into `pad` blanks. The characters
// behind it move right by pad - 1 up to `used`, the end of what the work string holds (only
// blanks lie beyond it, and moving them would change nothing); what passes the end of the work
// string is dropped.
void WidenTab(console::String& work, std::size_t tab, std::size_t pad, std::size_t& used) {
    std::size_t from = tab + 1;
    std::size_t to = tab + pad;
    std::size_t moved = std::min(used - from, work.size() - std::min(to, work.size()));
    if (moved > 0) std::memmove(work.data() + to, work.data() + from, moved);
    std::fill(work.data() + tab, work.data() + std::min(to, work.size()), ' ');
    used = std::min(to + moved, work.size());
}

}  // namespace

console::String ExpandTabs(const console::String& Text, std::int16_t TabWidth) {
    assert(TabWidth >= 1);
    const std::size_t count = static_cast<std::size_t>(support::CountMatches(Text, "\t"));
    if (count == 0) return Text;
    const std::size_t width = static_cast<std::size_t>(TabWidth);
    const std::size_t n = Text.size();
    console::String work((width - 1) * count + n + 1, ' ');
    std::copy(Text.begin(), Text.end(), work.begin());
    work[n] = kEndMark;
    std::size_t used = n + 1;
    std::size_t p = 0;  // index just after the last tab widened
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t tab = std::string_view(work).find(kTab, p);
        if (tab == std::string_view::npos) break;
        std::size_t pad = width - tab % width;
        WidenTab(work, tab, pad, used);
        p = tab + 1;
    }
    std::size_t end = std::min(std::string_view(work).find(kEndMark), work.size());
    return console::String(work.data(), end);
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
