// Documents whose lines end the way of any platform: with LF, CR or mixed line ends the viewer
// shows, scrolls, indexes and searches exactly as it does the same text with CR LF ends. And a
// long line of tabs whose expansion fits in a string is shown, not taken for one too long.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/reference_document.h"
#include "viewer_fixture.h"

namespace {

using console::ExtendedKey;
using testing_support::ReferencePrepare;
using testing_support::ReferenceTexts;
namespace scan = console::scan;

const std::string kDown = ExtendedKey(scan::kDown), kUp = ExtendedKey(scan::kUp);
const std::string kPgDn = ExtendedKey(scan::kPgDn), kPgUp = ExtendedKey(scan::kPgUp);
const std::string kHome = ExtendedKey(scan::kHome), kEnd = ExtendedKey(scan::kEnd);
const std::string kRight = ExtendedKey(scan::kRight), kF3 = ExtendedKey(scan::kF3);

std::vector<std::string> Repeat(const std::string& key, int times) {
    return std::vector<std::string>(static_cast<std::size_t>(times), key);
}

// F3, the field cleared, the text typed and Enter.
std::vector<std::string> Search(const std::string& text) {
    std::vector<std::string> keys{kF3, ExtendedKey(scan::kAltC)};
    for (char c : text) keys.emplace_back(1, c);
    keys.emplace_back("\r");
    return keys;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> keys;
    for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

// 120 lines with CR LF ends: short and empty ones, lines of 80 to 84 and of 163 to 165
// characters (their line ends fall on and around the last byte of a block of 82), tabs, and
// "needle" in lines 30, 75 and 118.
std::string CrLfManual() {
    std::string bytes;
    for (int k = 1; k <= 120; ++k) {
        std::string line = "Line " + std::to_string(k);
        if (k % 11 == 4 || k % 11 == 5) line.clear();
        if (k % 9 == 2) line.resize(static_cast<std::size_t>(78 + k % 7), '=');
        if (k % 13 == 6) line.resize(static_cast<std::size_t>(161 + k % 5), '-');
        if (k % 7 == 3) line += "\tand\ta tab";
        if (k == 30 || k == 75 || k == 118) line += " a needle here";
        bytes += line + "\r\n";
    }
    return bytes;
}

// What the user sees, and where the viewer stands.
struct Seen {
    std::vector<std::string> Rows;
    std::vector<std::vector<std::uint8_t>> Attributes;
    std::vector<int> Position;  // NextLine, IndexedLines, IndexComplete, LongestLine, LeftColumn
    bool operator==(const Seen&) const = default;
};

class DocumentLines : public testing_support::ViewerFixture {
 protected:
    Seen ViewWithKeys(const std::string& bytes, const std::vector<std::string>& keys) {
        SetUp();
        folder.Write("MANUAL.TXT", bytes);
        con.AddKeys(keys);
        EXPECT_FALSE(View());
        Seen seen;
        for (int row = 1; row <= 25; ++row) {
            seen.Rows.push_back(con.Row(row));
            seen.Attributes.emplace_back();
            for (int column = 1; column <= 80; ++column) {
                seen.Attributes.back().push_back(con.AttributeAt(row, column));
            }
        }
        const viewer::ViewerState& s = viewer::State();
        seen.Position = {s.NextLine, s.IndexedLines, s.IndexComplete, s.LongestLine, s.LeftColumn};
        TearDown();
        return seen;
    }
};

TEST_F(DocumentLines, AnyLineEndsShowAndSearchAsCrLf) {
    const std::string crlf = CrLfManual();
    const struct {
        const char* Name;
        std::vector<std::string> Keys;
    } paths[] = {
        {"first page", {}},
        {"Down over the ends at blocks' last bytes", Repeat(kDown, 40)},
        {"PgDn, then Up", Join({{kPgDn, kPgDn}, Repeat(kUp, 5)})},
        {"End, Up, PgUp", Join({{kEnd}, Repeat(kUp, 3), {kPgUp}})},
        {"End, Home, Right", Join({{kEnd, kHome}, Repeat(kRight, 90)})},
        {"search", Search("needle")},
        {"search again and again", Join({Search("needle"), {kF3, "\r", kF3, "\r", kF3, "\r"}})},
        {"search from the last page, wrapping", Join({{kEnd}, Search("line 3")})},
        {"search before the index is done", Join({{kPgDn}, Search("line 119")})},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.Name);
        const Seen expected = ViewWithKeys(crlf, path.Keys);
        for (const auto& form : testing_support::OtherLineEnds(crlf)) {
            SCOPED_TRACE(form.Name);
            EXPECT_TRUE(ViewWithKeys(form.Bytes, path.Keys) == expected);
        }
    }
}

// The first page against the reference reading of each form: the same 22 lines, prepared.
TEST_F(DocumentLines, FirstPageHoldsTheReferenceLines) {
    const std::string crlf = CrLfManual();
    const std::vector<std::string> lines = ReferenceTexts(crlf, 22);
    ASSERT_EQ(lines[3], "") << "the reference itself";
    ASSERT_EQ(lines[1], std::string(80, '=').replace(0, 6, "Line 2")) << "the reference itself";
    for (const auto& form : testing_support::OtherLineEnds(crlf)) {
        SCOPED_TRACE(form.Name);
        ASSERT_EQ(ReferenceTexts(form.Bytes, 22), lines) << "the reference itself";
        SetUp();
        folder.Write("MANUAL.TXT", form.Bytes);
        ASSERT_FALSE(View());
        for (int row = 1; row <= 22; ++row) {
            std::string shown = ReferencePrepare(lines[static_cast<std::size_t>(row - 1)], false);
            shown.resize(78, ' ');
            EXPECT_EQ(con.Text(1 + row, 2, 78), shown) << "window row " << row;
        }
        TearDown();
    }
}

// 2,185 times seven letters and a tab: 17,480 characters before and after the expansion, where
// room for every tab to become 8 blanks would pass 32,767.
TEST_F(DocumentLines, ALongTabbedLineThatFitsIsShownAndMeasured) {
    std::string line;
    for (int k = 0; k < 2185; ++k) line += "abcdefg\t";
    const std::string expanded = ReferencePrepare(line, false);
    ASSERT_EQ(expanded.size(), 17480u);
    folder.Write("MANUAL.TXT", "first\r\n" + line + "\r\nlast\r\n");
    con.AddKeys(Join({{kEnd, kHome}, Search("last")}));
    ASSERT_FALSE(View());
    EXPECT_EQ(viewer::State().LongestLine, 17480);
    EXPECT_EQ(con.Text(3, 2, 78), expanded.substr(0, 78));
    EXPECT_EQ(con.Text(4, 2, 4), "last");
    EXPECT_EQ(con.AttributeAt(4, 2), 112);  // the match is highlighted
}

}  // namespace
