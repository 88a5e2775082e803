// The one way the console's terminal files include ncurses: wide characters on, and functions
// instead of macros, so that names such as erase() and move() stay free for C++. terminfo's
// own header (term.h, whose macros take names such as `lines` and `columns`) is not used:
// capabilities are looked up by name with tigetstr().
#pragma once

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS 1
#endif
#include <curses.h>
