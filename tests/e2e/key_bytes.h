// The bytes that real terminals send for keys. An xterm-like terminal is libvterm itself, so
// its bytes follow the cursor-key mode the program set (ESC O A in application mode, ESC [ A
// otherwise). The Linux console sends the same cursor keys, but its own strings for Home, End
// and the function keys.
#pragma once

#include <string>
#include <string_view>

#include "tests/common/vterm_screen.h"

namespace e2e {

// The tests' terminal, which the terminal console's unit tests read through too.
using testing_support::EncodeUtf8;
using testing_support::ScreenCell;
using testing_support::TermColour;
using testing_support::VtermScreen;

enum class Key {
    Escape,
    Enter,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F10,
    CtrlLeft,
    CtrlRight,
};

std::string_view KeyName(Key key);

// The bytes the terminal named by term sends for the key, in the terminal's present mode.
std::string KeyBytes(Key key, std::string_view term, VtermScreen& terminal);

}  // namespace e2e
