// The families of terminals by TERM.
#include "console/terminal/common/terminal_families.h"

namespace console {

bool TermStartsWithAny(std::string_view term, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view prefix : prefixes) {
        if (term.starts_with(prefix)) return true;
    }
    return false;
}

// Elsewhere the arrows' and the block's letters lie outside the VT100's set, and multiplexers
// that claim them (screen, tmux) show the plain letters instead.
bool DrawsPcLineDrawing(std::string_view term) {
    return TermStartsWithAny(term, {"linux", "ansi", "pcansi", "cons25"});
}

bool KnowsAlternateScroll(std::string_view term) {
    return TermStartsWithAny(term, {"xterm", "tmux", "vte", "gnome", "foot", "kitty", "alacritty",
                                    "konsole", "wezterm"});
}

// Those that know alternate scroll, and rxvt-unicode.
bool KnowsCursorStyles(std::string_view term) {
    return KnowsAlternateScroll(term) || term.starts_with("rxvt-unicode");
}

}  // namespace console
