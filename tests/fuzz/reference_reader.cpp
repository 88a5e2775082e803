/*
 * Splits a document's bytes into reference lines once, at construction, and answers later queries
 * from that stored table.
 */
#include "fuzz/reference_reader.h"

#include <algorithm>
#include <utility>

namespace fuzz {

// The later initialisers read bytes_, not the moved-from parameter, so bytes_ must stay declared
// before lines_ and lineCount_.
ReferenceDocument::ReferenceDocument(std::string bytes, int lines,
                                     const std::vector<std::int64_t>* fileOffsets)
    : bytes_(std::move(bytes)),
      lines_(testing_support::ReferenceLines(bytes_, static_cast<std::size_t>(lines))),
      lineCount_(static_cast<int>(std::min<std::size_t>(testing_support::ReferenceLineCount(bytes_),
                                                        static_cast<std::size_t>(lines)))) {
    if (fileOffsets == nullptr) return;
    for (ReferenceLine& line : lines_) {
        // Start counts from 1, the list from 0: a Start of 5 becomes fileOffsets[4] + 1, and at()
        // throws if the list is too short.
        line.Start = fileOffsets->at(static_cast<std::size_t>(line.Start - 1)) + 1;
    }
}

const ReferenceLine& ReferenceDocument::Line(int number) const {
    return lines_.at(static_cast<std::size_t>(number - 1));
}

bool ReferenceDocument::HasOverlongLine(int lastLine) const {
    // A lastLine past the stored lines is cut to them, since Line() would throw there.
    for (int k = 1; k <= lastLine && k <= static_cast<int>(lines_.size()); ++k) {
        const std::string& text = Line(k).Text;
        if (text.size() > kLongestString) return true;
        // A line that fits as read can still pass the limit once its tabs are widened.
        if (ReferenceExpand(text, 8).size() > kLongestString) return true;
    }
    return false;
}

}  // namespace fuzz
