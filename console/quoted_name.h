// A name as a message shows it: in single quotes, with its control characters written as
// \xHH, so that the message stays one line and sends the terminal nothing but text.
#pragma once

#include <string>
#include <string_view>

namespace console {

std::string QuotedName(std::string_view name);
bool HasControlCharacters(std::string_view name);

}  // namespace console
