// A string the terminal sends (OSC, DCS, APC, PM, SOS), taken a piece at a time as its bytes
// come, up to its end: ST (ESC \ or the 8-bit 0x9C), BEL for an OSC, or CAN and SUB, which
// abort it. An ESC that is no ST ends it too and starts a sequence of its own, so a key sent
// after a string that lost its end is still a key. None of it is ever a key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

class ControlString {
 public:
    // A string of this kind begins (its introducer already taken). `keep` keeps its body
    // for the caller, as long as it is no longer than kLongestKept; `utf8` tells a 0x9C in the
    // middle of a UTF-8 character from an ST.
    void Begin(bool osc, bool keep, bool utf8);
    bool Active() const { return active_; }
    // Whether the string is still being kept (it began so and is not too long).
    bool Keeping() const { return keep_; }

    // Takes the string's bytes from the front of `bytes`, up to and with its end; an ESC as the
    // last byte is left untaken (whether ST follows is not known yet). Returns how many it took.
    std::size_t Take(std::string_view bytes);

    // The string is given up unfinished: nothing of it is kept.
    void GiveUp();

    // The body of a kept string that ended with ST, once it has ended (else empty).
    const std::string& Kept() const { return kept_; }
    bool EndedWithTerminator() const { return terminated_; }

    static constexpr std::size_t kLongestKept = 256;

 private:
    bool TakeByte(unsigned char c);
    void End(bool terminated);

    bool active_ = false;
    bool osc_ = false;
    bool keep_ = false;
    bool utf8_ = true;
    bool terminated_ = false;
    int utf8Left_ = 0;  // continuation bytes still to come of the character under way
    std::string kept_;
};

}  // namespace console
