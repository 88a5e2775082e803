// The printer output of a print job, worked out from the file's bytes for the fuzz targets to
// hold the printed jobs against: the file's lines as a sequential text reader gives them (a
// line ends at CR LF, a lone CR or an LF; Ctrl-Z ends the text), after a top margin of four
// empty lines, with the eight-line footer of page p after text line 58 p.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct ExpectedPrint {
    bool Printable = true;  // false: a line too long for a string ends the program instead
    std::string Output;     // the whole job, line ends CR LF
    // Where a job may end: after the top margin and after each text line (Q is looked for
    // before each text line; a footer never ends a job).
    std::vector<std::size_t> Ends;
    std::size_t TextLines = 0;
};

ExpectedPrint ReferencePrint(std::string_view fileBytes);

// The job is the complete output or a stopped one: the output up to one of its ends.
bool IsPrintedJob(const ExpectedPrint& expected, std::string_view job);

}  // namespace fuzz
