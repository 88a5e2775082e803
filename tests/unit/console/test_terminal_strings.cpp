// What the terminal sends that is no key: its strings (OSC, DCS, APC, PM, SOS) whatever ends
// them, its replies when they come late or split, and keys split after their ESC. The bytes
// are those real terminals send (xterm's background-colour answer, DECRQSS and DA1 answers,
// rxvt's Shift+Right); expected keys are the PC's scan codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/input/key_decoder.h"
#include "tests/unit/console/decoded_keys.h"

namespace console {
namespace {

struct StringCase {
    const char* Name;
    std::string Bytes;
    Keys Expected;
    InputEncoding Encoding = InputEncoding::Utf8;
};

// Each string is taken whole: what follows its end is keys, none of its own bytes is.
TEST(TerminalStrings, AreTakenWholeWhateverEndsThem) {
    const StringCase cases[] = {
        {"OSC background colour, ESC \\", "\x1b]11;rgb:0000/0000/0000\x1b\\q", {"q"}},
        {"OSC ended by BEL", "\x1b]11;rgb:ffff/ffff/ffff\aq", {"q"}},
        {"OSC ended by 8-bit ST", "\x1b]11;rgb:0000/0000/0000\x9cq", {"q"}},
        {"DCS outside the wait for replies", "\x1bP>|XTerm(379)\x1b\\q", {"q"}},
        {"DCS that prints when typed", "\x1bP>|P1\x1b\\", {}},
        {"APC", "\x1b_Gi=1;OK\x1b\\q", {"q"}},
        {"PM", "\x1b^private\x1b\\q", {"q"}},
        {"SOS", "\x1bXstart of string\x1b\\q", {"q"}},
        {"CAN aborts a string", "\x1b]11;rgb:00\x18q", {"q"}},
        {"SUB aborts a string", "\x1bP1$r\x1aq", {"q"}},
        {"BEL does not end a DCS", "\x1bPab\acd\x1b\\q", {"q"}},
        {"an ESC that is no ST ends it, and its key counts",
         "\x1b]11;rgb:00\x1b[Bq",
         {Ext(80), "q"}},
        {"UTF-8 in a title: 0x9C inside a character is no ST", "\x1b]2;\xd0\x9cp\x1b\\q", {"q"}},
        {"two strings back to back", "\x1b]0;a\a\x1b]1;b\x1b\\q", {"q"}},
        {"8-bit OSC in Latin-1",
         "\x9d"
         "11;rgb:0/0/0\x9cq",
         {"q"},
         InputEncoding::Latin1},
        {"8-bit DCS in Latin-1", "\x90P1\x9cq", {"q"}, InputEncoding::Latin1},
        {"8-bit APC in Latin-1", "\x9fx\x1b\\q", {"q"}, InputEncoding::Latin1},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.Name);
        KeyDecoder decoder(c.Encoding);
        EXPECT_EQ(DecodeAll(decoder, c.Bytes), c.Expected);
        EXPECT_TRUE(decoder.TakeReplies().empty());
        EXPECT_FALSE(decoder.Pending());
    }
}

TEST(TerminalStrings, ArrivingInPiecesStayOneString) {
    KeyDecoder decoder;
    decoder.Feed("\x1b]11;rgb:", 0);
    EXPECT_EQ(decoder.Next(60), std::nullopt);
    decoder.Feed("0000/0000", 60);
    decoder.Feed("/0000\x1b", 120);  // split between the two bytes of its ST
    EXPECT_EQ(decoder.Next(150), std::nullopt);
    decoder.Feed("\\x", 180);
    EXPECT_EQ(decoder.Next(180), "x");
    EXPECT_EQ(decoder.Next(5000), std::nullopt);
}

// A string whose end never comes swallows what streams on with it (an endless "P1P1..." would
// otherwise print), and is given up at a pause: keys typed after it are keys again.
TEST(TerminalStrings, OneThatNeverEndsIsGivenUpAtAPause) {
    KeyDecoder decoder;
    std::int64_t now = 0;
    decoder.Feed("\x1bP", now);
    for (int i = 0; i < 50; ++i) {
        now += 20;
        decoder.Feed("P1", now);
        EXPECT_EQ(decoder.Next(now), std::nullopt);
    }
    EXPECT_EQ(decoder.Next(now + 1000), std::nullopt);
    now += kStringPauseMs + 50;
    decoder.Feed("j", now);
    EXPECT_EQ(decoder.Next(now), "j");
    // The same for an ESC held after the string's bytes (an ST that lost its second byte).
    decoder.Feed("\x1b]0;title\x1b", now + 10);
    EXPECT_EQ(decoder.Next(now + 20), std::nullopt);
    EXPECT_EQ(decoder.Next(now + 10 + kStringPauseMs), std::nullopt);
    decoder.Feed("k", now + 500);
    EXPECT_EQ(decoder.Next(now + 500), "k");
}

// While the answers to the start's questions are awaited, an ESC waits for the rest of its
// reply or key, however late it comes; once the device attributes have answered, Escape is
// quick again.
TEST(TerminalStrings, SplitAfterTheirEscWhileRepliesAreAwaited) {
    KeyDecoder decoder;
    decoder.ExpectReplies(true);
    decoder.Feed("\x1b", 0);
    EXPECT_EQ(decoder.Next(200), std::nullopt);
    decoder.Feed("[?64;1;22c", 210);  // the device attributes, 210 ms behind their ESC
    EXPECT_EQ(decoder.Next(210), std::nullopt);
    EXPECT_EQ(decoder.TakeReplies(), std::vector<std::string>{"\x1b[?64;1;22c"});
    EXPECT_FALSE(decoder.ExpectingReplies());
    decoder.Feed("\x1b", 300);
    EXPECT_EQ(decoder.Next(300 + kEscapeTimeoutMs), "\x1b");

    KeyDecoder keys;
    keys.ExpectReplies(true);
    keys.Feed("\x1b", 0);
    EXPECT_EQ(keys.Next(150), std::nullopt);
    keys.Feed("[B", 150);
    EXPECT_EQ(keys.Next(150), Ext(80));  // Down, not Escape
    // An Escape typed while they are awaited is Escape once nothing follows for that long.
    keys.Feed("\x1b", 200);
    EXPECT_EQ(keys.Next(1000), std::nullopt);
    EXPECT_EQ(keys.Next(200 + kRepliesWaitMs), "\x1b");
}

// ESCDELAY makes the wait after an ESC longer for links that split keys; the default keeps a
// lone Escape quick.
TEST(TerminalStrings, EscapeDelayIsTheWaitForTheRestOfAKey) {
    struct DelayCase {
        std::int64_t DelayMs;
        std::int64_t RestAtMs;  // when "[B" follows the ESC
        Keys Expected;
    };
    const DelayCase cases[] = {
        {kEscapeTimeoutMs, 40, {"\x1b", "[", "B"}},
        {kEscapeTimeoutMs, 10, {Ext(80)}},
        {200, 40, {Ext(80)}},
        {200, 150, {Ext(80)}},
        {200, 250, {"\x1b", "[", "B"}},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.DelayMs) + " ms, rest after " + std::to_string(c.RestAtMs));
        KeyDecoder decoder;
        decoder.SetEscapeDelay(c.DelayMs);
        decoder.Feed("\x1b", 0);
        Keys keys;
        if (auto key = decoder.Next(c.RestAtMs)) keys.push_back(*key);
        decoder.Feed("[B", c.RestAtMs);
        while (auto key = decoder.Next(c.RestAtMs + 1000)) keys.push_back(*key);
        EXPECT_EQ(keys, c.Expected);
    }
}

// What follows the device attributes' answer is no reply any more: a late DECRQSS answer is
// dropped, not taken; rxvt's Shift+Right (ESC [ c, no '?') is a key, never that answer.
TEST(TerminalStrings, TheDeviceAttributesEndTheWaitForReplies) {
    KeyDecoder decoder;
    decoder.ExpectReplies(true);
    EXPECT_EQ(DecodeAll(decoder, "\x1b[c"), std::vector<std::string>{Ext(77)});
    EXPECT_TRUE(decoder.TakeReplies().empty());
    EXPECT_TRUE(decoder.ExpectingReplies());
    EXPECT_EQ(DecodeAll(decoder, "\x1b[?62;22c\x1bP1$r4 q\x1b\\x"), std::vector<std::string>{"x"});
    EXPECT_EQ(decoder.TakeReplies(), std::vector<std::string>{"\x1b[?62;22c"});
}

// The device attributes as real terminals answer them, however many features they list: each
// ends the wait for replies, so that an Escape after it is Escape at once.
TEST(TerminalStrings, EveryTerminalsDeviceAttributesEndTheWait) {
    const std::string answers[] = {
        "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",  // xterm 379
        "\x1b[?65;1;9c",                           // VTE
        "\x1b[?62;c",                              // kitty
        "\x1b[?1;2c",                              // tmux, screen
        "\x1b[?64;1;2;3;4;6;7;8;9;15;16;17;18;21;22;28;29;42;44;45;46;47;48;49;52c",
    };
    for (const std::string& answer : answers) {
        SCOPED_TRACE(answer.substr(1));
        KeyDecoder decoder;
        decoder.ExpectReplies(true);
        decoder.Feed(answer + "\x1b", 0);
        EXPECT_EQ(decoder.Next(0), std::nullopt);
        EXPECT_FALSE(decoder.ExpectingReplies());
        EXPECT_EQ(decoder.TakeReplies(), std::vector<std::string>{answer});
        EXPECT_EQ(decoder.Next(kEscapeTimeoutMs), "\x1b");
    }
}

}  // namespace
}  // namespace console
