// The printer of the real system: each print job goes to the print spooler's `lp` command,
// started without a shell at the job's first output and fed the job's bytes unchanged on its
// standard input. The job is queued when its input ends and lp exits with success.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace console {

class SpoolerPrinter : public PrinterDevice {
 public:
    // `command` is found on PATH; lp's own output (its request id, its complaints) goes to
    // /dev/null, never to the screen. A write that makes no progress for `stallLimit`, or an
    // lp that takes longer than that to finish, is a printer fault.
    explicit SpoolerPrinter(std::vector<std::string> command = {"lp", "-s", "-o", "raw"},
                            std::chrono::milliseconds stallLimit = std::chrono::seconds(10));
    ~SpoolerPrinter() override;
    SpoolerPrinter(const SpoolerPrinter&) = delete;
    SpoolerPrinter& operator=(const SpoolerPrinter&) = delete;

    // Raise NumberedError 25 when lp cannot be started, has failed or stopped reading, and 27
    // when a write is refused for lack of space.
    void Write(std::string_view bytes) override;
    void EndJob() override;
    // Stops lp before it sees the end of its input, so nothing of the job is queued.
    void DiscardJob() noexcept override;

    bool JobRunning() const { return child_ > 0; }

    // While a write or the end of a job waits for lp, `hook` runs at least every kWaitSlice, so
    // that what happened meanwhile (a signal to act on) is not held up for the stall limit.
    // It may throw; the job then stays as it is, to be ended or discarded.
    static constexpr std::chrono::milliseconds kWaitSlice{50};
    void SetWaitHook(std::function<void()> hook) { waitHook_ = std::move(hook); }

 private:
    void Start();
    void ThrowIfChildEnded();
    void WriteSome(std::string_view& bytes);
    void WaitToWrite();
    bool WaitForChild(std::chrono::milliseconds limit, int& status) noexcept;
    bool WaitForChildWithHook(int& status);
    void ClosePipe() noexcept;
    void Fail(int number);

    std::vector<std::string> command_;
    std::chrono::milliseconds stallLimit_;
    pid_t child_ = -1;
    int pipe_ = -1;        // our end of lp's standard input
    bool failed_ = false;  // the job failed; nothing more of it may reach a spooler
    std::function<void()> waitHook_;
};

}  // namespace console
