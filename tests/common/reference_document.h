// An independent reading of a document's bytes, for the unit tests, the fuzz targets and the
// end-to-end tests to hold the program against. It works on the whole byte string at once
// (find the line end, cut the text) instead of reading blocks from a file.
//
// A line ends at CR LF, at a CR that no LF follows, or at an LF; the next line starts at the
// byte after its end. Two line ends in a row (CR CR LF, LF LF, CR CR) hold one empty line.
//
// The viewer reads a line in blocks of 82 bytes from its start, and each block loses one
// Ctrl-Z at its end. A line that starts at or past the end of the file is empty and starts at
// the end. The print job reads the file as a sequential text file, where Ctrl-Z ends the text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

constexpr std::size_t kReadBlockLength = 82;
constexpr std::size_t kLongestString = 32767;
constexpr char kCtrlZ = 26;

// Where the line that starts at `from` ends: the index of its first line-end byte, or the
// size of the bytes when no line end follows.
inline std::size_t LineEndAt(std::string_view bytes, std::size_t from) {
    return std::min(bytes.find_first_of("\r\n", from), bytes.size());
}

// The bytes the line end at `at` takes: 2 for CR LF, 1 for a lone CR or an LF, 0 at the end.
inline std::size_t LineEndLength(std::string_view bytes, std::size_t at) {
    if (at >= bytes.size()) return 0;
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') return 2;
    return 1;
}

struct ReferenceLine {
    std::int64_t Start = 1;  // counted from 1
    std::string Text;        // as the viewer reads it: blocks joined, their Ctrl-Z dropped
    bool EndsAtEof = false;  // no line end follows it
    std::size_t Bytes = 0;   // bytes from its start to its line end (or the end of the file)
};

// The text as the blocks of 82 bytes bring it: each block drops one Ctrl-Z at its end.
inline std::string JoinReadBlocks(std::string_view text) {
    std::string joined;
    for (std::size_t at = 0; at < text.size(); at += kReadBlockLength) {
        std::string_view block = text.substr(at, kReadBlockLength);
        if (block.back() == kCtrlZ) block.remove_suffix(1);
        joined.append(block);
    }
    return joined;
}

// Lines 1 to `count` as the viewer reads them.
inline std::vector<ReferenceLine> ReferenceLines(std::string_view bytes, std::size_t count) {
    std::vector<ReferenceLine> lines;
    std::size_t pos = 0;
    while (lines.size() < count) {
        ReferenceLine line;
        line.Start = static_cast<std::int64_t>(pos) + 1;
        if (pos >= bytes.size()) {
            line.EndsAtEof = true;
            lines.push_back(line);
            continue;
        }
        std::size_t end = LineEndAt(bytes, pos);
        line.EndsAtEof = end == bytes.size();
        line.Bytes = end - pos;
        line.Text = JoinReadBlocks(bytes.substr(pos, end - pos));
        lines.push_back(std::move(line));
        pos = end + LineEndLength(bytes, end);
    }
    return lines;
}

// How many lines start inside the file.
inline std::size_t ReferenceLineCount(std::string_view bytes) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < bytes.size(); ++count) {
        std::size_t end = LineEndAt(bytes, pos);
        pos = end + LineEndLength(bytes, end);
    }
    return count;
}

// The texts of the lines that start inside the file, at most `count` of them.
inline std::vector<std::string> ReferenceTexts(std::string_view bytes,
                                               std::size_t count = SIZE_MAX) {
    std::vector<std::string> texts;
    for (auto& line : ReferenceLines(bytes, std::min(count, ReferenceLineCount(bytes)))) {
        texts.push_back(std::move(line.Text));
    }
    return texts;
}

// The lines as a sequential text file gives them to the print job: Ctrl-Z ends the text, and
// bytes after the last line end make one more line.
inline std::vector<std::string> ReferencePrintLines(std::string_view bytes) {
    bytes = bytes.substr(0, std::min(bytes.find(kCtrlZ), bytes.size()));
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t end = LineEndAt(bytes, pos);
        lines.emplace_back(bytes.substr(pos, end - pos));
        pos = end + LineEndLength(bytes, end);
    }
    return lines;
}

// Tabs to the next stop every `width` columns, by counting output columns; a text with a tab
// is cut at its first NUL (the expansion's end mark).
inline std::string ReferenceExpand(std::string_view text, std::size_t width = 8) {
    if (text.find('\t') != std::string_view::npos) text = text.substr(0, text.find('\0'));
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

// Tabs at width 8, then, with the filter, bit 7 cleared and codes below 32 made blanks.
inline std::string ReferencePrepare(std::string_view text, bool filter) {
    std::string out = ReferenceExpand(text, 8);
    if (!filter) return out;
    for (char& c : out) {
        auto code = static_cast<unsigned char>(c) & 0x7F;
        c = code < 32 ? ' ' : static_cast<char>(code);
    }
    return out;
}

// The same text with other line ends: every CR LF of `crlf` becomes `lineEnd`.
inline std::string WithLineEnds(std::string_view crlf, std::string_view lineEnd) {
    std::string out;
    for (std::size_t pos = 0; pos < crlf.size();) {
        std::size_t end = std::min(crlf.find("\r\n", pos), crlf.size());
        out.append(crlf.substr(pos, end - pos));
        if (end == crlf.size()) break;
        out.append(lineEnd);
        pos = end + 2;
    }
    return out;
}

// The same text with CR LF, LF and CR ends in turn. After a lone CR comes CR LF, never an LF,
// so that an empty line between them is not lost to a CR LF made of two ends.
inline std::string WithMixedLineEnds(std::string_view crlf) {
    constexpr std::string_view kEnds[] = {"\r\n", "\n", "\r"};
    std::string out;
    std::size_t k = 0;
    for (std::size_t pos = 0; pos < crlf.size(); ++k) {
        std::size_t end = std::min(crlf.find("\r\n", pos), crlf.size());
        out.append(crlf.substr(pos, end - pos));
        if (end == crlf.size()) break;
        out.append(kEnds[k % 3]);
        pos = end + 2;
    }
    return out;
}

// The same text with each of the other line ends: LF alone, CR alone, and the three mixed.
struct LineEndForm {
    const char* Name;
    std::string Bytes;
};
inline std::vector<LineEndForm> OtherLineEnds(std::string_view crlf) {
    return {
        {"LF", WithLineEnds(crlf, "\n")},
        {"CR", WithLineEnds(crlf, "\r")},
        {"mixed", WithMixedLineEnds(crlf)},
    };
}

}  // namespace testing_support
