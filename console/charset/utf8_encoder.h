// Characters written out as UTF-8: the terminal's glyphs and the text form of a print job.
#pragma once

#include <string>

namespace console {

// Appends the UTF-8 bytes of a code point (one to four bytes).
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace console
