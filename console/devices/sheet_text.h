// The job as a printer of sheets takes it: the spooler's text filter wants UTF-8 and starts a
// new sheet at a form feed, so each CP437 line is sent as the same characters in UTF-8, and a
// page's foot (its number line's end and the two empty lines below it) becomes CR and a form
// feed. The top margin and the number's place stay as they are: with no margins of the
// filter's own and six lines an inch, a 66-line page fills a Letter sheet and sits at the top
// of an A4 one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace console {

// The form of a job, chosen for its destination.
enum class JobForm {
    Pc,      // the bytes a PC printer received: CP437, CR LF, no form feed
    Sheets,  // UTF-8 text cut into sheets by form feeds
};

// The page's foot in each form: the number line's end and the two empty lines after it.
constexpr std::string_view kPcPageFoot = "\r\n\r\n\r\n";
constexpr std::string_view kSheetPageFoot = "\r\f";

// CP437 bytes as UTF-8: every byte from 32 to 255 as its glyph, and line ends, tabs and form
// feeds as they are. The other control bytes print as the glyphs the screen shows for them.
std::string SheetText(std::string_view cp437);

// The lp command for a form: the PC form raw; the sheet form as plain text with the filter's
// margins off but for the left and right edges, 6 lines and 11 characters an inch (at 10 an
// A4 sheet holds only 75 columns, at 11 it holds 82).
std::vector<std::string> LpCommand(JobForm form);

// The form for a destination's printer-make-and-model: a raw queue and a text-only queue get
// the PC form (the text-only filter refuses box drawing in any encoding); so does a destination
// that could not be described.
JobForm FormForModel(const std::string* makeAndModel);

}  // namespace console
