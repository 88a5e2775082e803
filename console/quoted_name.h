// Text from outside (a file or terminal name, what lp said) as a message shows it: every byte
// that a terminal could act on written as \xhh, so that the message stays one line and sends
// the terminal nothing but text.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The text with its control characters (C0, DEL, the C1 controls U+0080 to U+009F) and every
// byte of an ill-formed UTF-8 sequence written as \xhh; well-formed UTF-8 stays readable.
std::string QuotedText(std::string_view text);
// The same in single quotes, as a name stands in a message.
std::string QuotedName(std::string_view name);

}  // namespace console
