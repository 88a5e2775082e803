/*
 * Clears the screen, draws the choices and blocks on the keyboard until a key runs one print job
 * or leaves; a finished job also ends the menu, so it is not drawn again.
 */
#include "printing/print_menu.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/string_services.h"
#include "printing/print_job.h"

namespace printing {
namespace {

constexpr std::string_view kMenuTexts[] = {
    "1. Print complete manual.",
    "2. Print Registration / Order form.",
    "3. Return to document.",
};
constexpr std::string_view kMenuHint = "(Set your up your printer and paper then make a selection)";

void ShowMenu(console::Console& con) {
    con.SelectTextMode();
    con.SetColor(15, 1);
    con.Cls();
    for (int k = 1; k <= 3; ++k) {
        // Counting from 1 puts the choices on rows 8 to 10.
        con.Locate(7 + k, 10);
        con.PrintLine(kMenuTexts[k - 1]);
    }
    con.Locate(12, 10);
    con.PrintLine(kMenuHint);
}

}  // namespace

void PrintMenu() {
    console::Console& con = console::Current();
    ShowMenu(con);
    // The menu waits for its key in the kernel; keys other than 1, 2, 3 and Escape change
    // nothing.
    for (;;) {
        console::String key = console::UpperCase(con.WaitKey());
        if (key == "1") {
            // A missing file is reported inside the job, which then returns normally; another
            // error while reading the file passes through to the caller.
            RunPrintJob("MANUAL.TXT");
            return;
        }
        if (key == "2") {
            RunPrintJob("ORDERFRM.TXT");
            return;
        }
        if (key == "3" || key == "\x1b") return;
    }
}

}  // namespace printing
