// The fuzz targets' one way to report a broken property: the property's text goes to standard
// error and the process aborts, so that libFuzzer prints the stack and keeps the input.
#pragma once

#include <string_view>

namespace fuzz {

void Require(bool holds, std::string_view what);

}  // namespace fuzz
