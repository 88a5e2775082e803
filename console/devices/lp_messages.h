// What lp writes on its standard error, kept for the line that tells the user why a print
// failed: the tail of it, read from a pipe while the job runs so that lp never waits on it.
#pragma once

#include <string>
#include <string_view>

#include "console/quoted_name.h"

namespace console {

class LpMessages {
 public:
    LpMessages() = default;
    ~LpMessages();
    LpMessages(const LpMessages&) = delete;
    LpMessages& operator=(const LpMessages&) = delete;

    // Opens a new pipe for the next lp, forgetting what the last one said; false when none
    // can be made (lp's messages then go nowhere). ChildEnd is the descriptor to give lp.
    bool Open();
    int ChildEnd() const { return childEnd_; }
    void CloseChildEnd() noexcept;
    // Takes what has come without waiting; after lp has ended, everything it wrote.
    void Drain() noexcept;
    void Close() noexcept;

    // The last one or two lines, joined, with control bytes and broken UTF-8 quoted as \xhh.
    std::string LastLines() const { return QuotedText(Tail(text_, 2)); }

    static std::string Tail(std::string_view text, int lines);

 private:
    int ownEnd_ = -1;
    int childEnd_ = -1;
    std::string text_;
};

}  // namespace console
