// The terminal's description from terminfo (ncurses' tinfo library): loaded once per terminal
// session, its capabilities looked up by name, and the set of controls the renderer composes
// its output from. Nothing here writes to the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace console {

// Loads the description of `term` and makes it the one the lookups read; `fd` is the
// terminal's output. False, and the reason in one line, when terminfo has no such type.
bool LoadTerminalDescription(const std::string& term, int fd, std::string& whyNot);
// Frees the loaded description; the lookups find nothing afterwards.
void UnloadTerminalDescription();

// The capability's template as terminfo holds it; nothing when the terminal lacks it.
std::optional<std::string> StringCapability(const char* name);
// A numeric capability, or -1 where the terminal has none.
int NumberCapability(const char* name);
bool FlagCapability(const char* name);

// The bytes a capability sends, its parameters filled in by terminfo and its padding resolved.
// Empty when the terminal lacks it.
std::string CapabilityBytes(const char* name);
std::string CapabilityBytes(const char* name, int first, int second = 0);

// The bytes of a template with its parameters filled in (terminfo's tiparm) and its padding
// resolved; empty for an empty template.
std::string FormatCapability(const std::string& format, int first, int second = 0);

// A parameterised capability that a frame fills in many times (cursor addresses, erasures).
// Each filled-in form is kept once made: a screen's motions come back frame after frame, and
// weighing one motion against another asks for lengths over and over.
class CapabilityFormat {
 public:
    CapabilityFormat() = default;
    explicit CapabilityFormat(std::string format) : format_(std::move(format)) {}
    bool Empty() const { return format_.empty(); }
    void AppendTo(std::string& out, int first, int second = 0) const { out += Get(first, second); }
    std::string Format(int first, int second = 0) const { return Get(first, second); }
    std::size_t Length(int first, int second = 0) const { return Get(first, second).size(); }

 private:
    const std::string& Get(int first, int second) const;

    std::string format_;
    mutable std::unordered_map<std::uint64_t, std::string> made_;
};

// The cursor motions, erasures and line moves the renderer may send, as the terminal's
// description gives them; an empty one is a control the terminal lacks. Rows and columns in
// the parameters count from 0.
struct TerminalControls {
    CapabilityFormat CursorAddress;  // cup: row, column
    CapabilityFormat ColumnAddress;  // hpa: column
    CapabilityFormat RowAddress;     // vpa: row
    CapabilityFormat CursorRight;    // cuf: count
    CapabilityFormat CursorLeft;     // cub: count
    CapabilityFormat CursorDown;     // cud: count
    CapabilityFormat CursorUp;       // cuu: count
    std::string CursorHome;          // home
    std::string CarriageReturn;      // cr
    CapabilityFormat EraseChars;     // ech: count; the cursor stays
    std::string ClearToEnd;          // el
    std::string ClearAll;            // clear: blank screen, cursor home
    std::string InsertLine;          // il1
    std::string DeleteLine;          // dl1
    std::string InsertCharacter;     // ich1, or ich of 1: a blank pushed in at the cursor
    std::string EnterInsert;         // smir
    std::string LeaveInsert;         // rmir
    CapabilityFormat ScrollRegion;   // csr: top row, bottom row
    std::string ScrollForward;       // ind: at the region's bottom row
    std::string ScrollReverse;       // ri: at the region's top row
    std::string LineDrawingPairs;    // acsc, the pairs the terminal draws: letter, its byte
    std::string EnterLineDrawing;    // smacs
    std::string LeaveLineDrawing;    // rmacs
    bool BackColorErase = false;     // bce: erased cells take the current background
    bool PendingWrap = false;        // xenl: the last column leaves the cursor there
    bool AutoMargins = false;        // am: writing the last column moves to the next row
    bool MoveInAttributes = false;   // msgr: the cursor may move with attributes on
};

// The controls of the loaded description.
TerminalControls LoadTerminalControls();

}  // namespace console
