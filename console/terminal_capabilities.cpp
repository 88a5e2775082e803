// Capability lookup. term.h is included here alone: its macros take common lower-case names.
#include "console/terminal_capabilities.h"

#include "console/terminal_curses.h"

// After curses.h, which it needs.
#include <term.h>

namespace console {
namespace {

std::string* collected = nullptr;

int Collect(int byte) {
    collected->push_back(static_cast<char>(byte));
    return byte;
}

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

bool Flag(const char* name) { return tigetflag(name) > 0; }

}  // namespace

std::optional<std::string> StringCapability(const char* name) {
    const char* value = Lookup(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string CapabilityBytes(const char* name) { return Expand(Lookup(name)); }

std::string CapabilityBytes(const char* name, int first, int second) {
    const char* value = Lookup(name);
    if (!value) return {};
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

TerminalControls LoadTerminalControls() {
    TerminalControls controls;
    controls.CursorAddress = Template("cup");
    controls.ColumnAddress = Template("hpa");
    controls.RowAddress = Template("vpa");
    controls.CursorRight = Template("cuf");
    controls.CursorLeft = Template("cub");
    controls.CursorDown = Template("cud");
    controls.CursorUp = Template("cuu");
    controls.CursorHome = Plain("home");
    controls.CarriageReturn = Plain("cr");
    controls.EraseChars = Template("ech");
    controls.ClearToEnd = Plain("el");
    controls.ClearAll = Plain("clear");
    controls.InsertLine = Plain("il1");
    controls.DeleteLine = Plain("dl1");
    controls.ScrollRegion = Template("csr");
    controls.ScrollForward = Plain("ind");
    controls.ScrollReverse = Plain("ri");
    controls.BackColorErase = Flag("bce");
    controls.PendingWrap = Flag("xenl");
    controls.AutoMargins = Flag("am");
    controls.MoveInAttributes = Flag("msgr");
    return controls;
}

}  // namespace console
