// Terminfo string capabilities of the terminal in use, looked up by name.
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

}  // namespace console
