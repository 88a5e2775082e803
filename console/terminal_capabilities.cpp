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

}  // namespace console
