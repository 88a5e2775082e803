// A plain first viewer: shows the first rows of the document as they stand, until Escape.
#include "viewer/view_document.h"

#include <algorithm>
#include <cctype>

#include "console/console.h"

namespace viewer {
namespace {

console::String TrimUpper(const console::String& name) {
    auto isBlank = [](char c) { return c == ' '; };
    auto first = std::find_if_not(name.begin(), name.end(), isBlank);
    auto last = std::find_if_not(name.rbegin(), name.rend(), isBlank).base();
    console::String result = first < last ? console::String(first, last) : console::String();
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

}  // namespace

void ViewDocument(console::String& FileName, std::int16_t& /*Width*/, std::int16_t& /*Height*/,
                  std::int16_t& /*Color*/, std::int16_t& /*Filter*/, std::int16_t& /*Action*/) {
    console::Console& con = console::Current();
    FileName = TrimUpper(FileName);
    con.SetColor(15, 1);
    con.Cls();
    con.ShowCursor(false);
    console::TextFile& file = con.File1();
    file.OpenInput(console::ToStd(FileName));
    for (int row = 1; row <= console::kScreenRows - 1 && !file.AtEnd(); ++row) {
        console::String line = file.LineInput();
        con.Locate(row, 1);
        con.Print(std::string_view(line).substr(0, console::kScreenColumns));
    }
    file.Close();
    while (con.WaitKey() != "\x1b") {
    }
}

}  // namespace viewer
