#include "console/devices/lp_messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace console {
namespace {

// More than any message of lp's; a flood is cut to its end.
constexpr std::size_t kKeptBytes = 4096;

void AppendHex(std::string& out, std::uint8_t byte) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    out += hex;
}

// The length of the UTF-8 sequence at the start of `text`, or 0 where it is broken or encodes
// a C1 control (which a terminal may act on).
std::size_t Utf8Length(std::string_view text) {
    auto lead = static_cast<std::uint8_t>(text[0]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead > 0xF4 || length == 0 || text.size() < length) return 0;
    char32_t code = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code >= 0x80 && code <= 0x9F) return 0;
    return length;
}

}  // namespace

LpMessages::~LpMessages() { Close(); }

bool LpMessages::Open() {
    Close();
    text_.clear();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    ownEnd_ = fds[0];
    childEnd_ = fds[1];
    return true;
}

void LpMessages::CloseChildEnd() noexcept {
    if (childEnd_ >= 0) ::close(childEnd_);
    childEnd_ = -1;
}

void LpMessages::Drain() noexcept {
    if (ownEnd_ < 0) return;
    char buffer[1024];
    for (;;) {
        ssize_t n = ::read(ownEnd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text_.append(buffer, static_cast<std::size_t>(n));
        if (text_.size() > 2 * kKeptBytes) text_.erase(0, text_.size() - kKeptBytes);
    }
}

void LpMessages::Close() noexcept {
    Drain();
    CloseChildEnd();
    if (ownEnd_ >= 0) ::close(ownEnd_);
    ownEnd_ = -1;
}

std::string LpMessages::Tail(std::string_view text, int lines) {
    std::vector<std::string_view> found;
    while (!text.empty() && static_cast<int>(found.size()) < lines) {
        std::size_t end = text.find_last_not_of("\r\n");
        if (end == std::string_view::npos) break;
        text = text.substr(0, end + 1);
        std::size_t start = text.find_last_of('\n');
        start = start == std::string_view::npos ? 0 : start + 1;
        found.insert(found.begin(), text.substr(start));
        text = text.substr(0, start);
    }
    std::string joined;
    for (std::string_view line : found) {
        if (!joined.empty()) joined += ' ';
        joined += line;
    }
    return joined;
}

std::string LpMessages::Quoted(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        auto byte = static_cast<std::uint8_t>(text[0]);
        std::size_t length = byte >= 0x80 ? Utf8Length(text) : 1;
        if (byte < 0x20 || byte == 0x7F || length == 0) {
            AppendHex(out, byte);
            length = 1;
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace console
