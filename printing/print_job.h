// The print job: the chosen file read whole, then sent to the printer with a top margin of four
// empty lines and a numbered footer after every 58 text lines; Q stops it. Printer faults restart
// it from the top margin, a missing file is reported by name, any other error ends it quietly.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/string_space.h"

namespace printing {

constexpr int kTopMarginLines = 4;
constexpr int kLinesPerPage = 58;
constexpr int kFooterColumn = 38;
constexpr int kFooterTrailingLines = 6;
// Of those, the ones that end the sheet (the rest are the next page's top margin).
constexpr int kFooterSheetLines = 2;

struct PrintJob {
    console::String PrintFileName;
    console::String PrintStatusLine;
    // Entry k holds line k of the file (k from 1); entry 0 stays empty. It grows past 700 entries
    // for a longer file, which is printed whole.
    std::vector<console::String> PrintLineTable;
    std::int32_t LinesRead = 0;
    std::int16_t PageLines = 0;
    std::int16_t PageNumber = 0;
};

// The 80-character status line shown on row 25 while the job runs.
console::String MakePrintStatusLine();

// Runs the job for the file chosen in the menu, from the status line to the end of the job.
void RunPrintJob(std::string_view fileName);

}  // namespace printing
