// The key decoder against the bytes real terminals send. Expected keys are written as the PC
// keyboard's own scan codes (Up 72, F3 61, Ctrl+Left 115, Alt+X 45 ...), not taken from the
// code under test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/input/key_decoder.h"
#include "tests/unit/console/decoded_keys.h"

namespace console {
namespace {

// A fresh decoder for each call, so a half-read sequence or a setting from one case cannot change
// the next. Tests that need Latin-1, added sequences or replies build their own decoder and hand
// it to the two-argument overload.
Keys DecodeAll(std::string_view bytes) {
    KeyDecoder decoder;
    return DecodeAll(decoder, bytes);
}

// Makes a case's bytes readable in a failure trace: ESC [ A comes out as \x1b[A. A backslash is
// not doubled, so the result is for reading and not for turning back into bytes.
std::string Printable(std::string_view bytes) {
    std::string out;
    // Unsigned matters: where char is signed, 0xc3 would be negative and %02x would print it
    // widened to ffffffc3, cut off by the buffer.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// Bytes is a std::string and not a C string because a case may hold a zero byte, as Ctrl+Space
// does. An empty Expected means that the bytes must give no key.
struct KeyCase {
    const char* Terminal;
    std::string Bytes;
    Keys Expected;
};

// EXPECT and not ASSERT, so one wrong case does not hide those after it; the trace tells which
// terminal and which bytes failed.
void RunCases(const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.Terminal) + ": " + Printable(c.Bytes));
        EXPECT_EQ(DecodeAll(c.Bytes), c.Expected);
    }
}

// Several spellings must meet in one scan code: Home is 71 whether it comes as ESC [ H, ESC O H,
// ESC [ 1 ~ or ESC [ 7 ~. A change made for one terminal must leave the other spellings working.
TEST(KeyDecoder, CursorAndEditingKeysOfEveryTerminal) {
    RunCases({
        {"xterm normal mode", "\x1b[A", {Ext(72)}},
        {"xterm normal mode", "\x1b[B", {Ext(80)}},
        {"xterm normal mode", "\x1b[C", {Ext(77)}},
        {"xterm normal mode", "\x1b[D", {Ext(75)}},
        {"xterm normal mode", "\x1b[H", {Ext(71)}},
        {"xterm normal mode", "\x1b[F", {Ext(79)}},
        {"xterm application mode", "\x1bOA", {Ext(72)}},
        {"xterm application mode", "\x1bOB", {Ext(80)}},
        {"xterm application mode", "\x1bOC", {Ext(77)}},
        {"xterm application mode", "\x1bOD", {Ext(75)}},
        {"xterm application mode", "\x1bOH", {Ext(71)}},
        {"xterm application mode", "\x1bOF", {Ext(79)}},
        {"everyone", "\x1b[5~", {Ext(73)}},
        {"everyone", "\x1b[6~", {Ext(81)}},
        {"everyone", "\x1b[2~", {Ext(82)}},
        {"everyone", "\x1b[3~", {Ext(83)}},
        {"linux, screen, tmux, vt220", "\x1b[1~", {Ext(71)}},
        {"linux, screen, tmux, vt220", "\x1b[4~", {Ext(79)}},
        {"rxvt", "\x1b[7~", {Ext(71)}},
        {"rxvt", "\x1b[8~", {Ext(79)}},
        {"xterm, tmux", "\x1b[Z", {Ext(15)}},
    });
}

// Neither side of this mapping is an unbroken run. The tilde numbers skip 16 and 22 (F5 is 15, F6
// is 17, F10 is 21, F11 is 23), and the scan codes jump from 68 for F10 to 133 for F11. In the
// Linux console's form the second [ must not be taken for the final byte of the sequence.
TEST(KeyDecoder, FunctionKeysOfEveryTerminal) {
    RunCases({
        {"xterm, vte, tmux, vt220", "\x1bOP", {Ext(59)}},
        {"xterm, vte, tmux, vt220", "\x1bOQ", {Ext(60)}},
        {"xterm, vte, tmux, vt220", "\x1bOR", {Ext(61)}},
        {"xterm, vte, tmux, vt220", "\x1bOS", {Ext(62)}},
        {"linux console", "\x1b[[A", {Ext(59)}},
        {"linux console", "\x1b[[C", {Ext(61)}},
        {"linux console", "\x1b[[E", {Ext(63)}},
        {"rxvt", "\x1b[11~", {Ext(59)}},
        {"rxvt", "\x1b[13~", {Ext(61)}},
        {"rxvt", "\x1b[14~", {Ext(62)}},
        {"everyone", "\x1b[15~", {Ext(63)}},
        {"everyone", "\x1b[17~", {Ext(64)}},
        {"everyone", "\x1b[18~", {Ext(65)}},
        {"everyone", "\x1b[19~", {Ext(66)}},
        {"everyone", "\x1b[20~", {Ext(67)}},
        {"everyone", "\x1b[21~", {Ext(68)}},
        {"everyone", "\x1b[23~", {Ext(133)}},
        {"everyone", "\x1b[24~", {Ext(134)}},
    });
}

// xterm's modifier parameter is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. So 6 is
// Ctrl+Shift and gives the Ctrl code, 7 is Ctrl+Alt and gives the Alt code, and 9 is Meta, which
// gives no key. Shift is ignored on the cursor keys but gives function keys a code of their own:
// F3 is 61, Shift+F3 is 86.
TEST(KeyDecoder, ModifiedKeys) {
    // rxvt sends no modifier number; the final byte carries it: ^ for Ctrl, $ for Shift, a
    // lower-case letter after ESC O for Ctrl and after ESC [ for Shift. Hence ESC O d is
    // Ctrl+Left, while ESC [ a is plain Up.
    RunCases({
        {"xterm Ctrl+Left", "\x1b[1;5D", {Ext(115)}},
        {"xterm Ctrl+Right", "\x1b[1;5C", {Ext(116)}},
        {"xterm Ctrl+End", "\x1b[1;5F", {Ext(117)}},
        {"xterm Ctrl+PgDn", "\x1b[6;5~", {Ext(118)}},
        {"xterm Ctrl+Home", "\x1b[1;5H", {Ext(119)}},
        {"xterm Ctrl+PgUp", "\x1b[5;5~", {Ext(132)}},
        {"xterm Ctrl+Shift+Left is Ctrl+Left", "\x1b[1;6D", {Ext(115)}},
        {"xterm Shift+Up is Up", "\x1b[1;2A", {Ext(72)}},
        {"xterm Shift+PgDn is PgDn", "\x1b[6;2~", {Ext(81)}},
        {"xterm Alt+Up", "\x1b[1;3A", {Ext(152)}},
        {"xterm Alt+Down", "\x1b[1;3B", {Ext(160)}},
        {"xterm Alt+Right", "\x1b[1;3C", {Ext(157)}},
        {"xterm Alt+Left", "\x1b[1;3D", {Ext(155)}},
        {"xterm Alt+Home", "\x1b[1;3H", {Ext(151)}},
        {"xterm Alt+End", "\x1b[1;3F", {Ext(159)}},
        {"xterm Alt+PgUp", "\x1b[5;3~", {Ext(153)}},
        {"xterm Alt+PgDn", "\x1b[6;3~", {Ext(161)}},
        {"xterm Alt+Insert", "\x1b[2;3~", {Ext(162)}},
        {"xterm Alt+Delete", "\x1b[3;3~", {Ext(163)}},
        {"xterm Ctrl+Alt+Left is Alt+Left", "\x1b[1;7D", {Ext(155)}},
        {"xterm Meta+Up has no PC code", "\x1b[1;9A", {}},
        {"xterm Ctrl+Up has no PC code", "\x1b[1;5A", {}},
        {"xterm Ctrl+Delete has no PC code", "\x1b[3;5~", {}},
        {"xterm Shift+F3", "\x1b[1;2R", {Ext(86)}},
        {"xterm Ctrl+F1", "\x1b[1;5P", {Ext(94)}},
        {"xterm Alt+F4", "\x1b[1;3S", {Ext(107)}},
        {"xterm Shift+F5", "\x1b[15;2~", {Ext(88)}},
        {"xterm Ctrl+F10", "\x1b[21;5~", {Ext(103)}},
        {"xterm Ctrl+F12", "\x1b[24;5~", {Ext(138)}},
        {"old xterm Shift+F1", "\x1bO2P", {Ext(84)}},
        {"old xterm Ctrl+Left", "\x1bO5D", {Ext(115)}},
        {"rxvt Ctrl+Left", "\x1bOd", {Ext(115)}},
        {"rxvt Ctrl+Right", "\x1bOc", {Ext(116)}},
        {"rxvt Ctrl+Up has no PC code", "\x1bOa", {}},
        {"rxvt Ctrl+PgUp", "\x1b[5^", {Ext(132)}},
        {"rxvt Ctrl+Home", "\x1b[7^", {Ext(119)}},
        {"rxvt Ctrl+End", "\x1b[8^", {Ext(117)}},
        {"rxvt Shift+Up", "\x1b[a", {Ext(72)}},
        {"rxvt Shift+Insert", "\x1b[2$", {Ext(82)}},
    });
}

// Both Backspace bytes must end as 8, and the zero byte must come out as extended code 3, not
// vanish as an empty string. The last case checks the boundaries: a plain letter between two
// sequences belongs to neither.
TEST(KeyDecoder, OrdinaryKeysAndControlBytes) {
    RunCases({
        {"Enter after nonl()", "\r", {"\r"}},
        {"Backspace as DEL", "\x7f", {"\x08"}},
        {"Backspace as BS", "\x08", {"\x08"}},
        {"Tab", "\t", {"\t"}},
        {"Ctrl+A, Ctrl+Q, Ctrl+S, Ctrl+Z", "\x01\x11\x13\x1a", {"\x01", "\x11", "\x13", "\x1a"}},
        {"Ctrl+Space", std::string(1, '\0'), {Ext(3)}},
        {"letters", "aZ~ ", {"a", "Z", "~", " "}},
        {"keypad Enter in application mode", "\x1bOM", {"\r"}},
        {"keypad 0 and + in application mode", "\x1bOp\x1bOk", {"0", "+"}},
        {"a key after a key", "\x1b[Ax\x1bOB", {Ext(72), "x", Ext(80)}},
    });
}

// Alt codes follow the keyboard's rows, not the alphabet: q to p are 16 to 25, a to l 30 to 38, z
// to m 44 to 50. So r, fourth in its row, is 19. An ESC before a whole sequence counts as Alt if
// that key has an Alt form; otherwise it is an Escape key and the sequence is decoded by itself.
TEST(KeyDecoder, AltWithALetterOrDigit) {
    // Some literals are split after \x1b because a hex escape takes in every hex digit that
    // follows: unsplit, the C, c, a, 1 or 0 would become part of the escape.
    RunCases({
        {"Alt+x", "\x1bx", {Ext(45)}},
        {"Alt+C (upper case)",
         "\x1b"
         "C",
         {Ext(46)}},
        {"Alt+r", "\x1br", {Ext(19)}},
        {"Alt+c",
         "\x1b"
         "c",
         {Ext(46)}},
        {"Alt+q, first of its row", "\x1bq", {Ext(16)}},
        {"Alt+p, last of its row", "\x1bp", {Ext(25)}},
        {"Alt+a",
         "\x1b"
         "a",
         {Ext(30)}},
        {"Alt+l", "\x1bl", {Ext(38)}},
        {"Alt+z", "\x1bz", {Ext(44)}},
        {"Alt+m", "\x1bm", {Ext(50)}},
        {"Alt+1",
         "\x1b"
         "1",
         {Ext(120)}},
        {"Alt+0",
         "\x1b"
         "0",
         {Ext(129)}},
        {"Alt+. has no PC code", "\x1b.", {}},
        {"Alt+Enter has no PC code", "\x1b\r", {}},
        {"Escape twice", "\x1b\x1b", {"\x1b", "\x1b"}},
        // Alt sent as an ESC before the key (xterm's metaSendsEscape, rxvt-unicode).
        {"Alt+Up as ESC, Up", "\x1b\x1b[A", {Ext(152)}},
        {"Alt+Ctrl+Left as ESC, Ctrl+Left", "\x1b\x1b[1;5D", {Ext(155)}},
        {"Alt+PgDn as ESC, PgDn", "\x1b\x1b[6~", {Ext(161)}},
        {"Alt+Home as ESC, rxvt's Home", "\x1b\x1b[7~", {Ext(151)}},
        {"Alt+F3 as ESC, F3", "\x1b\x1bOR", {Ext(106)}},
        {"Alt+Shift+F3 as ESC, Shift+F3", "\x1b\x1b[1;2R", {Ext(106)}},
        {"Escape, then Shift+Tab, which has no Alt form", "\x1b\x1b[Z", {"\x1b", Ext(15)}},
        {"Escape, then Alt+x", "\x1b\x1bx", {"\x1b", Ext(45)}},
    });
}

// Typed characters go from UTF-8 to code page 437: c3 a9 is U+00E9, which is byte 82 there. A
// character without a byte gives no key, not a substitute. The smiley is dropped too, since its
// slot is byte 1, which a program would read as Ctrl+A.
TEST(KeyDecoder, TypedCharactersBecomeTheirCodePageByte) {
    RunCases({
        {"e acute", "\xc3\xa9", {"\x82"}},
        {"C cedilla", "\xc3\x87", {"\x80"}},
        {"y diaeresis", "\xc3\xbf", {"\x98"}},
        {"one half", "\xc2\xbd", {"\xab"}},
        {"alpha", "\xce\xb1", {"\xe0"}},
        {"pound sign", "\xc2\xa3", {"\x9c"}},
        {"euro sign has no byte", "\xe2\x82\xac", {}},
        {"smiley is the glyph of a control slot", "\xe2\x98\xba", {}},
        {"a four-byte character", "\xf0\x9f\x98\x80", {}},
        {"letters around", "a\xc3\xa9z", {"a", "\x82", "z"}},
    });
    KeyDecoder latin1(InputEncoding::Latin1);
    // Read as UTF-8 these three bytes would be one valid character, so the result shows that the
    // encoding setting is obeyed. In Latin-1, e9 and bd are e acute and one half, and 85 is a
    // control without a key.
    EXPECT_EQ(DecodeAll(latin1, "\xe9\x85\xbd"), (Keys{"\x82", "\xab"}));
}

TEST(KeyDecoder, SequencesThatAreNoKeyAreDroppedWhole) {
    // Each is followed by a letter, which must come through alone: nothing of the sequence
    // may leak out as characters, and the decoder must be back in step.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"bracketed paste start", "\x1b[200~"},
        {"bracketed paste end", "\x1b[201~"},
        {"focus in", "\x1b[I"},
        {"focus out", "\x1b[O"},
        {"SGR mouse press", "\x1b[<0;10;5M"},
        {"SGR mouse release", "\x1b[<0;10;5m"},
        {"X10 mouse report", "\x1b[M !!"},
        {"cursor position report", "\x1b[12;40R"},
        {"device attributes reply", "\x1b[?1;2c"},
        {"unknown final byte", "\x1b[99z"},
        {"unknown tilde number", "\x1b[99~"},
        {"modifyOtherKeys form", "\x1b[27;5;13~"},
        {"CSI u form", "\x1b[97;5u"},
        {"unknown single shift", "\x1bOz"},
        {"modifier out of range", "\x1b[1;99A"},
        {"overlong parameters", "\x1b[" + std::string(40, '1') + "~"},
        {"invalid UTF-8 bytes", "\x80\xbf\xfe\xff"},
        {"UTF-8 lead byte without its continuation", "\xc3"},
        {"overlong UTF-8 encoding", "\xc0\xaf"},
        {"UTF-8 surrogate", "\xed\xa0\x80"},
    };
    // Some cases lie close to real keys: ESC [ 12;40R ends like xterm's Shift+F3, and the X10
    // mouse report has three raw bytes after its M that must be consumed by count. The overlong c0
    // af would be a slash if it were decoded carelessly.
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(std::string(name) + ": " + Printable(bytes));
        // The q is in the same read, so the decoder must find the end of the sequence from the
        // bytes, without the help of a timeout. After the lone c3 it must drop that byte and still
        // keep the q.
        EXPECT_EQ(DecodeAll(bytes + "q"), Keys{"q"});
    }
}

TEST(KeyDecoder, MalformedSequenceEndsAtTheByteThatBreaksIt) {
    // A control byte cannot be part of a sequence: the sequence is dropped and the control
    // byte is a key of its own.
    EXPECT_EQ(DecodeAll("\x1b[1\x01"), Keys{"\x01"});
    // The second ESC starts a new sequence. The result is plain Down: no Escape key, no Alt, and
    // nothing left of the broken sequence's Ctrl parameter.
    EXPECT_EQ(DecodeAll("\x1b[1;5\x1b[B"), Keys{Ext(80)});
}

// The caller passes the time in, in milliseconds, so the tests can step through timeouts without
// sleeping.
TEST(KeyDecoder, LoneEscapeWaitsForTheTimeout) {
    KeyDecoder decoder;
    decoder.Feed("\x1b", 1000);
    EXPECT_EQ(decoder.Next(1000), std::nullopt);
    // ASSERT, because the lines below dereference the deadline.
    ASSERT_TRUE(decoder.Deadline().has_value());
    EXPECT_GE(*decoder.Deadline(), 1000 + 25);
    EXPECT_LE(*decoder.Deadline(), 1000 + 40);
    EXPECT_EQ(decoder.Next(1000 + 20), std::nullopt);
    // The deadline itself already counts as expired, so a caller that sleeps exactly until then
    // gets its key at once and need not wait again.
    EXPECT_EQ(decoder.Next(*decoder.Deadline()), "\x1b");
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(decoder.Deadline(), std::nullopt);
}

// Each Feed restarts the wait: the D comes 40 ms after the ESC, but 20 ms after the byte before
// it, and still completes Ctrl+Left. Alt+x and a two-byte UTF-8 character may be split between
// reads in the same way.
TEST(KeyDecoder, SequenceArrivingInPieces) {
    KeyDecoder decoder;
    decoder.Feed("\x1b", 0);
    EXPECT_EQ(decoder.Next(10), std::nullopt);
    decoder.Feed("[1;", 10);
    EXPECT_EQ(decoder.Next(20), std::nullopt);
    decoder.Feed("5", 20);
    EXPECT_EQ(decoder.Next(35), std::nullopt);  // 15 ms after its last byte: still waiting
    decoder.Feed("D", 40);
    EXPECT_EQ(decoder.Next(40), Ext(115));

    decoder.Feed("\x1b", 100);
    decoder.Feed("x", 110);
    EXPECT_EQ(decoder.Next(110), Ext(45));

    decoder.Feed("\xc3", 200);
    EXPECT_EQ(decoder.Next(200), std::nullopt);
    decoder.Feed("\xa9", 205);
    EXPECT_EQ(decoder.Next(205), "\x82");
}

TEST(KeyDecoder, BytesAfterTheTimeoutAreKeysOfTheirOwn) {
    KeyDecoder decoder;
    decoder.Feed("\x1b", 0);
    EXPECT_EQ(decoder.Next(50), "\x1b");
    decoder.Feed("[A", 60);
    // The Escape has already been handed out, so these bytes can no longer become Up. Next gives
    // one key per call.
    EXPECT_EQ(decoder.Next(60), "[");
    EXPECT_EQ(decoder.Next(60), "A");
}

TEST(KeyDecoder, UnfinishedSequenceIsDroppedWhenTheTimeIsUp) {
    KeyDecoder decoder;
    decoder.Feed("\x1b[1;5", 0);
    EXPECT_EQ(decoder.Next(10), std::nullopt);
    // Unlike a lone ESC, a sequence cut off among its parameters gives nothing at the timeout, not
    // even an Escape key.
    EXPECT_EQ(decoder.Next(100), std::nullopt);
    EXPECT_FALSE(decoder.Pending());
    decoder.Feed("\x1bO", 200);  // Alt+Shift+O, not the start of a sequence after all
    // O is ninth in the row that starts with q at 16, hence 24.
    EXPECT_EQ(decoder.Next(300), Ext(24));
}

TEST(KeyDecoder, OverlongSequenceAcrossReadsIsDroppedToItsEnd) {
    KeyDecoder decoder;
    // The decoder has to remember that it is inside a sequence it has given up on. Otherwise the
    // 1;5~ of the next read would come through as four typed characters.
    decoder.Feed("\x1b[" + std::string(40, '1'), 0);
    EXPECT_EQ(decoder.Next(0), std::nullopt);
    decoder.Feed("1;5~b", 5);
    EXPECT_EQ(decoder.Next(5), "b");
    EXPECT_EQ(decoder.Next(5), std::nullopt);

    // One that never ends does not swallow a key typed after a pause.
    decoder.Feed("\x1b[" + std::string(40, '2'), 100);
    EXPECT_EQ(decoder.Next(100), std::nullopt);
    // The letter a could also end such a sequence; the 400 ms pause is what makes it a key.
    decoder.Feed("a", 500);
    EXPECT_EQ(decoder.Next(500), "a");
}

// Added sequences win over the built-in rules. Without the first one, ESC [ M would be taken as a
// mouse report and swallow the three bytes after it, here the whole back tab and the next ESC. The
// closing ESC [ A shows that built-in keys still work beside them.
TEST(KeyDecoder, TerminalDescriptionSequencesComeFirst) {
    KeyDecoder decoder;
    decoder.AddSequence("\x1b[M", Ext(59));    // an old console's F1, not a mouse report
    decoder.AddSequence("\x1b\t", Ext(15));    // the Linux console's back tab
    decoder.AddSequence("\x1b[99z", Ext(61));  // a form no built-in rule knows
    decoder.AddSequence("\x1b[[[X", Ext(62));  // longer than the built-in ESC [ [ x
    EXPECT_EQ(DecodeAll(decoder, "\x1b[M\x1b\t\x1b[99z\x1b[[[X\x1b[A"),
              (Keys{Ext(59), Ext(15), Ext(61), Ext(62), Ext(72)}));

    // While the bytes could still become a described sequence, the decoder waits for it.
    decoder.Feed("\x1b[[", 1000);
    EXPECT_EQ(decoder.Next(1005), std::nullopt);
    decoder.Feed("[X", 1010);
    EXPECT_EQ(decoder.Next(1010), Ext(62));
}

// The terminal's answers to the cursor questions come among the keys (xterm's form of each);
// they are set aside whole and never become keys, while the keys around them stay keys.
TEST(KeyDecoder, TheTerminalsRepliesAreSetAsideAndAreNoKeys) {
    struct Case {
        const char* Name;
        std::string Bytes;
        Keys Expected;
        std::vector<std::string> Replies;
    };
    // A reply of this kind runs from ESC P to ESC \, so the letters, the space and the final ESC
    // inside it must not be read as keys.
    const std::string style = "\x1bP1$r4 q\x1b\\";
    const std::string blink = "\x1b[?12;2$y";
    const std::string attributes = "\x1b[?64;1;2;6;9;15;18;21;22c";
    const Case cases[] = {
        {"all three", style + blink + attributes, {}, {style, blink, attributes}},
        {"among keys",
         "a" + style + "\x1bOB" + attributes + "b",
         {"a", Ext(80), "b"},
         {style, attributes}},
        {"after Escape", "\x1b" + style, {"\x1b"}, {style}},
        {"a refused question", "\x1bP0$r\x1b\\", {}, {"\x1bP0$r\x1b\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        KeyDecoder decoder;
        // Must come before the bytes are fed. TakeReplies then hands the replies over in order of
        // arrival and empties the list, which the second call checks.
        decoder.ExpectReplies(true);
        EXPECT_EQ(DecodeAll(decoder, c.Bytes), c.Expected);
        EXPECT_EQ(decoder.TakeReplies(), c.Replies);
        EXPECT_TRUE(decoder.TakeReplies().empty());
    }
}

TEST(KeyDecoder, AReplySplitAcrossReadsStaysOneReply) {
    KeyDecoder decoder;
    decoder.ExpectReplies(true);
    decoder.Feed("\x1bP1$r", 0);
    // Longer than a key's bytes may take, shorter than a reply may.
    EXPECT_EQ(decoder.Next(100), std::nullopt);
    // The ESC that ends the reply arrives in the second read and must be joined to the first part,
    // not start an Alt key. The x after it is the first key that Next can return.
    decoder.Feed("2 q\x1b\\x", 150);
    EXPECT_EQ(decoder.Next(150), "x");
    EXPECT_EQ(decoder.TakeReplies(), std::vector<std::string>{"\x1bP1$r2 q\x1b\\"});
}

}  // namespace
}  // namespace console
