// The sheets a printer's device got, as the paper shows them: the job (PDF or PostScript)
// rasterised at 72 dots an inch in gray (pdftoppm, Ghostscript), and on each sheet the line
// places of six an inch from its top that hold ink. Text cannot be read back from the filter's
// fonts, so the ink's places are what is compared.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/spooler/sheet_model.h"

namespace spooler_tests {

struct RasterSheet {
    int Width = 0;  // in points (dots at 72 an inch)
    int Height = 0;
    SheetLines Lines;
    bool Blank = true;  // no ink anywhere
};

// The job's sheets, rasterised in `work`; an empty list and `why` when it cannot be.
std::vector<RasterSheet> RasterSheets(const std::filesystem::path& job,
                                      const std::filesystem::path& work, std::string& why);

}  // namespace spooler_tests
