#include "fuzz/reference_reader.h"

#include <algorithm>
#include <utility>

namespace fuzz {
namespace {

constexpr char kCtrlZ = 26;

// The text as the blocks of 82 bytes bring it: each block drops one Ctrl-Z at its end.
std::string JoinBlocks(std::string_view text) {
    std::string joined;
    for (std::size_t at = 0; at < text.size(); at += kBlockLength) {
        std::string_view block = text.substr(at, kBlockLength);
        if (block.back() == kCtrlZ) block.remove_suffix(1);
        joined.append(block);
    }
    return joined;
}

}  // namespace

ReferenceDocument::ReferenceDocument(std::string bytes, int lines) : bytes_(std::move(bytes)) {
    std::size_t pos = 0;
    for (int k = 1; k <= lines; ++k) {
        ReferenceLine line;
        line.Start = static_cast<std::int64_t>(pos) + 1;
        if (pos >= bytes_.size()) {
            line.EndsAtEof = true;
            lines_.push_back(line);
            pos += 2;
            continue;
        }
        ++lineCount_;
        std::size_t cr = bytes_.find('\r', pos);
        line.EndsAtEof = cr == std::string::npos;
        std::size_t end = line.EndsAtEof ? bytes_.size() : cr;
        line.Bytes = end - pos;
        line.Text = JoinBlocks(std::string_view(bytes_).substr(pos, end - pos));
        lines_.push_back(std::move(line));
        pos = end + 2;
    }
}

const ReferenceLine& ReferenceDocument::Line(int number) const {
    return lines_.at(static_cast<std::size_t>(number - 1));
}

bool ReferenceDocument::HasOverlongLine(int lastLine) const {
    for (int k = 1; k <= lastLine && k <= static_cast<int>(lines_.size()); ++k) {
        const std::string& text = Line(k).Text;
        std::size_t tabs = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\t'));
        if (text.size() > kLongestString) return true;
        if (tabs > 0 && 7 * tabs + text.size() + 1 > kLongestString) return true;
    }
    return false;
}

std::string ReferenceExpand(std::string_view text, std::size_t width) {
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

std::string ReferencePrepare(std::string_view text, bool filter) {
    std::string out = ReferenceExpand(text, 8);
    if (!filter) return out;
    for (char& c : out) {
        auto code = static_cast<unsigned char>(c) & 0x7F;
        c = code < 32 ? ' ' : static_cast<char>(code);
    }
    return out;
}

}  // namespace fuzz
