// An independent model of what the printer receives for a print job, for the unit, fuzz,
// end-to-end and spooler tests to hold the program's printouts against. It lays the lines out
// page by page as the paper shows them: every page is 66 lines long - a top margin of four
// empty lines, up to 58 text lines, then, when more text follows, an empty line, the page
// number in brackets after 37 blanks ("(01)" ... "(09)", "(10)", ...) and two empty lines. The
// last page ends after its last text line, with no page number. Every line ends in CR LF, and
// there is no form feed.
//
// The lines of a file are those a sequential text file gives the print job (see
// ReferencePrintLines): a line ends at CR LF, at a CR that no LF follows, or at an LF, and
// Ctrl-Z ends the text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "reference_document.h"

namespace testing_support {

constexpr std::size_t kPrintedPageLines = 66;
constexpr std::size_t kPrintedTextLines = 58;
constexpr std::size_t kPrintedTopMargin = 4;

struct ReferencePrintout {
    std::string Bytes;  // the whole job
    // Where a job that Q stopped ends: after the top margin, and after each text line. (The job
    // looks for Q before each text line, so a page number never ends one.)
    std::vector<std::size_t> Stops;
    std::size_t TextLines = 0;

    // The job stopped before text line `textLines` + 1 (all of it when it has no more lines).
    std::string UpToLine(std::size_t textLines) const {
        return Bytes.substr(0, Stops[std::min(textLines, Stops.size() - 1)]);
    }
    // The whole job, or the job up to one of its stops.
    bool IsWholeOrStopped(std::string_view job) const {
        return std::binary_search(Stops.begin(), Stops.end(), job.size()) &&
               std::string_view(Bytes).substr(0, job.size()) == job;
    }
};

// The printout of these text lines.
inline ReferencePrintout PrintoutOfLines(const std::vector<std::string>& lines) {
    ReferencePrintout printout;
    printout.TextLines = lines.size();
    auto printLine = [&printout](std::string_view text) {
        printout.Bytes.append(text);
        printout.Bytes += "\r\n";
    };
    std::size_t next = 0;
    for (std::size_t page = 1;; ++page) {
        for (std::size_t i = 0; i < kPrintedTopMargin; ++i) printLine("");
        if (page == 1) printout.Stops.push_back(printout.Bytes.size());
        for (std::size_t i = 0; i < kPrintedTextLines && next < lines.size(); ++i) {
            printLine(lines[next++]);
            printout.Stops.push_back(printout.Bytes.size());
        }
        if (next == lines.size()) break;
        std::string number = std::to_string(page);
        if (number.size() < 2) number.insert(0, "0");
        printLine("");
        printLine(std::string(37, ' ') + "(" + number + ")");
        printLine("");
        printLine("");
    }
    return printout;
}

// The printout of a file's bytes.
inline ReferencePrintout PrintoutOfFile(std::string_view bytes) {
    return PrintoutOfLines(ReferencePrintLines(bytes));
}

namespace printout_detail {

// The printout's line that begins at lineStart, with its number and its bytes made visible.
inline std::string ShowLine(std::string_view printout, std::size_t lineStart, std::size_t number) {
    std::size_t end = printout.find("\r\n", lineStart);
    std::string_view line = printout.substr(
        lineStart, end == std::string_view::npos ? std::string_view::npos : end - lineStart);
    std::string shown = "line " + std::to_string(number) + ": \"";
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

}  // namespace printout_detail

// "" when the two printouts are equal; otherwise where they first part, by line, for a failure
// message.
inline std::string PrintoutDifference(std::string_view expected, std::string_view actual) {
    if (expected == actual) return "";
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    std::size_t lineStart = 0;
    std::size_t number = 1;
    for (std::size_t i = 0; i < at; ++i) {
        if (expected[i] == '\n') {
            lineStart = i + 1;
            ++number;
        }
    }
    return "printout of " + std::to_string(actual.size()) + " bytes, expected " +
           std::to_string(expected.size()) + "; first difference at byte " + std::to_string(at) +
           "\n  expected " + printout_detail::ShowLine(expected, lineStart, number) +
           "\n  received " + printout_detail::ShowLine(actual, lineStart, number);
}

}  // namespace testing_support
