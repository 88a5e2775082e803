// Terminfo capabilities of the terminal in use, looked up by name, and the set of controls the
// renderer composes its output from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// A parameterised capability, filled in many times a frame. The templates of the terminals in
// use are plain text with decimal parameters (xterm's cup is "\E[%i%p1%d;%p2%dH"): those are
// filled in here directly, and any other goes through terminfo's own expansion.
class CapabilityFormat {
 public:
    CapabilityFormat() = default;
    explicit CapabilityFormat(std::string format);
    bool Empty() const { return format_.empty(); }
    void AppendTo(std::string& out, int first, int second = 0) const;
    std::string Format(int first, int second = 0) const;
    std::size_t Length(int first, int second = 0) const;

 private:
    // The plain form, read for every cursor motion the renderer weighs, is held in the object
    // itself: the literal bytes one after another, and the pieces that take them in turn or
    // put a parameter in decimal.
    struct Piece {
        std::uint8_t Length = 0;     // literal bytes taken from literals_
        std::uint8_t Parameter = 0;  // 1 or 2 for a decimal parameter, else 0
    };
    static constexpr std::size_t kMostPieces = 8;
    std::string format_;
    std::string literals_;
    std::array<Piece, kMostPieces> pieces_{};
    std::uint8_t pieceCount_ = 0;
    bool plain_ = false;      // pieces_ say it all
    bool increment_ = false;  // %i: both parameters count from 1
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
    CapabilityFormat ScrollRegion;   // csr: top row, bottom row
    std::string ScrollForward;       // ind: at the region's bottom row
    std::string ScrollReverse;       // ri: at the region's top row
    bool BackColorErase = false;     // bce: erased cells take the current background
    bool PendingWrap = false;        // xenl: the last column leaves the cursor there
    bool AutoMargins = false;        // am: writing the last column moves to the next row
    bool MoveInAttributes = false;   // msgr: the cursor may move with attributes on
};

// The controls of the terminal curses has set up.
TerminalControls LoadTerminalControls();

}  // namespace console
