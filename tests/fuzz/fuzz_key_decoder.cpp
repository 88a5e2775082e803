// The terminal key decoder over arbitrary input. The input is cut into segments:
//  - clean segments: a whole key sequence that terminals send (or one that is dropped whole:
//    mouse reports, focus events, replies, keys the PC has no code for, an overlong sequence),
//    printable text, a control byte, a character from 128 on in the terminal's encoding;
//  - timed segments: bytes followed by a pause (Escape alone, ESC O, an unfinished sequence);
//  - garbage: any bytes at all, followed by a pause.
// Clean segments are fed back to back, split anywhere into pieces that arrive less than the
// escape timeout apart. A byte is "inside a sequence" when it belongs to a sequence segment;
// the decoder must then deliver exactly the segments' own keys, in order: no byte of a sequence
// ever comes out as a character, and no key is lost or split. After garbage and its pause the
// decoder holds nothing back, so it can never swallow the next key or wait for ever; whatever
// garbage gives is still a well-formed key. Reads stay in bounds (AddressSanitizer).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/terminal/input/key_decoder.h"
#include "fuzz/fuzz_check.h"
#include "tests/e2e/cp437_reference.h"

namespace {

using console::ExtendedKey;
namespace scan = console::scan;

struct KnownSequence {
    std::string Bytes;
    std::string Key;  // empty: the sequence is dropped whole
};

std::vector<KnownSequence> MakeKnownSequences() {
    std::vector<KnownSequence> k = {
        // Cursor keys, normal and application mode, and with Shift (the plain key on the PC).
        {"\x1b[A", ExtendedKey(scan::kUp)},
        {"\x1b[B", ExtendedKey(scan::kDown)},
        {"\x1b[C", ExtendedKey(scan::kRight)},
        {"\x1b[D", ExtendedKey(scan::kLeft)},
        {"\x1b[H", ExtendedKey(scan::kHome)},
        {"\x1b[F", ExtendedKey(scan::kEnd)},
        {"\x1bOA", ExtendedKey(scan::kUp)},
        {"\x1bOB", ExtendedKey(scan::kDown)},
        {"\x1bOH", ExtendedKey(scan::kHome)},
        {"\x1bOF", ExtendedKey(scan::kEnd)},
        {"\x1b[1;2A", ExtendedKey(scan::kUp)},
        {"\x1b[a", ExtendedKey(scan::kUp)},
        // The VT220 editing keys, rxvt's Home and End.
        {"\x1b[1~", ExtendedKey(scan::kHome)},
        {"\x1b[2~", ExtendedKey(scan::kInsert)},
        {"\x1b[3~", ExtendedKey(scan::kDelete)},
        {"\x1b[4~", ExtendedKey(scan::kEnd)},
        {"\x1b[5~", ExtendedKey(scan::kPgUp)},
        {"\x1b[6~", ExtendedKey(scan::kPgDn)},
        {"\x1b[7~", ExtendedKey(scan::kHome)},
        {"\x1b[8~", ExtendedKey(scan::kEnd)},
        {"\x1b[2$", ExtendedKey(scan::kInsert)},
        // Ctrl with the cursor keys.
        {"\x1b[1;5D", ExtendedKey(scan::kCtrlLeft)},
        {"\x1b[1;5C", ExtendedKey(scan::kCtrlRight)},
        {"\x1b[1;5H", ExtendedKey(scan::kCtrlHome)},
        {"\x1b[1;5F", ExtendedKey(scan::kCtrlEnd)},
        {"\x1b[5;5~", ExtendedKey(scan::kCtrlPgUp)},
        {"\x1b[6;5~", ExtendedKey(scan::kCtrlPgDn)},
        {"\x1b[5^", ExtendedKey(scan::kCtrlPgUp)},
        {"\x1bOd", ExtendedKey(scan::kCtrlLeft)},
        // Function keys: F1 to F12, the Linux console's F1 to F5, with Shift, Ctrl and Alt.
        {"\x1bOP", ExtendedKey(59)},
        {"\x1bOQ", ExtendedKey(60)},
        {"\x1bOR", ExtendedKey(61)},
        {"\x1bOS", ExtendedKey(62)},
        {"\x1b[11~", ExtendedKey(59)},
        {"\x1b[13~", ExtendedKey(61)},
        {"\x1b[15~", ExtendedKey(63)},
        {"\x1b[17~", ExtendedKey(64)},
        {"\x1b[21~", ExtendedKey(68)},
        {"\x1b[23~", ExtendedKey(133)},
        {"\x1b[24~", ExtendedKey(134)},
        {"\x1b[[A", ExtendedKey(59)},
        {"\x1b[[C", ExtendedKey(61)},
        {"\x1b[[E", ExtendedKey(63)},
        {"\x1b[1;2P", ExtendedKey(84)},
        {"\x1b[1;5R", ExtendedKey(96)},
        {"\x1b[1;3S", ExtendedKey(107)},
        {"\x1b[15;2~", ExtendedKey(88)},
        {"\x1bO2P", ExtendedKey(84)},
        // Back tab, Alt with letters and digits, the keypad in application mode.
        {"\x1b[Z", ExtendedKey(scan::kShiftTab)},
        {"\x1b"
         "a",
         ExtendedKey(scan::kAltA)},
        {"\x1bQ", ExtendedKey(scan::kAltQ)},
        {"\x1bx", ExtendedKey(scan::kAltX)},
        {"\x1b"
         "1",
         ExtendedKey(120)},
        {"\x1b=", ExtendedKey(131)},
        {"\x1bOM", "\r"},
        {"\x1bOj", "*"},
        {"\x1bOp", "0"},
        // The terminal's own sequences (st's Delete and Insert), added to the decoder below.
        {"\x1b[P", ExtendedKey(scan::kDelete)},
        {"\x1b[4h", ExtendedKey(scan::kInsert)},
        {"\x1b[1;3A", ExtendedKey(152)},  // Alt+Up, the PC's own code
        // Dropped whole: strings the terminal sends, focus events, bracketed paste markers, a
        // cursor position report, mouse reports (SGR and X10), unknown keys, Alt with a
        // control character.
        {"\x1b]11;rgb:0000/0000/0000\x1b\\", ""},
        {"\x1b]0;title\a", ""},
        {"\x1bP>|P1\x1b\\", ""},
        {"\x1b_Gi=1\x1b\\", ""},
        {"\x1b]2;\x18", ""},
        {"\x1b[I", ""},
        {"\x1b[O", ""},
        {"\x1b[200~", ""},
        {"\x1b[201~", ""},
        {"\x1b[12;40R", ""},
        {"\x1b[<0;10;5M", ""},
        {"\x1b[<64;3;3m", ""},
        {"\x1b[M !!", ""},
        {"\x1b[99~", ""},
        {"\x1b[?1;2c", ""},
        {"\x1b\x01", ""},
        {"\x1b[" + std::string(40, '1') + "~", ""},
    };
    return k;
}

const std::vector<KnownSequence>& KnownSequences() {
    static const std::vector<KnownSequence> known = MakeKnownSequences();
    return known;
}

std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The code page 437 byte (128 to 255) whose glyph is the code point, if there is one.
std::optional<unsigned char> Cp437HighByte(char32_t c) {
    for (std::size_t b = 128; b < 256; ++b) {
        if (e2e::kCp437[b] == c) return static_cast<unsigned char>(b);
    }
    return std::nullopt;
}

// A key as the console hands it over: one character, or NUL and a scan code.
bool WellFormed(const std::string& key) {
    return key.size() == 1 || (key.size() == 2 && key[0] == '\0' && key[1] != '\0');
}

class DecoderRun {
 public:
    DecoderRun(FuzzedDataProvider& input, console::InputEncoding encoding)
        : input_(input), encoding_(encoding), decoder_(encoding) {
        decoder_.AddSequence("\x1b[P", ExtendedKey(scan::kDelete));
        decoder_.AddSequence("\x1b[4h", ExtendedKey(scan::kInsert));
    }

    void Run() {
        while (input_.remaining_bytes() > 0) NextSegment();
        Barrier();
    }

 private:
    void NextSegment() {
        switch (input_.ConsumeIntegralInRange(0, 9)) {
            case 0:
            case 1:
            case 2:
                return Sequence();
            case 3:
                return Text();
            case 4:
                return ControlByte();
            case 5:
                return HighCharacter();
            case 6:
                return Timed("\x1b", "\x1b");
            case 7:
                return Timed("\x1bO", ExtendedKey(24));  // Alt+O once nothing follows
            case 8:
                return Timed(input_.ConsumeBool() ? "\x1b[" : "\x1b[1;", "");
            default:
                return Garbage();
        }
    }

    void Sequence() {
        const auto& known = KnownSequences();
        const KnownSequence& s =
            known[input_.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)];
        Clean(s.Bytes, s.Key);
    }

    void Text() {
        std::string text = input_.ConsumeBytesAsString(input_.ConsumeIntegralInRange(1, 8));
        for (char& c : text) c = static_cast<char>(0x20 + static_cast<unsigned char>(c) % 95);
        for (char c : text) Clean(std::string(1, c), std::string(1, c));
    }

    void ControlByte() {
        auto c = input_.ConsumeIntegralInRange<unsigned char>(0, 0x20);
        if (c == 0x1B) c = 0x7F;  // ESC starts a sequence; DEL in its place
        if (c == 0x20) c = 0x7F;
        std::string key = c == 0 ? ExtendedKey(3) : c == 0x7F ? "\x08" : std::string(1, c);
        Clean(std::string(1, static_cast<char>(c)), key);
    }

    void HighCharacter() {
        if (encoding_ == console::InputEncoding::Utf8) {
            auto b = input_.ConsumeIntegralInRange<std::size_t>(128, 255);
            Clean(Utf8(e2e::kCp437[b]), std::string(1, static_cast<char>(b)));
            return;
        }
        auto latin1 = input_.ConsumeIntegralInRange<unsigned char>(0x80, 0xFF);
        // The 8-bit DCS, SOS, OSC, PM and APC begin strings, which take what follows.
        if (latin1 == 0x90 || latin1 == 0x98 || (latin1 >= 0x9D && latin1 <= 0x9F)) latin1 = 0x80;
        auto byte = latin1 < 0xA0 ? std::nullopt : Cp437HighByte(latin1);
        Clean(std::string(1, static_cast<char>(latin1)),
              byte ? std::string(1, static_cast<char>(*byte)) : "");
    }

    void Clean(const std::string& bytes, const std::string& key) {
        clean_ += bytes;
        if (!key.empty()) expected_.push_back(key);
    }

    // Bytes the decoder can only decide once nothing has followed them for the timeout.
    void Timed(const std::string& bytes, const std::string& key) {
        Clean(bytes, key);
        Flush();
        Barrier();
    }

    void Garbage() {
        Barrier();
        std::string bytes = input_.ConsumeBytesAsString(input_.ConsumeIntegralInRange(1, 48));
        decoder_.Feed(bytes, now_);
        std::size_t keys = Drain().size();
        Pause();
        keys += Drain().size();
        fuzz::Require(keys <= bytes.size(), "every key takes at least one byte");
        fuzz::Require(!decoder_.Pending(), "nothing is held back after a pause");
    }

    // Feeds the clean bytes in pieces that arrive less than the timeout apart.
    void Flush() {
        std::size_t at = 0;
        while (at < clean_.size()) {
            std::size_t piece = input_.ConsumeIntegralInRange<std::size_t>(1, 6);
            decoder_.Feed(std::string_view(clean_).substr(at, piece), now_);
            at += piece;
            for (std::string& key : Drain()) got_.push_back(std::move(key));
            now_ += input_.ConsumeIntegralInRange<std::int64_t>(0, console::kEscapeTimeoutMs - 1);
        }
        clean_.clear();
    }

    // Everything fed so far is decided: the clean keys came out exactly, nothing is held.
    void Barrier() {
        Flush();
        Pause();
        for (std::string& key : Drain()) got_.push_back(std::move(key));
        fuzz::Require(got_ == expected_, "the keys of whole sequences, text and characters");
        fuzz::Require(!decoder_.Pending(), "nothing is held back after a pause");
        got_.clear();
        expected_.clear();
    }

    // Long enough for a lone ESC to be Escape and for a string that lost its end to be given up.
    void Pause() {
        now_ += std::max(console::kEscapeTimeoutMs, console::kStringPauseMs) +
                input_.ConsumeIntegralInRange<std::int64_t>(0, 100);
    }

    std::vector<std::string> Drain() {
        std::vector<std::string> keys;
        while (std::optional<std::string> key = decoder_.Next(now_)) {
            fuzz::Require(WellFormed(*key), "every key is one character or NUL and a scan code");
            keys.push_back(std::move(*key));
        }
        fuzz::Require(decoder_.Deadline().has_value() == decoder_.Pending(),
                      "bytes held back always have a deadline");
        return keys;
    }

    FuzzedDataProvider& input_;
    console::InputEncoding encoding_;
    console::KeyDecoder decoder_;
    std::int64_t now_ = 1000;
    std::string clean_;
    std::vector<std::string> expected_;
    std::vector<std::string> got_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    auto encoding =
        input.ConsumeBool() ? console::InputEncoding::Latin1 : console::InputEncoding::Utf8;
    DecoderRun(input, encoding).Run();
    return 0;
}
