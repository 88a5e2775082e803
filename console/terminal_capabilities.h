// Terminfo capabilities of the terminal in use, looked up by name, and the set of controls the
// renderer composes its output from.
#pragma once

#include <optional>
#include <string>

namespace console {

// The capability's template as terminfo holds it; nothing when the terminal lacks it.
std::optional<std::string> StringCapability(const char* name);

// The bytes a capability sends, its parameters filled in and its padding resolved, for
// writing without curses (the crash restore). Empty when the terminal lacks it.
std::string CapabilityBytes(const char* name);
std::string CapabilityBytes(const char* name, int first, int second);

// The bytes of a capability template with one or two parameters filled in; empty for an
// empty template.
std::string FormatCapability(const std::string& format, int first);
std::string FormatCapability(const std::string& format, int first, int second);

// The cursor motions, erasures and line moves the renderer may send, as the terminal's
// description gives them; an empty string is a control the terminal lacks. Parameterised
// ones are templates for FormatCapability; rows and columns in them count from 0.
struct TerminalControls {
    std::string CursorAddress;      // cup: row, column
    std::string ColumnAddress;      // hpa: column
    std::string RowAddress;         // vpa: row
    std::string CursorRight;        // cuf: count
    std::string CursorLeft;         // cub: count
    std::string CursorDown;         // cud: count
    std::string CursorUp;           // cuu: count
    std::string CursorHome;         // home (plain bytes)
    std::string CarriageReturn;     // cr (plain bytes)
    std::string EraseChars;         // ech: count; the cursor stays
    std::string ClearToEnd;         // el (plain bytes)
    std::string ClearAll;           // clear: blank screen, cursor home (plain bytes)
    std::string InsertLine;         // il1 (plain bytes)
    std::string DeleteLine;         // dl1 (plain bytes)
    std::string ScrollRegion;       // csr: top row, bottom row
    std::string ScrollForward;      // ind: at the region's bottom row (plain bytes)
    std::string ScrollReverse;      // ri: at the region's top row (plain bytes)
    bool BackColorErase = false;    // bce: erased cells take the current background
    bool PendingWrap = false;       // xenl: the last column leaves the cursor there
    bool AutoMargins = false;       // am: writing the last column moves to the next row
    bool MoveInAttributes = false;  // msgr: the cursor may move with attributes on
};

// The controls of the terminal curses has set up.
TerminalControls LoadTerminalControls();

}  // namespace console
