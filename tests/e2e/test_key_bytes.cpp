// The keys the harness sends, checked against the terminfo entries the program reads them by:
// under xterm-256color after the keypad-transmit string (which the program sends at start-up),
// under linux in the console's normal mode.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/key_bytes.h"

// Last: term.h defines macros with short common names.
#include <term.h>

namespace e2e {
namespace {

struct KeyCapability {
    Key key;
    const char* capability;
};

const KeyCapability kKeys[] = {
    {Key::Up, "kcuu1"},     {Key::Down, "kcud1"},   {Key::Left, "kcub1"},    {Key::Right, "kcuf1"},
    {Key::Home, "khome"},   {Key::End, "kend"},     {Key::PageUp, "kpp"},    {Key::PageDown, "knp"},
    {Key::Insert, "kich1"}, {Key::Delete, "kdch1"}, {Key::F1, "kf1"},        {Key::F3, "kf3"},
    {Key::F5, "kf5"},       {Key::F10, "kf10"},     {Key::Backspace, "kbs"},
};

std::string Capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "(none)";
    return value;
}

// The terminfo entry of a TERM, loaded as the current one while it lives.
class Terminfo {
 public:
    explicit Terminfo(const char* term) {
        int error = 0;
        if (setupterm(term, -1, &error) == 0) entry_ = cur_term;  // 0 is OK
    }
    ~Terminfo() {
        if (entry_ != nullptr) del_curterm(entry_);
    }
    Terminfo(const Terminfo&) = delete;
    Terminfo& operator=(const Terminfo&) = delete;
    bool Loaded() const { return entry_ != nullptr; }

 private:
    TERMINAL* entry_ = nullptr;
};

TEST(KeyBytes, MatchTheTerminfoKeyStrings) {
    for (const char* term : {"xterm-256color", "linux"}) {
        SCOPED_TRACE(term);
        Terminfo terminfo(term);
        ASSERT_TRUE(terminfo.Loaded());
        VtermScreen terminal(25, 80);
        std::string keypadOn = Capability("smkx");
        if (keypadOn != "(none)") terminal.Feed(keypadOn);
        for (const auto& k : kKeys) {
            SCOPED_TRACE(KeyName(k.key));
            EXPECT_EQ(KeyBytes(k.key, term, terminal), Capability(k.capability));
        }
    }
}

TEST(KeyBytes, CtrlLeftIsTheExtendedCapabilityWhereTheTerminalHasOne) {
    Terminfo terminfo("xterm-256color");
    ASSERT_TRUE(terminfo.Loaded());
    VtermScreen terminal(25, 80);
    EXPECT_EQ(KeyBytes(Key::CtrlLeft, "xterm-256color", terminal), Capability("kLFT5"));
    EXPECT_EQ(KeyBytes(Key::CtrlLeft, "linux", terminal), "\x1b[D");
    EXPECT_EQ(KeyBytes(Key::Escape, "linux", terminal), "\x1b");
}

}  // namespace
}  // namespace e2e
