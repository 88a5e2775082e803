// Turns the bytes a terminal sends into DOS key values: "" for none, one character for an
// ordinary key, NUL plus the PC scan code for an extended key. Pure: the caller feeds bytes
// with the time they arrived and asks for keys with the time now, so tests need no clock.
//
// Decoding rules (the terminals' own forms are in the tables of terminal_key_table.cpp):
// - A lone ESC is Escape once nothing has followed it for the escape delay (kEscapeTimeoutMs
//   unless set otherwise). While the terminal's replies are awaited, a lone ESC waits for the
//   rest of them (up to kRepliesWaitMs): over a slow link a reply may come split after its ESC.
// - ESC and a letter is Alt with that letter (either case); ESC and a digit, '-' or '=' is Alt
//   with that key. ESC and another key is an Alt combination the PC has no code for: dropped.
// - ESC ESC is Escape, and the second ESC is decoded anew: two presses of Escape that reach
//   the program together (it was busy) stay two Escapes.
// - Shift with a cursor or editing key is the plain key, as on the PC. Ctrl with Left, Right,
//   Home, End, PgUp and PgDn and Alt with any of the cursor and editing keys have the PC's own
//   codes; other Ctrl forms are dropped. F1 to F12 with Shift, Ctrl or Alt give the PC's codes
//   for them.
// - Anything else that is a complete escape sequence (unknown keys, mouse reports, focus
//   events, paste markers, cursor position reports) is dropped whole, as is a malformed or
//   overlong one and an unfinished one that times out.
// - Strings the terminal sends (OSC ESC ], DCS ESC P, APC ESC _, PM ESC ^, SOS ESC X, and in
//   Latin-1 their 8-bit introducers) are never keys: each is taken whole, whatever ends it
//   (see ControlString), and dropped. One whose end does not come is given up once its bytes
//   pause for kStringPauseMs; what comes after the pause is keys again.
// - The terminal's replies to the console's questions are no keys: a device control string
//   while replies are expected, and the answers to the device attributes and mode requests
//   (ESC [ ? ... c, ESC [ ? ... $ y) whenever they come, are set aside whole for TakeReplies.
//   The device attributes come last: their answer ends the wait for replies.
// - Bytes from 128 on are a UTF-8 character (or Latin-1 in other locales) and become its
//   code page 437 byte, or are dropped when it has none.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/terminal/input/control_string.h"

namespace console {

// How long a terminal takes at most between the bytes of one key's sequence, by default.
constexpr std::int64_t kEscapeTimeoutMs = 30;
// How long the terminal's replies are waited for at most (a slow link takes 300 ms or more).
constexpr std::int64_t kRepliesWaitMs = 2000;
// A pause in a string the terminal sends that gives the string up; a string that may be a reply
// to a question gets longer, as a reply over a slow line may come in pieces.
constexpr std::int64_t kStringPauseMs = 100;
constexpr std::int64_t kReplyPauseMs = 500;

enum class InputEncoding { Utf8, Latin1 };

class KeyDecoder {
 public:
    explicit KeyDecoder(InputEncoding encoding = InputEncoding::Utf8);

    // A sequence that the terminal's description gives for a key (it starts with ESC). It is
    // matched before the built-in forms, so a terminal whose keys differ is still understood.
    void AddSequence(std::string bytes, std::string key);

    // The longest wait between the bytes of one key (ESCDELAY); a lone ESC is Escape after it.
    void SetEscapeDelay(std::int64_t delayMs) { escapeDelayMs_ = delayMs; }

    void Feed(std::string_view bytes, std::int64_t nowMs);

    // The next complete key, or nothing when no key is complete yet.
    std::optional<std::string> Next(std::int64_t nowMs);

    // When bytes held back after Next gave nothing (a lone ESC, a sequence not finished) are
    // to be decided by a further call of Next; nothing when no byte is held back.
    std::optional<std::int64_t> Deadline() const;

    // Whether any byte is held back or a key is ready.
    bool Pending() const { return !buffer_.empty() || !keys_.empty(); }

    // Whether the terminal is to answer questions, so that a device control string is one of
    // its replies. The answer to the device attributes ends the wait by itself.
    void ExpectReplies(bool expected) { expectingReplies_ = expected; }
    bool ExpectingReplies() const { return expectingReplies_; }
    // The replies set aside since the last call, whole, in the order they came.
    std::vector<std::string> TakeReplies() { return std::exchange(replies_, {}); }

 private:
    struct Step;
    void Parse(bool timedOut);
    bool TakeString(bool timedOut);
    void Apply(const Step& step);
    Step ParseFront(bool timedOut) const;
    Step ParseTerminalSequence(std::string_view bytes, bool timedOut) const;
    Step ParseEscape(std::string_view bytes, bool timedOut) const;
    Step ParseEscapeBeforeKey(std::string_view bytes, bool timedOut) const;
    Step ParseControlSequence(std::string_view bytes) const;
    Step ParseSingleShift(std::string_view bytes) const;
    Step ParseHighByte() const;
    Step ResolveTimedOut() const;
    void SkipOverlong();
    std::int64_t HoldMs() const;
    std::int64_t StringPauseMs() const;

    // The terminal's sequences lie one after another in sequenceBytes_, and their keys apart
    // from them in sequenceKeys_, so that looking a key up reads a few bytes in one place.
    struct Sequence {
        std::uint32_t Start;
        std::uint32_t Length;
    };
    std::string_view BytesOf(const Sequence& sequence) const {
        return std::string_view(sequenceBytes_).substr(sequence.Start, sequence.Length);
    }

    InputEncoding encoding_;
    std::string sequenceBytes_;
    std::vector<Sequence> sequences_;
    std::vector<std::string> sequenceKeys_;
    std::string buffer_;            // bytes of a key or reply not complete yet
    std::deque<std::string> keys_;  // keys complete, not yet taken
    ControlString string_;
    std::int64_t escapeDelayMs_ = kEscapeTimeoutMs;
    std::int64_t lastFeedMs_ = 0;
    bool discarding_ = false;  // inside an overlong sequence: drop up to its final byte
    bool expectingReplies_ = false;
    std::vector<std::string> replies_;
};

}  // namespace console
