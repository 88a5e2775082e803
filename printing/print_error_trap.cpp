#include "printing/print_error_trap.h"

#include <string_view>

#include "console/console.h"
#include "console/numbered_error.h"

namespace printing {
namespace {

constexpr std::string_view kPrinterFaultLines[] = {
    "THE PRINTER IS OUT OF PAPER OR YOU TURNED IT ",
    "OFF! -- ADJUST THE PROBLEM THEN HIT A KEY    ",
};
constexpr std::string_view kMissingFileLine2 =
    "must be available in this directory.  Please copy  ";
constexpr std::string_view kMissingFileLine3 =
    "this file to this directory and reattempt.         ";
constexpr std::string_view kPressAnyKey = "             PRESS ANY KEY TO CONTINUE             ";

// The printer-fault message and its tones; true when the user asks for the job again, false
// when Escape gives it up.
bool ReportPrinterFault(const PrintJob& job) {
    console::Console& con = console::Current();
    con.Cls();
    for (int i = 0; i < 2; ++i) {
        con.Locate(5 + i, 17);
        con.PrintLine(kPrinterFaultLines[i]);
    }
    con.Sound(4000, 0.5);
    con.Sound(2000, 1);
    // Keys pressed before the message sounded are thrown away.
    while (!con.Inkey().empty()) {
    }
    // A printer that keeps failing would otherwise never let the user back to the document.
    if (con.WaitKey() == "\x1b") return false;
    con.Locate(25, 1);
    con.Print(job.PrintStatusLine);
    return true;
}

void ReportMissingFile(const PrintJob& job) {
    console::Console& con = console::Current();
    con.Cls();
    con.Sound(1500, 1);
    console::String line1 = console::ToString("Sorry, I can't find the file ");
    line1 += job.PrintFileName;
    line1 += ". This file ";
    const std::string_view lines[] = {line1, kMissingFileLine2, kMissingFileLine3};
    for (int i = 0; i < 3; ++i) {
        con.Locate(10 + i, 12);
        con.PrintLine(lines[i]);
    }
    con.Locate(14, 12);
    con.PrintLine(kPressAnyKey);
    // The keyboard is not emptied first: a key already waiting ends the wait at once.
    con.WaitKey();
}

}  // namespace

TrapOutcome PrintErrorTrap(int errorNumber, PrintJob& job) {
    switch (errorNumber) {
        case console::err::kOutOfPaper:
        case console::err::kDeviceFault:
            if (!ReportPrinterFault(job)) return TrapOutcome::EndJob;
            job.PageLines = 0;
            job.PageNumber = 0;
            return TrapOutcome::Restart;
        case console::err::kBadFileNameOrNumber:
        case console::err::kFileNotFound:
            ReportMissingFile(job);
            return TrapOutcome::EndJob;
        default:
            return TrapOutcome::EndJob;
    }
}

}  // namespace printing
