// The key sequences that terminals send (xterm in normal and application mode, VTE, tmux,
// screen, rxvt, the Linux console, the VT220) and the DOS key value of each. Only complete
// sequences are looked up here; the key decoder finds where a sequence ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

// ESC [ parameters intermediates final. Nothing for a sequence that is no key.
std::optional<std::string> ControlSequenceKey(std::string_view parameters,
                                              std::string_view intermediates, char final);

// ESC O final, or ESC O modifier final (a digit, as older xterms send Shift+F1 as ESC O 2 P).
std::optional<std::string> SingleShiftKey(std::string_view modifier, char final);

// ESC [ [ A to E: F1 to F5 on the Linux console.
std::optional<std::string> LinuxFunctionKey(char final);

// ESC and one printable character: Alt with that key.
std::optional<std::string> AltKey(char key);

// A cursor, editing or function key (NUL and its scan code, alone or with Shift or Ctrl) with
// Alt, as the PC gives it; nothing for a key that has no Alt form.
std::optional<std::string> WithAlt(std::string_view key);

}  // namespace console
