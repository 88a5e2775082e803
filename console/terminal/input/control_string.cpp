// Control strings: their ends, found as their bytes come.
#include "console/terminal/input/control_string.h"

namespace console {
namespace {

// Consumes a terminal string's bytes over as many calls as they take to come. Begin resets the
// state, Take walks the bytes through TakeByte, and an end found among them goes to End, which
// decides whether the body survives. The state lives in the members between calls, so a piece may
// break off inside a character.
constexpr unsigned char kEsc = 0x1b;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1a;
constexpr unsigned char kStringTerminator = 0x9c;

}  // namespace

void ControlString::Begin(bool osc, bool keep, bool utf8) {
    active_ = true;
    osc_ = osc;
    keep_ = keep;
    utf8_ = utf8;
    terminated_ = false;
    utf8Left_ = 0;
    kept_.clear();
}

void ControlString::GiveUp() {
    active_ = false;
    terminated_ = false;
    kept_.clear();
}

void ControlString::End(bool terminated) {
    active_ = false;
    terminated_ = terminated;
    // Only a body closed by ST stays readable, until the next Begin or GiveUp clears it.
    if (!terminated || !keep_) kept_.clear();
}

std::size_t ControlString::Take(std::string_view bytes) {
    std::size_t taken = 0;
    while (active_ && taken < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[taken]);
        if (c == kEsc) {
            if (taken + 1 == bytes.size()) break;  // ST or not: the next byte tells
            if (bytes[taken + 1] == '\\') {
                taken += 2;
                End(true);
            } else {
                End(false);  // the ESC begins something new
            }
            break;
        }
        ++taken;
        if (!TakeByte(c)) break;
    }
    return taken;
}

// False once the byte has ended the string.
bool ControlString::TakeByte(unsigned char c) {
    if (c == kCan || c == kSub) {
        End(false);
        return false;
    }
    if (c == kBel && osc_) {
        End(false);
        return false;
    }
    // In UTF-8, E2 9C 93 is one character: E2 sets utf8Left_ to 2, so the 9C counts as body. With
    // no lead byte before it, 9C ends the string.
    bool continuation = (c & 0xC0) == 0x80 && utf8Left_ > 0;
    if (c == kStringTerminator && !(utf8_ && continuation)) {
        End(true);
        return false;
    }
    if (utf8_) {
        if (continuation) {
            --utf8Left_;
        } else {
            utf8Left_ = c >= 0xF0 && c <= 0xF4  ? 3
                        : c >= 0xE0 && c < 0xF0 ? 2
                        : c >= 0xC2 && c < 0xE0 ? 1
                                                : 0;
        }
    }
    if (keep_) {
        // The 257th byte discards the whole body, yet the string stays active and is swallowed to
        // its end.
        if (kept_.size() < kLongestKept) {
            kept_.push_back(static_cast<char>(c));
        } else {
            keep_ = false;  // too long to be an answer to anything asked
            kept_.clear();
        }
    }
    return true;
}

}  // namespace console
