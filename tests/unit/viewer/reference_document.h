// Fixture documents for the viewer's tests; they are read back through the independent reading
// of tests/common (line starts and texts, tab expansion by counting columns).
#pragma once

#include <random>
#include <string>
#include <string_view>

#include "tests/common/reference_document.h"

namespace testing_support {

// `count` lines of 0 to 250 characters (letters, blanks, tabs), each ended by CR LF or, now and
// then, by an LF or a CR alone. No LF end follows a CR end, so that each end stays one.
inline std::string GeneratedDocument(int count, unsigned seed = 7) {
    std::mt19937 random(seed);
    const std::string alphabet = "abcdefXYZ  \t";
    std::string bytes;
    bool afterCarriageReturn = false;
    for (int line = 1; line <= count; ++line) {
        std::size_t length = random() % 251;
        for (std::size_t i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
        unsigned end = random() % 13;
        if (end == 0 && !afterCarriageReturn) {
            bytes += '\n';
        } else if (end == 1) {
            bytes += '\r';
        } else {
            bytes += "\r\n";
        }
        afterCarriageReturn = bytes.back() == '\r';
    }
    return bytes;
}

// Lines "line 1", "line 2", ... each ended by CR LF.
inline std::string NumberedDocument(int count) {
    std::string bytes;
    for (int line = 1; line <= count; ++line) bytes += "line " + std::to_string(line) + "\r\n";
    return bytes;
}

}  // namespace testing_support
