/*
 * Builds a file's whole printer output once, noting each length at which a job may stop, then
 * accepts a real job by its length first and its bytes second.
 */
#include "fuzz/print_reference.h"

#include <algorithm>

#include "common/reference_document.h"

namespace fuzz {
namespace {

constexpr std::size_t kLongestLine = 32767;
constexpr std::size_t kLinesPerPage = 58;

std::vector<std::string> TextLines(std::string_view bytes, bool& fits) {
    std::vector<std::string> lines = testing_support::ReferencePrintLines(bytes);
    fits = std::all_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return line.size() <= kLongestLine; });
    return lines;
}

// An empty line, the page number in brackets from column 38, six empty lines.
std::string Footer(std::size_t page) {
    std::string number = std::to_string(page);
    // Page 3 prints as (03), page 12 as (12).
    if (page <= 9) number.insert(0, "0");
    std::string footer = "\r\n" + std::string(37, ' ') + "(" + number + ")\r\n";
    for (int k = 0; k < 6; ++k) footer += "\r\n";
    return footer;
}

}  // namespace

ExpectedPrint ReferencePrint(std::string_view fileBytes) {
    ExpectedPrint expected;
    std::vector<std::string> lines = TextLines(fileBytes, expected.Printable);
    expected.TextLines = lines.size();
    expected.Output = "\r\n\r\n\r\n\r\n";
    expected.Ends.push_back(expected.Output.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The footer waits for a following line: 58 lines print without one, and the 59th (i = 58)
        // puts footer 1 before itself.
        if (i > 0 && i % kLinesPerPage == 0) expected.Output += Footer(i / kLinesPerPage);
        expected.Output += lines[i];
        expected.Output += "\r\n";
        expected.Ends.push_back(expected.Output.size());
    }
    return expected;
}

bool IsPrintedJob(const ExpectedPrint& expected, std::string_view job) {
    // Each line adds at least its CR LF, so Ends is ascending, as binary_search needs. A
    // one-character file has ends 8 and 11.
    bool endsAtEnd = std::binary_search(expected.Ends.begin(), expected.Ends.end(), job.size());
    return endsAtEnd && std::string_view(expected.Output).substr(0, job.size()) == job;
}

}  // namespace fuzz
