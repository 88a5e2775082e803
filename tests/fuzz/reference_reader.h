// An independent reading of a document's bytes, for the fuzz targets to hold the viewer
// against: where each line starts, what it holds as the viewer reads it, and what it looks like
// prepared for the window. It works on the whole byte string at once (find the carriage
// return, cut the text) instead of reading blocks from a file.
//
// A line runs from its start to the first carriage return (or the end of the file), and the
// next line starts two bytes after that carriage return. The viewer reads a line in blocks of
// 82 bytes from its start, and each block loses one Ctrl-Z at its end. Past the end of the file
// every line is empty and still takes its two line-end bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

constexpr std::size_t kBlockLength = 82;
constexpr std::size_t kLongestString = 32767;

struct ReferenceLine {
    std::int64_t Start = 1;  // counted from 1
    std::string Text;        // as the viewer reads it: blocks joined, their Ctrl-Z dropped
    bool EndsAtEof = false;  // no carriage return ends it
    std::size_t Bytes = 0;   // bytes from its start to its carriage return or the end of the file
};

class ReferenceDocument {
 public:
    // Lines 1 to `lines` are worked out; Line() answers for those.
    ReferenceDocument(std::string bytes, int lines);

    const std::string& Bytes() const { return bytes_; }
    const ReferenceLine& Line(int number) const;  // number from 1
    // The lines that start inside the file.
    int LineCount() const { return lineCount_; }
    // Some line up to `lastLine` is too long for a string, read or prepared with tabs at 8
    // (the work string of the tab expansion is sized for every tab to become 8 blanks).
    bool HasOverlongLine(int lastLine) const;

 private:
    std::string bytes_;
    std::vector<ReferenceLine> lines_;  // element 0 is line 1
    int lineCount_ = 0;
};

// Tabs to the next stop every `width` columns, by counting output columns; a text with a tab
// is cut at its first NUL (the expansion's end mark).
std::string ReferenceExpand(std::string_view text, std::size_t width);
// Tabs at width 8, then, with the filter, bit 7 cleared and codes below 32 made blanks.
std::string ReferencePrepare(std::string_view text, bool filter);

}  // namespace fuzz
