// Capability lookup through terminfo. term.h is included here alone: its macros take common
// lower-case names (lines, columns, bell).
#include "console/terminal/common/terminal_capabilities.h"

#include <term.h>

#include <string_view>

#include "console/terminal/common/terminal_families.h"

namespace console {
namespace {

TERMINAL* loaded = nullptr;
std::string loadedName;

// The pairs of acsc (a VT100 letter, the byte the terminal takes for it) that the terminal
// draws: the VT100's set from ` to ~, and the PC's arrows and block where it draws them.
std::string DrawnLineDrawingPairs(const std::string& pairs) {
    const bool pc = DrawsPcLineDrawing(loadedName);
    std::string drawn;
    for (std::size_t at = 0; at + 1 < pairs.size(); at += 2) {
        if (pc || (pairs[at] >= '`' && pairs[at] <= '~')) drawn += pairs.substr(at, 2);
    }
    return drawn;
}

std::string* collected = nullptr;

int Collect(int byte) {
    collected->push_back(static_cast<char>(byte));
    return byte;
}

// Padding ($<5>) is turned into what the terminal needs by tputs; a template without it is
// sent as it stands.
std::string Expand(const char* sequence) {
    std::string bytes;
    if (!sequence) return bytes;
    if (std::string_view(sequence).find("$<") == std::string_view::npos) return sequence;
    collected = &bytes;
    tputs(sequence, 1, Collect);
    collected = nullptr;
    return bytes;
}

const char* Lookup(const char* name) {
    if (!loaded) return nullptr;
    const char* value = tigetstr(name);
    // tigetstr gives (char*)-1 for a name that is no string capability.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
    return value;
}

std::string Template(const char* name) {
    const char* value = Lookup(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

bool LoadTerminalDescription(const std::string& term, int fd, std::string& whyNot) {
    UnloadTerminalDescription();
    int status = 0;
    // setupterm reports through `status` instead of printing and exiting.
    if (setupterm(term.c_str(), fd, &status) != 0) {  // 0 is OK
        // 1: a hard-copy terminal; 0: not found, or a generic type; -1: no terminfo at all.
        whyNot = status == 1 ? "the terminal type '" + term + "' is a hard-copy terminal"
                 : status == 0
                     ? "the terminal type '" + term + "' is not known to terminfo"
                     : "no terminfo database was found for the terminal type '" + term + "'";
        return false;
    }
    loaded = cur_term;
    loadedName = term;
    return true;
}

void UnloadTerminalDescription() {
    if (!loaded) return;
    del_curterm(loaded);
    loaded = nullptr;
}

std::optional<std::string> StringCapability(const char* name) {
    const char* value = Lookup(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

int NumberCapability(const char* name) {
    if (!loaded) return -1;
    int value = tigetnum(name);
    return value < 0 ? -1 : value;  // -1 absent, -2 no numeric capability of that name
}

bool FlagCapability(const char* name) { return loaded && tigetflag(name) > 0; }

std::string CapabilityBytes(const char* name) { return Expand(Lookup(name)); }

std::string CapabilityBytes(const char* name, int first, int second) {
    const char* value = Lookup(name);
    if (!value) return {};
    return Expand(tiparm(value, first, second));
}

std::string FormatCapability(const std::string& format, int first, int second) {
    if (format.empty()) return {};
    return Expand(tiparm(format.c_str(), first, second));
}

const std::string& CapabilityFormat::Get(int first, int second) const {
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(first)) << 32) |
        static_cast<std::uint32_t>(second);
    auto found = made_.find(key);
    if (found != made_.end()) return found->second;
    return made_.emplace(key, FormatCapability(format_, first, second)).first->second;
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
    controls.CursorHome = CapabilityBytes("home");
    controls.CarriageReturn = CapabilityBytes("cr");
    controls.EraseChars = CapabilityFormat(Template("ech"));
    controls.ClearToEnd = CapabilityBytes("el");
    controls.ClearAll = CapabilityBytes("clear");
    controls.InsertLine = CapabilityBytes("il1");
    controls.DeleteLine = CapabilityBytes("dl1");
    controls.InsertCharacter = CapabilityBytes("ich1");
    if (controls.InsertCharacter.empty()) controls.InsertCharacter = CapabilityBytes("ich", 1);
    controls.EnterInsert = CapabilityBytes("smir");
    controls.LeaveInsert = CapabilityBytes("rmir");
    controls.ScrollRegion = CapabilityFormat(Template("csr"));
    controls.ScrollForward = CapabilityBytes("ind");
    controls.ScrollReverse = CapabilityBytes("ri");
    controls.LineDrawingPairs = DrawnLineDrawingPairs(Template("acsc"));
    controls.EnterLineDrawing = CapabilityBytes("smacs");
    controls.LeaveLineDrawing = CapabilityBytes("rmacs");
    controls.BackColorErase = FlagCapability("bce");
    controls.PendingWrap = FlagCapability("xenl");
    controls.AutoMargins = FlagCapability("am");
    controls.MoveInAttributes = FlagCapability("msgr");
    return controls;
}

}  // namespace console
