// Capability lookup. term.h is included here alone: its macros take common lower-case names.
#include "console/terminal_capabilities.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "console/terminal_curses.h"

// After curses.h, which it needs.
#include <term.h>

namespace console {
namespace {

// Turns the terminal's terminfo entries into bytes, or into templates that are parsed once and
// filled in for each use. Strings are found by Lookup and expanded by Expand, which runs tputs to
// resolve padding and gathers its output through the pointer declared here. That pointer is shared
// by the whole process, so expansions must run one at a time. CapabilityFormat bypasses this path
// for templates made only of literals and decimal parameters. Curses must have set up a terminal
// first, as the lookups read its current one.
std::string* collected = nullptr;

// tputs hands its output function nothing but the byte, so the target string has to come from
// `collected`.
int Collect(int byte) {
    collected->push_back(static_cast<char>(byte));
    return byte;
}

// A null sequence gives an empty string, which is how a control the terminal lacks is represented
// from here on.
std::string Expand(const char* sequence) {
    std::string bytes;
    if (!sequence) return bytes;
    collected = &bytes;
    tputs(sequence, 1, Collect);
    collected = nullptr;
    return bytes;
}

const char* Lookup(const char* name) {
    const char* value = tigetstr(name);
    // tigetstr gives (char*)-1 for a name that is no string capability.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
    return value;
}

std::string Template(const char* name) {
    const char* value = Lookup(name);
    return value ? std::string(value) : std::string();
}

// Capabilities without parameters, their padding resolved once.
std::string Plain(const char* name) { return Expand(Lookup(name)); }

// tigetflag gives -1 for a name that is no boolean capability and 0 for an absent one; both count
// as false.
bool Flag(const char* name) { return tigetflag(name) > 0; }

std::size_t DecimalLength(int value) {
    std::size_t length = value < 0 ? 2 : 1;
    // Negating as unsigned keeps the lowest int from overflowing. For -120 the length starts at 2
    // (sign and one digit) and two divisions bring it to 4.
    for (unsigned rest = value < 0 ? 0u - static_cast<unsigned>(value)
                                   : static_cast<unsigned>(value);
         rest >= 10; rest /= 10) {
        ++length;
    }
    return length;
}

}  // namespace

// Unlike Template, this tells an absent capability from an empty one.
std::optional<std::string> StringCapability(const char* name) {
    const char* value = Lookup(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string CapabilityBytes(const char* name) { return Expand(Lookup(name)); }

std::string CapabilityBytes(const char* name, int first, int second) {
    const char* value = Lookup(name);
    if (!value) return {};
    // tiparm returns a buffer of its own that a later call may reuse; Expand copies the bytes at
    // once.
    return Expand(tiparm(value, first, second));
}

std::string FormatCapability(const std::string& format, int first) {
    if (format.empty()) return {};
    return Expand(tiparm(format.c_str(), first));
}

std::string FormatCapability(const std::string& format, int first, int second) {
    if (format.empty()) return {};
    return Expand(tiparm(format.c_str(), first, second));
}

// For "\E[%i%p1%d;%p2%dH" the literals become ESC [ ; H and the pieces are two literals, parameter
// 1, one literal, parameter 2, one literal.
CapabilityFormat::CapabilityFormat(std::string format) : format_(std::move(format)) {
    plain_ = true;
    std::size_t literalStart = 0;
    // The literal bytes since the last piece become a piece of their own.
    auto addPiece = [&](std::uint8_t parameter) {
        std::size_t length = literals_.size() - literalStart;
        if (length > 0) {
            // A piece keeps its length in one byte and the array is fixed; a template beyond
            // either limit goes to terminfo's expansion.
            if (pieceCount_ == kMostPieces || length > UINT8_MAX) {
                plain_ = false;
                return;
            }
            pieces_[pieceCount_++] = {static_cast<std::uint8_t>(length), 0};
            literalStart = literals_.size();
        }
        if (parameter == 0) return;
        if (pieceCount_ == kMostPieces) {
            plain_ = false;
            return;
        }
        pieces_[pieceCount_++] = {0, parameter};
    };
    for (std::size_t at = 0; at < format_.size() && plain_; ++at) {
        char c = format_[at];
        // "$<" opens a padding mark, which only tputs can resolve.
        if (c == '$' && at + 1 < format_.size() && format_[at + 1] == '<') plain_ = false;
        if (c != '%') {
            literals_.push_back(c);
            continue;
        }
        std::string_view rest = std::string_view(format_).substr(at + 1);
        if (rest.starts_with("%")) {
            literals_.push_back('%');
            at += 1;
        } else if (rest.starts_with("i")) {
            increment_ = true;
            at += 1;
        } else if (rest.starts_with("p1%d") || rest.starts_with("p2%d")) {
            addPiece(static_cast<std::uint8_t>(rest[1] - '0'));
            // With the loop's own step this passes the five characters of "%p1%d".
            at += 4;
        } else {
            plain_ = false;
        }
    }
    // Stores the literals after the last parameter; it can still clear `plain_`, so the check
    // comes after it.
    if (plain_) addPiece(0);
    if (!plain_) {
        literals_.clear();
        pieceCount_ = 0;
    }
}

void CapabilityFormat::AppendTo(std::string& out, int first, int second) const {
    if (format_.empty()) return;
    if (!plain_) {
        out += FormatCapability(format_, first, second);
        return;
    }
    // Pieces hold lengths but no offsets, so they must be walked in order.
    std::size_t literal = 0;
    for (std::size_t k = 0; k < pieceCount_; ++k) {
        const Piece& piece = pieces_[k];
        if (piece.Parameter == 0) {
            out.append(literals_, literal, piece.Length);
            literal += piece.Length;
            continue;
        }
        // With %i, row 4 and column 9 come out of xterm's cup as ESC[5;10H.
        int value = (piece.Parameter == 1 ? first : second) + (increment_ ? 1 : 0);
        char digits[16];
        auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, end);
    }
}

std::string CapabilityFormat::Format(int first, int second) const {
    std::string bytes;
    AppendTo(bytes, first, second);
    return bytes;
}

// Must count just what AppendTo writes: ESC[5;10H is 7 bytes. Only a template that is not plain is
// built to be measured.
std::size_t CapabilityFormat::Length(int first, int second) const {
    if (!plain_) return Format(first, second).size();
    std::size_t length = 0;
    for (std::size_t k = 0; k < pieceCount_; ++k) {
        const Piece& piece = pieces_[k];
        if (piece.Parameter == 0) {
            length += piece.Length;
            continue;
        }
        int value = (piece.Parameter == 1 ? first : second) + (increment_ ? 1 : 0);
        length += DecimalLength(value);
    }
    return length;
}

TerminalControls LoadTerminalControls() {
    TerminalControls controls;
    controls.CursorAddress = CapabilityFormat(Template("cup"));
    controls.ColumnAddress = CapabilityFormat(Template("hpa"));
    controls.RowAddress = CapabilityFormat(Template("vpa"));
    controls.CursorRight = CapabilityFormat(Template("cuf"));
    controls.CursorLeft = CapabilityFormat(Template("cub"));
    controls.CursorDown = CapabilityFormat(Template("cud"));
    controls.CursorUp = CapabilityFormat(Template("cuu"));
    controls.CursorHome = Plain("home");
    controls.CarriageReturn = Plain("cr");
    controls.EraseChars = CapabilityFormat(Template("ech"));
    controls.ClearToEnd = Plain("el");
    controls.ClearAll = Plain("clear");
    controls.InsertLine = Plain("il1");
    controls.DeleteLine = Plain("dl1");
    controls.ScrollRegion = CapabilityFormat(Template("csr"));
    controls.ScrollForward = Plain("ind");
    controls.ScrollReverse = Plain("ri");
    controls.BackColorErase = Flag("bce");
    controls.PendingWrap = Flag("xenl");
    controls.AutoMargins = Flag("am");
    controls.MoveInAttributes = Flag("msgr");
    return controls;
}

}  // namespace console
