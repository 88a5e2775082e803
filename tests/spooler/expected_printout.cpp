// The reference printout and the comparison that explains a mismatch.
#include "tests/spooler/expected_printout.h"

#include <cstdio>
#include <vector>

namespace spooler_tests {
namespace {

// Builds the bytes a printer should receive for a text file and explains where received bytes
// differ from them. ExpectedPrintout splits the file into lines and joins them again with margin
// and footers. PrintoutDifference takes two finished printouts and has ShowLine print the line
// where they part. The functions share no state.
constexpr int kTextLinesPerPage = 58;
constexpr std::string_view kLineEnd = "\r\n";

// The file's lines without their CR LF; a last line without one counts too.
std::vector<std::string_view> SplitLines(std::string_view file) {
    // The views point into the caller's bytes, which must outlive the result. An empty file gives
    // no lines, and "a\r\n" gives one, with no empty line after it.
    std::vector<std::string_view> lines;
    while (!file.empty()) {
        auto end = file.find(kLineEnd);
        if (end == std::string_view::npos) {
            lines.push_back(file);
            break;
        }
        lines.push_back(file.substr(0, end));
        file.remove_prefix(end + kLineEnd.size());
    }
    return lines;
}

std::string Footer(int page) {
    char number[16];
    std::snprintf(number, sizeof number, "(%02d)", page);
    std::string footer = "\r\n" + std::string(37, ' ') + number + "\r\n";
    for (int i = 0; i < 6; ++i) footer += "\r\n";
    return footer;
}

// The printout's line that begins at lineStart, with its number and its bytes made visible.
std::string ShowLine(std::string_view printout, std::size_t lineStart, std::size_t number) {
    auto end = printout.find(kLineEnd, lineStart);
    std::string_view line = printout.substr(
        lineStart, end == std::string_view::npos ? std::string_view::npos : end - lineStart);
    std::string shown = "line " + std::to_string(number) + ": \"";
    // As unsigned char, a byte such as 0x80 stays positive; a negative value would print as
    // ffffff80.
    for (unsigned char c : line) {
        if (c >= 32 && c < 127) {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    return shown + (end == std::string_view::npos ? "\" (no CR LF)" : "\"");
}

}  // namespace

std::string ExpectedPrintout(std::string_view file) {
    std::string printout = "\r\n\r\n\r\n\r\n";
    auto lines = SplitLines(file);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A footer waits for a further line: 58 lines get none, 59 lines get (01) before the last,
        // and 116 lines still have just that one.
        if (i > 0 && i % kTextLinesPerPage == 0) {
            printout += Footer(static_cast<int>(i / kTextLinesPerPage));
        }
        printout += lines[i];
        printout += kLineEnd;
    }
    return printout;
}

std::string PrintoutDifference(std::string_view expected, std::string_view actual) {
    if (expected == actual) return "";
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    std::size_t lineStart = 0;
    std::size_t number = 1;
    // Both printouts agree before `at`, so a line start counted in the expected one holds for the
    // actual one too: "a\r\nb" against "a\r\nc" gives at 3, lineStart 3, number 2.
    for (std::size_t i = 0; i < at; ++i) {
        if (expected[i] == '\n') {
            lineStart = i + 1;
            ++number;
        }
    }
    return "printout of " + std::to_string(actual.size()) + " bytes, expected " +
           std::to_string(expected.size()) + "; first difference at byte " + std::to_string(at) +
           "\n  expected " + ShowLine(expected, lineStart, number) + "\n  received " +
           ShowLine(actual, lineStart, number);
}

}  // namespace spooler_tests
