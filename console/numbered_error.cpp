#include "console/numbered_error.h"

#include <string>

namespace console {

NumberedError::NumberedError(int number)
    : std::runtime_error("error " + std::to_string(number)), number_(number) {}

}  // namespace console
