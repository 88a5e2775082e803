/*
 * Collects a child's standard error through a non-blocking pipe and keeps its tail. Open makes the
 * pipe, Drain gathers text while the child runs, and Close takes what is left before the
 * descriptors go. The text outlasts Close and is dropped by the next Open.
 */
#include "console/devices/lp_messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace console {
namespace {

// More than any message of lp's; a flood is cut to its end.
constexpr std::size_t kKeptBytes = 4096;

}  // namespace

LpMessages::~LpMessages() { Close(); }

bool LpMessages::Open() {
    Close();
    text_.clear();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    ownEnd_ = fds[0];
    childEnd_ = fds[1];
    return true;
}

void LpMessages::CloseChildEnd() noexcept {
    if (childEnd_ >= 0) ::close(childEnd_);
    childEnd_ = -1;
}

void LpMessages::Drain() noexcept {
    if (ownEnd_ < 0) return;
    char buffer[1024];
    for (;;) {
        ssize_t n = ::read(ownEnd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text_.append(buffer, static_cast<std::size_t>(n));
        // Trimming waits until the text passes 8192 bytes and then leaves the last 4096, so a
        // flood is not shifted at each read.
        if (text_.size() > 2 * kKeptBytes) text_.erase(0, text_.size() - kKeptBytes);
    }
}

void LpMessages::Close() noexcept {
    Drain();
    CloseChildEnd();
    if (ownEnd_ >= 0) ::close(ownEnd_);
    ownEnd_ = -1;
}

// Works from the end and skips empty lines: "a\r\n\nb\n" with two lines finds b, then puts a
// before it, giving "a b".
std::string LpMessages::Tail(std::string_view text, int lines) {
    std::vector<std::string_view> found;
    while (!text.empty() && static_cast<int>(found.size()) < lines) {
        std::size_t end = text.find_last_not_of("\r\n");
        if (end == std::string_view::npos) break;
        text = text.substr(0, end + 1);
        std::size_t start = text.find_last_of('\n');
        start = start == std::string_view::npos ? 0 : start + 1;
        found.insert(found.begin(), text.substr(start));
        text = text.substr(0, start);
    }
    std::string joined;
    for (std::string_view line : found) {
        if (!joined.empty()) joined += ' ';
        joined += line;
    }
    return joined;
}

}  // namespace console
