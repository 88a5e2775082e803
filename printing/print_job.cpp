#include "printing/print_job.h"

#include <exception>

#include "console/console.h"
#include "console/numbered_error.h"
#include "console/string_services.h"
#include "printing/print_error_trap.h"

namespace printing {
namespace {

constexpr std::size_t kInitialTableEntries = 701;  // indices 0 to 700

bool IsMissingFile(int number) {
    return number == console::err::kBadFileNameOrNumber || number == console::err::kFileNotFound;
}

bool IsPrinterFault(int number) {
    return number == console::err::kDeviceFault || number == console::err::kOutOfPaper;
}

void ShowStatusLine(const PrintJob& job) {
    console::Console& con = console::Current();
    con.Locate(25, 1);
    con.Print(job.PrintStatusLine);
}

// Reads the chosen file whole, line by line, into the table. Nothing is printed meanwhile.
void ReadPrintFile(PrintJob& job) {
    console::TextFile& file = console::Current().File1();
    file.OpenInput(job.PrintFileName);
    while (!file.AtEnd()) {
        ++job.LinesRead;
        if (static_cast<std::size_t>(job.LinesRead) >= job.PrintLineTable.size()) {
            job.PrintLineTable.resize(job.PrintLineTable.size() * 2);
        }
        job.PrintLineTable[static_cast<std::size_t>(job.LinesRead)] = file.LineInput();
    }
    file.Close();
}

console::String PageText(std::int16_t pageNumber) {
    console::String text = console::DecimalText(pageNumber).substr(1);
    if (pageNumber <= 9) text.insert(text.begin(), '0');
    return text;
}

void PrintFooter(PrintJob& job) {
    console::Console& con = console::Current();
    job.PageLines = 0;
    ++job.PageNumber;
    con.LPrintLine("");
    con.LPrintTab(kFooterColumn);
    console::String footer = console::ToString("(");
    footer += PageText(job.PageNumber);
    footer += ')';
    con.LPrint(footer);
    // The number line's end and the page's last two lines: where a sheet ends.
    con.LPrintPageFoot();
    for (int i = kFooterSheetLines; i < kFooterTrailingLines; ++i) con.LPrintLine("");
}

// From the restart point to the end of the job: the top margin, then every line with a footer
// after each 58. Q stops it before the next text line; every other key is thrown away. While
// the printer is waited for, Q and Escape stop it there: the printer has then ended the job
// with the lines handed over.
void PrintFromRestartPoint(PrintJob& job) {
    console::Console& con = console::Current();
    try {
        for (int i = 0; i < kTopMarginLines; ++i) con.LPrintLine("");
        for (std::int32_t i = 1; i <= job.LinesRead; ++i) {
            if (console::UpperCase(con.Inkey()) == "Q") break;
            if (job.PageLines == kLinesPerPage) PrintFooter(job);
            con.LPrintLine(job.PrintLineTable[static_cast<std::size_t>(i)]);
            ++job.PageLines;
        }
        // What was printed is submitted, also when Q stopped the job.
        con.EndPrintJob();
    } catch (const console::PrintStopped&) {
    }
}

}  // namespace

console::String MakePrintStatusLine() {
    console::String line = console::ToString(" (v 1.00) VESPERLINE    ");
    line += "-- PUSH   'Q'  TO EXIT PRINT --   ";
    line += "PRINTING DOCUMENT     ";
    return line;
}

void RunPrintJob(std::string_view fileName) {
    PrintJob job;
    job.PrintFileName = console::ToString(fileName);
    job.PrintStatusLine = MakePrintStatusLine();
    ShowStatusLine(job);
    job.PrintLineTable.resize(kInitialTableEntries);
    try {
        ReadPrintFile(job);
    } catch (const console::NumberedError& error) {
        // Only a missing file is the job's to report; every other error reaches the program's
        // trap.
        if (!IsMissingFile(error.Number())) throw;
        PrintErrorTrap(error.Number(), job);
        return;
    }
    for (;;) {
        try {
            PrintFromRestartPoint(job);
            return;
        } catch (const std::exception& error) {
            // A job that failed is thrown away whole; a restart is a new spooler job.
            console::Console& con = console::Current();
            con.DiscardPrintJob();
            int number = console::ErrorNumberOf(error);
            if (PrintErrorTrap(number, job) == TrapOutcome::EndJob) {
                if (IsPrinterFault(number)) con.NotePrintFailure(job.PrintFileName);
                return;
            }
        }
    }
}

}  // namespace printing
