// The console of the tests: everything the program sees of the outside world is scripted or
// recorded here, so a test can drive the program and read back its screen and print jobs.
#include "console/headless/headless_console.h"

#include <string_view>

#include "console/numbered_error.h"

namespace console {
namespace {

// Printed lines completed within the bytes: each CR LF ends one.
std::size_t CompletedLines(std::string_view bytes) {
    std::size_t lines = 0;
    // The search resumes after both bytes of a pair. A CR at the very end counts only once its LF
    // has arrived, so Write counts over the joined job and not over each piece.
    for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos;
         at = bytes.find("\r\n", at + 2)) {
        ++lines;
    }
    return lines;
}

}  // namespace

void RecordingPrinter::Write(std::string_view bytes) {
    if (bytes.empty()) return;
    jobOpen_ = true;
    if (faultsLeft_ > 0 && !faultedInJob_) {
        std::string after = pending_ + std::string(bytes);
        std::size_t target = static_cast<std::size_t>(faultLine_);
        if (CompletedLines(pending_) < target && CompletedLines(after) >= target) {
            --faultsLeft_;
            faultedInJob_ = true;
            throw NumberedError(faultNumber_);
        }
    }
    pending_.append(bytes);
}

void RecordingPrinter::EndJob() {
    if (!jobOpen_) return;
    // The job is closed before the possible throw, so a failed end leaves nothing open: its bytes
    // are dropped, and a later DiscardJob counts nothing.
    std::string job = std::move(pending_);
    pending_.clear();
    jobOpen_ = false;
    faultedInJob_ = false;
    if (failAtEnd_) throw NumberedError(err::kDeviceFault);
    submitted_.push_back(std::move(job));
}

void RecordingPrinter::DiscardJob() noexcept {
    if (!jobOpen_) return;
    pending_.clear();
    jobOpen_ = false;
    faultedInJob_ = false;
    ++discarded_;
}

// At most one fault is raised per job, so `times` spreads over that many jobs. A line of 0 or less
// never fires.
void RecordingPrinter::InjectFault(int number, int line, int times) {
    faultNumber_ = number;
    faultLine_ = line;
    faultsLeft_ = times;
}

// The console current until now is remembered and put back by the destructor, so nested consoles
// must end in reverse order.
HeadlessConsole::HeadlessConsole() : previous_(CurrentOrNull()) { SetCurrent(this); }

HeadlessConsole::~HeadlessConsole() { SetCurrent(previous_); }

void HeadlessConsole::AddKeys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) AddKey(key);
}

std::string HeadlessConsole::ReadKeyNoWait() {
    // A key marked AfterWait stays hidden from polling and holds back the keys behind it until
    // ReadKeyWaiting takes it. With a limit of 3, three polls in a row return empty and the fourth
    // throws.
    if (keys_.empty() || keys_.front().AfterWait) {
        if (emptyPolls_ >= pollLimit_) {
            throw ScriptExhausted{"the program polls the keyboard without end after " +
                                  std::to_string(emptyPolls_) + " empty reads"};
        }
        ++emptyPolls_;
        return "";
    }
    emptyPolls_ = 0;
    std::string key = std::move(keys_.front().Key);
    keys_.pop_front();
    return key;
}

std::string HeadlessConsole::ReadKeyWaiting() {
    if (keys_.empty()) throw ScriptExhausted{"the program waits for a key that was not scripted"};
    emptyPolls_ = 0;
    // The front key is taken whether or not it is marked AfterWait.
    std::string key = std::move(keys_.front().Key);
    keys_.pop_front();
    return key;
}

std::string HeadlessConsole::Row(int row) const { return Text(row, 1, kScreenColumns); }

std::string HeadlessConsole::Text(int row, int column, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) {
        text +=
            static_cast<char>(CellCharacter(Screen().Read(TextScreen::IndexOf(row, column + i))));
    }
    return text;
}

std::uint8_t HeadlessConsole::AttributeAt(int row, int column) const {
    return CellAttribute(Screen().Read(TextScreen::IndexOf(row, column)));
}

}  // namespace console
