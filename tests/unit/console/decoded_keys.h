// The key decoder's tests read keys as the PC's key values: an extended key is NUL and its
// scan code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/input/key_decoder.h"

namespace console {

inline std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

using Keys = std::vector<std::string>;

// Every key from bytes that all arrived at once, with time left for a lone ESC to count and
// for a string that never ends to be given up.
inline Keys DecodeAll(KeyDecoder& decoder, std::string_view bytes) {
    decoder.Feed(bytes, 0);
    Keys keys;
    while (auto key = decoder.Next(0)) keys.push_back(*key);
    while (auto key = decoder.Next(5000)) keys.push_back(*key);
    return keys;
}

}  // namespace console
