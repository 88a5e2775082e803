#include "shell/program_shell.h"

#include <array>
#include <stdexcept>
#include <string_view>

#include "console/console.h"
#include "console/numbered_error.h"
#include "support/file_handle.h"
#include "viewer/view_document.h"

namespace shell {
namespace {

using Lines = std::array<std::string_view, 3>;

constexpr Lines kGeneralLines = {
    "Sorry, an error has occurred while attempting to     ",
    "to run the program MANUAL.EXE.  Please attempt to  ",
    "to run this program after quitting QUILLON PARLOR SET",
};
constexpr Lines kMemoryLines = {
    "Sorry, I can't find enough memory to display the   ",
    "manual.  Please exit this program and run MANUAL.EXE",
    "to see the manual for this application.",
};
constexpr Lines kMissingManualLines = {
    "Sorry, I can't find the file MANUAL.TXT.  This file ",
    "must be available in this directory.  Please copy    ",
    "the file MANUAL.TXT to this directory or reinstall. ",
};
constexpr std::string_view kPressAnyKey = "               PRESS ANY KEY TO END                  ";

}  // namespace

void StartupErrorScreen(int errorNumber) {
    console::Console& con = console::Current();
    con.Cls();
    Lines lines = kGeneralLines;
    if (errorNumber == console::err::kOutOfMemory ||
        errorNumber == console::err::kOutOfStringSpace) {
        lines = kMemoryLines;
    }
    if (errorNumber == console::err::kBadFileNameOrNumber ||
        errorNumber == console::err::kFileNotFound) {
        lines = kMissingManualLines;
    }
    for (int i = 0; i < 3; ++i) {
        con.Locate(10 + i, 12);
        con.PrintLine(lines[static_cast<std::size_t>(i)]);
    }
    con.Locate(14, 12);
    con.PrintLine(kPressAnyKey);
    // A key typed earlier is not discarded first: it ends the wait at once.
    con.WaitKey();
    con.Cls();
}

void RunViewer(ViewerProcedure view) {
    console::Console& con = console::Current();
    con.SelectTextMode();
    con.SetColor(15, 0);
    console::String fileName = console::ToString("manual.txt");
    std::int16_t width = 78;
    std::int16_t height = 22;
    std::int16_t color = 31;
    std::int16_t filter = 0;
    std::int16_t action = viewer::kActionOneShot;
    support::SetFileError(0);
    view(fileName, width, height, color, filter, action);
    // The viewer leaves a number in the file error number when it could not show the
    // document (its opening failed) or when its memory guard stopped it. Ending quietly
    // then would look like success, so the error screen explains it instead.
    if (int failure = support::FileErrorCode(); failure != 0) {
        throw console::NumberedError(failure);
    }
    con.CloseAllFiles();
    con.Cls();
}

void ProgramStart(ViewerProcedure view) {
    if (view == nullptr) view = &viewer::ViewDocument;
    try {
        // The existence check: opened and closed again at once; nothing is read.
        console::TextFile& manual = console::Current().File1();
        manual.OpenInput("manual.txt");
        manual.Close();
        RunViewer(view);
    } catch (const std::exception& error) {
        StartupErrorScreen(console::ErrorNumberOf(error));
    }
}

}  // namespace shell
