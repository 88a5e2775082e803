// What a printer must receive for a printed text file, worked out from the file's bytes alone:
// the file split into lines at CR LF, four empty lines of top margin, then the lines, with the
// footer of page p between line 58p and line 58p + 1 - an empty line, 37 blanks and "(pp)",
// six empty lines - and nothing after the last line. Every line ends in CR LF; there is no form
// feed.
#pragma once

#include <string>
#include <string_view>

namespace spooler_tests {

std::string ExpectedPrintout(std::string_view file);

// "" when the two are equal; otherwise where they first part, by line, for a failure message.
std::string PrintoutDifference(std::string_view expected, std::string_view actual);

}  // namespace spooler_tests
