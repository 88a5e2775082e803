/*
 * Sorts a caught exception by its dynamic type, the numbered kind first, so an error raised with a
 * number keeps it and only other exceptions are translated.
 */
#include "console/numbered_error.h"

#include <new>
#include <string>

namespace console {

NumberedError::NumberedError(int number)
    : std::runtime_error("error " + std::to_string(number)), number_(number) {}

int ErrorNumberOf(const std::exception& error) {
    if (auto numbered = dynamic_cast<const NumberedError*>(&error)) return numbered->Number();
    if (dynamic_cast<const std::length_error*>(&error)) return err::kOutOfStringSpace;
    if (dynamic_cast<const std::bad_alloc*>(&error)) return err::kOutOfMemory;
    return err::kInternalError;
}

}  // namespace console
