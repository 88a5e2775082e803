// An independent reading of a document for the viewer's tests: where each line starts and
// what it holds, by the plain rule that a line ends at a carriage return and the one byte
// after it, and tab expansion by counting columns. Also deterministic fixture documents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct ReferenceLine {
    std::int32_t Start;  // counted from 1
    std::string Text;    // without the line end and without a Ctrl-Z just before it
};

// Lines 1 to count; a line past the end of the file is empty and takes its 2 line-end bytes.
inline std::vector<ReferenceLine> ReferenceLines(std::string_view bytes, std::size_t count) {
    std::vector<ReferenceLine> lines;
    std::size_t pos = 0;
    while (lines.size() < count) {
        if (pos >= bytes.size()) {
            lines.push_back({static_cast<std::int32_t>(pos + 1), ""});
            pos += 2;
            continue;
        }
        std::size_t cr = bytes.find('\r', pos);
        std::size_t end = cr == std::string_view::npos ? bytes.size() : cr;
        std::string text(bytes.substr(pos, end - pos));
        if (!text.empty() && text.back() == '\x1A') text.pop_back();
        lines.push_back({static_cast<std::int32_t>(pos + 1), text});
        pos = end + 2;
    }
    return lines;
}

// Tabs to the next stop every `width` columns, by counting output columns.
inline std::string ReferenceExpand(std::string_view text, std::size_t width = 8) {
    std::string out;
    for (char c : text) {
        if (c == '\t') {
            out.append(width - out.size() % width, ' ');
        } else {
            out += c;
        }
    }
    return out;
}

// `count` lines of 0 to 250 characters (letters, blanks, tabs, now and then a line feed
// alone), each ended by CR LF or, now and then, by a carriage return and another byte.
inline std::string GeneratedDocument(int count, unsigned seed = 7) {
    std::mt19937 random(seed);
    const std::string alphabet = "abcdefXYZ  \t";
    std::string bytes;
    for (int line = 1; line <= count; ++line) {
        std::size_t length = random() % 251;
        for (std::size_t i = 0; i < length; ++i) {
            bytes += random() % 97 == 0 ? '\n' : alphabet[random() % alphabet.size()];
        }
        bytes += random() % 13 == 0 ? "\rQ" : "\r\n";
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
