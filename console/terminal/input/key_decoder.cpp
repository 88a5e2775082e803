// The key decoder: finds where each key's bytes end in what the terminal sent, and hands the
// complete sequences to the key table.
#include "console/terminal/input/key_decoder.h"

#include <algorithm>

#include "console/charset/cp437.h"
#include "console/console.h"
#include "console/terminal/input/terminal_key_table.h"

namespace console {
namespace {

constexpr char kEsc = '\x1b';
// Longer sequences than this are no key: they are skipped to their end and dropped.
constexpr std::size_t kLongestSequence = 32;
// The terminal's answers (ESC [ ? ...) run longer: xterm 379 lists its features in its device
// attributes, "ESC [ ? 64;1;2;6;9;15;16;17;18;21;22;28 c", 39 bytes.
constexpr std::size_t kLongestReply = 256;

// The 8-bit introducers of the strings (DCS, SOS, OSC, PM, APC), as their 7-bit second bytes.
char SevenBitIntroducer(unsigned char c) {
    switch (c) {
        case 0x90:
            return 'P';
        case 0x98:
            return 'X';
        case 0x9D:
            return ']';
        case 0x9E:
            return '^';
        case 0x9F:
            return '_';
        default:
            return '\0';
    }
}

bool IsStringIntroducer(char c) { return c == 'P' || c == ']' || c == '_' || c == '^' || c == 'X'; }

bool IsParameterByte(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediateByte(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// The DOS value of a byte below 128 that does not start a sequence.
std::string PlainKey(unsigned char c) {
    if (c == 0) return ExtendedKey(3);             // Ctrl+Space / Ctrl+2 on the PC
    if (c == 0x7F) return std::string(1, '\x08');  // Backspace sends DEL on most terminals
    return std::string(1, static_cast<char>(c));
}

}  // namespace

struct KeyDecoder::Step {
    enum class Kind { Key, Drop, NeedMore, Overlong, Reply, ControlString };
    Kind What = Kind::NeedMore;
    std::size_t Length = 0;
    std::string Key;  // for a String: its introducer's 7-bit second byte

    static Step MakeKey(std::size_t length, std::string key) {
        return {Kind::Key, length, std::move(key)};
    }
    static Step Drop(std::size_t length) { return {Kind::Drop, length, {}}; }
    static Step KeyOrDrop(std::size_t length, std::optional<std::string> key) {
        return key ? MakeKey(length, std::move(*key)) : Drop(length);
    }
    static Step More() { return {}; }
    static Step Reply(std::size_t length) { return {Kind::Reply, length, {}}; }
    static Step StartString(std::size_t length, char introducer) {
        return {Kind::ControlString, length, std::string(1, introducer)};
    }
};

KeyDecoder::KeyDecoder(InputEncoding encoding) : encoding_(encoding) {}

void KeyDecoder::AddSequence(std::string bytes, std::string key) {
    if (bytes.size() < 2 || bytes[0] != kEsc) return;
    sequences_.push_back({static_cast<std::uint32_t>(sequenceBytes_.size()),
                          static_cast<std::uint32_t>(bytes.size())});
    sequenceKeys_.push_back(std::move(key));
    sequenceBytes_ += bytes;
}

void KeyDecoder::Feed(std::string_view bytes, std::int64_t nowMs) {
    // A pause ends an overlong sequence or a string that never finished, so the next key is
    // not lost. (An ESC held back after the string's bytes goes with it.)
    if (discarding_ && nowMs - lastFeedMs_ >= escapeDelayMs_) discarding_ = false;
    if (string_.Active() && nowMs - lastFeedMs_ >= StringPauseMs()) {
        string_.GiveUp();
        buffer_.clear();
    }
    buffer_.append(bytes);
    lastFeedMs_ = nowMs;
    Parse(false);
}

std::optional<std::int64_t> KeyDecoder::Deadline() const {
    if (!keys_.empty()) return lastFeedMs_;
    if (buffer_.empty()) return std::nullopt;
    return lastFeedMs_ + HoldMs();
}

// A lone ESC waits longer while replies are awaited: a reply over a slow line may come in
// several pieces, further apart than the bytes of a key.
std::int64_t KeyDecoder::HoldMs() const {
    if (string_.Active()) return StringPauseMs();
    return expectingReplies_ ? kRepliesWaitMs : escapeDelayMs_;
}

std::int64_t KeyDecoder::StringPauseMs() const {
    return std::max(string_.Keeping() ? kReplyPauseMs : kStringPauseMs, escapeDelayMs_);
}

std::optional<std::string> KeyDecoder::Next(std::int64_t nowMs) {
    if (keys_.empty() && !buffer_.empty() && nowMs - lastFeedMs_ >= HoldMs()) Parse(true);
    if (keys_.empty()) return std::nullopt;
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

// Decodes what has come: complete keys are queued, replies set aside, strings taken; an
// unfinished sequence stays in the buffer until more comes or (timedOut) its time is up.
void KeyDecoder::Parse(bool timedOut) {
    while (!buffer_.empty()) {
        if (discarding_) {
            SkipOverlong();
            continue;
        }
        if (string_.Active()) {
            if (!TakeString(timedOut)) return;
            continue;
        }
        Step step = ParseFront(timedOut);
        if (step.What == Step::Kind::NeedMore) {
            if (!timedOut) return;
            step = ResolveTimedOut();
        }
        Apply(step);
    }
}

void KeyDecoder::Apply(const Step& step) {
    switch (step.What) {
        case Step::Kind::Key:
            keys_.push_back(step.Key);
            break;
        case Step::Kind::Overlong:
            discarding_ = true;
            break;
        case Step::Kind::Reply:
            replies_.push_back(buffer_.substr(0, step.Length));
            if (buffer_[step.Length - 1] == 'c') expectingReplies_ = false;  // the last one
            break;
        case Step::Kind::ControlString: {
            bool dcs = step.Key[0] == 'P';
            string_.Begin(step.Key[0] == ']', dcs && expectingReplies_,
                          encoding_ == InputEncoding::Utf8);
            break;
        }
        case Step::Kind::Drop:
        case Step::Kind::NeedMore:
            break;
    }
    buffer_.erase(0, step.Length);
}

// The string's bytes that have come; false while it waits for more. A device control string
// kept whole is a reply, given on in its 7-bit form.
bool KeyDecoder::TakeString(bool timedOut) {
    buffer_.erase(0, string_.Take(buffer_));
    if (!string_.Active()) {
        if (string_.EndedWithTerminator() && !string_.Kept().empty()) {
            replies_.push_back("\x1bP" + string_.Kept() + "\x1b\\");
        }
        return true;
    }
    if (buffer_.empty() || !timedOut) return false;
    // An ESC whose next byte never came: the string is given up, and the ESC with it.
    string_.GiveUp();
    buffer_.erase(0, 1);
    return true;
}

// Drops the rest of an overlong sequence: its parameter bytes and its final byte. Any other
// byte ends it without being taken.
void KeyDecoder::SkipOverlong() {
    std::size_t taken = 0;
    while (taken < buffer_.size()) {
        auto c = static_cast<unsigned char>(buffer_[taken]);
        if (IsFinalByte(c)) {
            ++taken;
            discarding_ = false;
            break;
        }
        if (!IsParameterByte(c) && !IsIntermediateByte(c)) {
            discarding_ = false;
            break;
        }
        ++taken;
    }
    buffer_.erase(0, taken);
}

KeyDecoder::Step KeyDecoder::ParseFront(bool timedOut) const {
    auto c = static_cast<unsigned char>(buffer_[0]);
    if (c == kEsc) return ParseTerminalSequence(buffer_, timedOut);
    if (c < 0x80) return Step::MakeKey(1, PlainKey(c));
    if (encoding_ == InputEncoding::Latin1) {
        if (char introducer = SevenBitIntroducer(c)) return Step::StartString(1, introducer);
    }
    return ParseHighByte();
}

// The terminal's own sequences first (longest complete match); while the bytes could still
// become one of them, wait, unless the time is up.
KeyDecoder::Step KeyDecoder::ParseTerminalSequence(std::string_view buffered, bool timedOut) const {
    const Sequence* match = nullptr;
    bool couldGrow = false;
    for (const Sequence& sequence : sequences_) {
        const std::string_view bytes = BytesOf(sequence);
        if (buffered.starts_with(bytes)) {
            if (!match || bytes.size() > match->Length) match = &sequence;
        } else if (bytes.starts_with(buffered)) {
            couldGrow = true;
        }
    }
    if (match) {
        return Step::MakeKey(match->Length,
                             sequenceKeys_[static_cast<std::size_t>(match - sequences_.data())]);
    }
    if (couldGrow && !timedOut) return Step::More();
    return ParseEscape(buffered, timedOut);
}

KeyDecoder::Step KeyDecoder::ParseEscape(std::string_view bytes, bool timedOut) const {
    if (bytes.size() < 2) return Step::More();
    char second = bytes[1];
    if (second == '[') return ParseControlSequence(bytes);
    if (second == 'O') return ParseSingleShift(bytes);
    if (IsStringIntroducer(second)) return Step::StartString(2, second);
    if (second == kEsc) return ParseEscapeBeforeKey(bytes, timedOut);
    auto c = static_cast<unsigned char>(second);
    if (c > 0x20 && c < 0x7F) return Step::KeyOrDrop(2, AltKey(second));
    return Step::Drop(2);
}

// ESC, then ESC: terminals that send Alt as an ESC before the key (xterm with metaSendsEscape,
// rxvt-unicode) send Alt+Up as ESC ESC [ A. A cursor, editing or function key after the first
// ESC is that key with Alt, as the PC gives it; anything else leaves the first ESC an Escape.
KeyDecoder::Step KeyDecoder::ParseEscapeBeforeKey(std::string_view bytes, bool timedOut) const {
    const Step escape = Step::MakeKey(1, std::string(1, kEsc));
    std::string_view rest = bytes.substr(1);
    if (rest.size() < 2 || (rest[1] != '[' && rest[1] != 'O')) return escape;
    Step key = ParseTerminalSequence(rest, timedOut);
    if (key.What == Step::Kind::NeedMore) return timedOut ? escape : key;
    if (key.What != Step::Kind::Key) return escape;
    std::optional<std::string> withAlt = WithAlt(key.Key);
    return withAlt ? Step::MakeKey(key.Length + 1, std::move(*withAlt)) : escape;
}

// ESC [ parameters intermediates final; also the Linux console's ESC [ [ A and the X10 mouse
// report ESC [ M with three raw bytes after it.
KeyDecoder::Step KeyDecoder::ParseControlSequence(std::string_view bytes) const {
    if (bytes.size() < 3) return Step::More();
    if (bytes[2] == '[') {
        if (bytes.size() < 4) return Step::More();
        return Step::KeyOrDrop(4, LinuxFunctionKey(bytes[3]));
    }
    if (bytes[2] == 'M') return bytes.size() < 6 ? Step::More() : Step::Drop(6);
    std::size_t at = 2;
    while (at < bytes.size() && IsParameterByte(static_cast<unsigned char>(bytes[at]))) ++at;
    std::size_t parametersEnd = at;
    // rxvt ends its Shift forms of the editing keys with $ (ESC [ 2 $), which is otherwise an
    // intermediate byte; after a single number it is taken as the final byte.
    std::string_view parameters = bytes.substr(2, parametersEnd - 2);
    bool rxvtShift = at < bytes.size() && bytes[at] == '$' && !parameters.empty() &&
                     parameters.find_first_not_of("0123456789") == std::string_view::npos;
    if (rxvtShift) return Step::KeyOrDrop(at + 1, ControlSequenceKey(parameters, {}, '$'));
    while (at < bytes.size() && IsIntermediateByte(static_cast<unsigned char>(bytes[at]))) ++at;
    if (at > (parameters.starts_with('?') ? kLongestReply : kLongestSequence)) {
        return {Step::Kind::Overlong, at, {}};
    }
    if (at == bytes.size()) return Step::More();
    auto final = static_cast<unsigned char>(bytes[at]);
    // A byte that cannot be part of the sequence ends it malformed; that byte starts anew.
    if (!IsFinalByte(final)) return Step::Drop(at);
    // The terminal's answers: device attributes (ESC [ ? ... c) and a mode's state
    // (ESC [ ? ... $ y).
    std::string_view intermediates = bytes.substr(parametersEnd, at - parametersEnd);
    if (parameters.starts_with('?') &&
        ((final == 'c' && intermediates.empty()) || (final == 'y' && intermediates == "$"))) {
        return Step::Reply(at + 1);
    }
    return Step::KeyOrDrop(
        at + 1, ControlSequenceKey(parameters, bytes.substr(parametersEnd, at - parametersEnd),
                                   static_cast<char>(final)));
}

// ESC O final, or ESC O digit final.
KeyDecoder::Step KeyDecoder::ParseSingleShift(std::string_view bytes) const {
    if (bytes.size() < 3) return Step::More();
    std::size_t finalAt = (bytes[2] >= '0' && bytes[2] <= '9') ? 3 : 2;
    if (bytes.size() <= finalAt) return Step::More();
    auto final = static_cast<unsigned char>(bytes[finalAt]);
    if (!IsFinalByte(final)) return Step::Drop(finalAt);
    return Step::KeyOrDrop(finalAt + 1,
                           SingleShiftKey(bytes.substr(2, finalAt - 2), static_cast<char>(final)));
}

// A character from 128 on: UTF-8 (checked strictly) or Latin-1.
KeyDecoder::Step KeyDecoder::ParseHighByte() const {
    auto lead = static_cast<unsigned char>(buffer_[0]);
    if (encoding_ == InputEncoding::Latin1) {
        auto byte = lead < 0xA0 ? std::nullopt : UnicodeToCp437(lead);  // C1 controls: none
        if (!byte) return Step::Drop(1);
        return Step::MakeKey(1, std::string(1, static_cast<char>(*byte)));
    }
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4) return Step::Drop(1);
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= buffer_.size()) return Step::More();
        auto c = static_cast<unsigned char>(buffer_[i]);
        if ((c & 0xC0) != 0x80) return Step::Drop(i);
        codePoint = (codePoint << 6) | (c & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    bool valid = codePoint >= kSmallest[length] && codePoint <= 0x10FFFF &&
                 (codePoint < 0xD800 || codePoint > 0xDFFF);
    if (!valid) return Step::Drop(length);
    auto byte = UnicodeToCp437(codePoint);
    // Glyphs of the control slots (such as U+263A for byte 1) are typed characters, never
    // control keys, so they are dropped rather than turned into Ctrl+A.
    if (!byte || *byte < 0x80) return Step::Drop(length);
    return Step::MakeKey(length, std::string(1, static_cast<char>(*byte)));
}

// Bytes left unfinished when the time is up: a lone ESC is Escape, ESC O is Alt+O (the
// letter O, not yet a sequence); anything else unfinished is dropped.
KeyDecoder::Step KeyDecoder::ResolveTimedOut() const {
    if (buffer_.size() == 1 && buffer_[0] == kEsc) return Step::MakeKey(1, std::string(1, kEsc));
    if (buffer_ == "\x1bO") return Step::KeyOrDrop(2, AltKey('O'));
    return Step::Drop(buffer_.size());
}

}  // namespace console
