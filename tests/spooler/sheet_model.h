// Where a printer of sheets puts a print job's lines, worked out from the PC's pages alone: the
// paper a PC printer fed, one 66-line page a sheet at six lines an inch from the sheet's top.
// A sheet holds as many lines as its height gives at six an inch, and as many columns as its
// width less the margins (a quarter inch on the right, half an inch on the left) gives at 11
// characters an inch; a wider line goes on in the next line places. Every page begins a new
// sheet; a page too long for one goes on over the next. What is compared is which line places
// of each sheet hold ink.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tests/common/reference_printout.h"

namespace spooler_tests {

struct Paper {
    const char* Name;
    double WidthPoints;
    double HeightPoints;
    int Lines() const { return static_cast<int>(HeightPoints / 12.0); }
    int Columns() const { return static_cast<int>((WidthPoints - 54.0) / 72.0 * 11.0); }
};

inline constexpr Paper kLetter{"Letter", 612, 792};
inline constexpr Paper kA4{"A4", 595, 842};

// A sheet as its line places: true where a place holds ink.
using SheetLines = std::vector<bool>;

namespace sheet_detail {

// Whether a CP437 byte leaves paper blank: the space, byte 0 and byte 255 (a blank on the PC).
inline bool Blank(unsigned char c) { return c == ' ' || c == 0 || c == 255; }

// The line's columns with its tabs taken to the next multiple of 8.
inline std::string Expanded(std::string_view line) {
    std::string columns;
    for (char c : line) {
        if (c == '\t') {
            do {
                columns += ' ';
            } while (columns.size() % 8 != 0);
        } else {
            columns += c;
        }
    }
    return columns;
}

// The line places one printed line takes, each inked or not.
inline void PlaceLine(std::string_view line, std::size_t columns, std::vector<bool>& places) {
    std::string text = Expanded(line);
    std::size_t start = 0;
    do {
        std::string_view part = std::string_view(text).substr(start, columns);
        bool inked = false;
        for (char c : part) inked = inked || !Blank(static_cast<unsigned char>(c));
        places.push_back(inked);
        start += columns;
    } while (start < text.size());
}

}  // namespace sheet_detail

// The sheets of a job whose PC bytes are `pcBytes` (CR LF lines, 66-line pages).
inline std::vector<SheetLines> ExpectedSheets(std::string_view pcBytes, const Paper& paper) {
    std::vector<std::string_view> lines;
    while (!pcBytes.empty()) {
        std::size_t end = pcBytes.find("\r\n");
        lines.push_back(pcBytes.substr(0, end));
        pcBytes.remove_prefix(end == std::string_view::npos ? pcBytes.size() : end + 2);
    }
    std::vector<SheetLines> sheets;
    const std::size_t pageLines = testing_support::kPrintedPageLines;
    for (std::size_t top = 0; top < lines.size(); top += pageLines) {
        // A page that more pages follow ends after its number line: the two lines below it are
        // where its sheet ends.
        std::size_t count = std::min(pageLines - 2, lines.size() - top);
        std::vector<bool> places;
        for (std::size_t i = 0; i < count; ++i) {
            sheet_detail::PlaceLine(lines[top + i], static_cast<std::size_t>(paper.Columns()),
                                    places);
        }
        auto sheetLines = static_cast<std::size_t>(paper.Lines());
        for (std::size_t at = 0; at < places.size(); at += sheetLines) {
            std::size_t end = std::min(places.size(), at + sheetLines);
            SheetLines sheet(places.begin() + static_cast<std::ptrdiff_t>(at),
                             places.begin() + static_cast<std::ptrdiff_t>(end));
            sheet.resize(sheetLines, false);
            sheets.push_back(std::move(sheet));
        }
    }
    return sheets;
}

// The sheet's line places as text, '#' inked and '.' blank, for messages.
inline std::string ShowSheet(const SheetLines& sheet) {
    std::string shown;
    for (bool inked : sheet) shown += inked ? '#' : '.';
    return shown;
}

}  // namespace spooler_tests
