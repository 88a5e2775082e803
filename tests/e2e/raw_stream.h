// Checks on the raw byte stream a program sent to its terminal: everything in it must be
// printable text (ASCII, or well-formed UTF-8 where the locale is UTF-8), a complete escape
// sequence, or one of the few control characters a screen library moves the cursor with.
// Anything else - a lone control byte, a broken sequence, a byte above 127 in a non-UTF-8
// locale - is a document byte that got through unconverted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct StreamRules {
    bool Utf8 = true;   // bytes above 127 may form UTF-8 characters
    bool Bell = false;  // BEL is expected (the speaker's stand-in on a pty)
};

// One line per offending spot: its offset, the bytes and what surrounds them.
std::vector<std::string> StrayBytes(std::string_view raw, StreamRules rules);

}  // namespace e2e
