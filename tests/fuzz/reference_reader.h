// The reference reading of a document's bytes that the fuzz targets hold the viewer against
// (tests/common): where each line starts, what it holds as the viewer reads it, and what it
// looks like prepared for the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/common/reference_document.h"

namespace fuzz {

constexpr std::size_t kBlockLength = testing_support::kReadBlockLength;
constexpr std::size_t kLongestString = testing_support::kLongestString;

using testing_support::ReferenceExpand;
using testing_support::ReferenceLine;
using testing_support::ReferencePrepare;

class ReferenceDocument {
 public:
    // Lines 1 to `lines` are worked out; Line() answers for those. With `fileOffsets` (the
    // file offset of each index of the bytes, for a document written out as UTF-8), the starts
    // are those in the file.
    ReferenceDocument(std::string bytes, int lines,
                      const std::vector<std::int64_t>* fileOffsets = nullptr);

    const std::string& Bytes() const { return bytes_; }
    const ReferenceLine& Line(int number) const;  // number from 1
    // The lines that start inside the file.
    int LineCount() const { return lineCount_; }
    // Some line up to `lastLine` is too long for a string, read or prepared with tabs at 8.
    bool HasOverlongLine(int lastLine) const;

 private:
    std::string bytes_;
    std::vector<ReferenceLine> lines_;  // element 0 is line 1
    int lineCount_ = 0;
};

}  // namespace fuzz
