// The key decoder: finds where each key's bytes end in what the terminal sent, and hands the
// complete sequences to the key table.
#include "console/terminal/input/key_decoder.h"

#include "console/charset/cp437.h"
#include "console/console.h"
#include "console/terminal/input/terminal_key_table.h"

namespace console {
namespace {

constexpr char kEsc = '\x1b';
// Longer sequences than this are no key: they are skipped to their end and dropped.
constexpr std::size_t kLongestSequence = 32;
// A reply in a device control string longer than this is none the console asked for.
constexpr std::size_t kLongestControlString = 256;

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
    enum class Kind { Key, Drop, NeedMore, Overlong, Reply };
    Kind What = Kind::NeedMore;
    std::size_t Length = 0;
    std::string Key;

    static Step MakeKey(std::size_t length, std::string key) {
        return {Kind::Key, length, std::move(key)};
    }
    static Step Drop(std::size_t length) { return {Kind::Drop, length, {}}; }
    static Step KeyOrDrop(std::size_t length, std::optional<std::string> key) {
        return key ? MakeKey(length, std::move(*key)) : Drop(length);
    }
    static Step More() { return {}; }
    static Step Reply(std::size_t length) { return {Kind::Reply, length, {}}; }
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
    // A pause ends an overlong sequence that never finished, so the next key is not lost.
    if (discarding_ && nowMs - lastFeedMs_ >= kEscapeTimeoutMs) discarding_ = false;
    buffer_.append(bytes);
    lastFeedMs_ = nowMs;
}

std::optional<std::int64_t> KeyDecoder::Deadline() const {
    if (buffer_.empty()) return std::nullopt;
    return lastFeedMs_ + HoldMs();
}

// A reply comes in one piece from a terminal nearby, but over a slow line it may come in
// several, further apart than the bytes of a key.
std::int64_t KeyDecoder::HoldMs() const {
    return expectingReplies_ && buffer_.starts_with("\x1bP") ? kReplyTimeoutMs : kEscapeTimeoutMs;
}

std::optional<std::string> KeyDecoder::Next(std::int64_t nowMs) {
    bool timedOut = nowMs - lastFeedMs_ >= HoldMs();
    while (true) {
        if (discarding_) SkipOverlong();
        if (buffer_.empty()) return std::nullopt;
        Step step = ParseFront(timedOut);
        if (step.What == Step::Kind::NeedMore) {
            if (!timedOut) return std::nullopt;
            step = ResolveTimedOut();
        }
        if (step.What == Step::Kind::Overlong) discarding_ = true;
        if (step.What == Step::Kind::Reply) replies_.push_back(buffer_.substr(0, step.Length));
        buffer_.erase(0, step.Length);
        if (step.What == Step::Kind::Key) return step.Key;
    }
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
    if (c == kEsc) return ParseTerminalSequence(timedOut);
    if (c < 0x80) return Step::MakeKey(1, PlainKey(c));
    return ParseHighByte();
}

// The terminal's own sequences first (longest complete match); while the bytes could still
// become one of them, wait, unless the time is up.
KeyDecoder::Step KeyDecoder::ParseTerminalSequence(bool timedOut) const {
    const Sequence* match = nullptr;
    bool couldGrow = false;
    const std::string_view buffered(buffer_);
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
    return ParseEscape();
}

KeyDecoder::Step KeyDecoder::ParseEscape() const {
    if (buffer_.size() < 2) return Step::More();
    char second = buffer_[1];
    if (second == '[') return ParseControlSequence();
    if (second == 'O') return ParseSingleShift();
    if (second == 'P' && expectingReplies_) return ParseControlString();
    if (second == kEsc) return Step::MakeKey(1, std::string(1, kEsc));
    auto c = static_cast<unsigned char>(second);
    if (c > 0x20 && c < 0x7F) return Step::KeyOrDrop(2, AltKey(second));
    return Step::Drop(2);
}

// ESC [ parameters intermediates final; also the Linux console's ESC [ [ A and the X10 mouse
// report ESC [ M with three raw bytes after it.
KeyDecoder::Step KeyDecoder::ParseControlSequence() const {
    std::string_view bytes(buffer_);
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
    if (at > kLongestSequence) return {Step::Kind::Overlong, at, {}};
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
KeyDecoder::Step KeyDecoder::ParseSingleShift() const {
    std::string_view bytes(buffer_);
    if (bytes.size() < 3) return Step::More();
    std::size_t finalAt = (bytes[2] >= '0' && bytes[2] <= '9') ? 3 : 2;
    if (bytes.size() <= finalAt) return Step::More();
    auto final = static_cast<unsigned char>(bytes[finalAt]);
    if (!IsFinalByte(final)) return Step::Drop(finalAt);
    return Step::KeyOrDrop(finalAt + 1,
                           SingleShiftKey(bytes.substr(2, finalAt - 2), static_cast<char>(final)));
}

// ESC P ... ESC \: a device control string, the form of the terminal's answer to a request
// for its settings. Dropped whole when it runs too long to be one.
KeyDecoder::Step KeyDecoder::ParseControlString() const {
    std::size_t end = buffer_.find("\x1b\\", 2);
    if (end != std::string::npos) {
        return end + 2 > kLongestControlString ? Step::Drop(end + 2) : Step::Reply(end + 2);
    }
    if (buffer_.size() > kLongestControlString) return Step::Drop(buffer_.size());
    return Step::More();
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
