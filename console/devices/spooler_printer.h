// The printer of the real system: each print job goes to the print spooler's `lp` command,
// started without a shell at the job's first output and fed the job on its standard input, in
// the form its destination prints (the PC's bytes for a raw or text-only queue, UTF-8 sheets
// for every other). The job is queued when its input ends and lp exits with success.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/devices/lp_messages.h"
#include "console/devices/sheet_text.h"

namespace console {

class SpoolerPrinter : public PrinterDevice {
 public:
    // A job's form and the command that takes it, chosen when the job starts; the planner may
    // wait (for the scheduler), running the wait hook meanwhile.
    struct JobPlan {
        JobForm Form = JobForm::Pc;
        std::vector<std::string> Command;
    };
    using Planner = std::function<JobPlan(const std::function<void()>& waitHook)>;

    // Each job in the form of the destination lp would use, read from the scheduler.
    SpoolerPrinter();
    // Every job in the PC form to `command`, found on PATH.
    explicit SpoolerPrinter(std::vector<std::string> command,
                            std::chrono::milliseconds stallLimit = kStallLimit);
    SpoolerPrinter(Planner planner, std::chrono::milliseconds stallLimit);
    ~SpoolerPrinter() override;
    SpoolerPrinter(const SpoolerPrinter&) = delete;
    SpoolerPrinter& operator=(const SpoolerPrinter&) = delete;

    // lp's output goes to /dev/null, never to the screen; its standard error is kept for the
    // fault's reason. A write that makes no progress for the stall limit, or an lp that takes
    // longer than that to finish, is a printer fault, as a PC printer's time-out was.
    static constexpr std::chrono::milliseconds kStallLimit{10'000};

    // Raise NumberedError 25 when lp cannot be started, has failed or stopped reading, and 27
    // when a write is refused for lack of space.
    void Write(std::string_view bytes) override;
    void WritePageFoot() override;
    void EndJob() override;
    // Stops lp before it sees the end of its input, so nothing of the job is queued.
    void DiscardJob() noexcept override;
    // Why the last job failed, in one line.
    std::string FaultReason() const override { return reason_; }

    bool JobRunning() const { return child_ > 0; }
    JobForm Form() const { return form_; }

    // While a print waits for the spooler, `hook` runs at least every kWaitSlice, so that what
    // happened meanwhile (a signal, a key) is not held up for the stall limit. When it throws
    // PrintStopped, the job ends with what was handed over (lp is given kStopGrace to queue it,
    // then stopped) and PrintStopped goes on; anything else it throws leaves the job as it is,
    // to be ended or discarded.
    static constexpr std::chrono::milliseconds kWaitSlice{50};
    static constexpr std::chrono::milliseconds kStopGrace{150};
    // An lp that was told to end (SIGTERM) and has not is killed after this.
    static constexpr std::chrono::milliseconds kKillGrace{100};
    void SetWaitHook(std::function<void()> hook) { waitHook_ = std::move(hook); }

 private:
    void Start();
    void Spawn(std::vector<std::string>& command);
    void Send(std::string_view bytes);
    void ThrowIfChildEnded();
    void WriteSome(std::string_view& bytes);
    [[noreturn]] void FailAsInputClosed();
    void WaitToWrite();
    bool WaitForChild(std::chrono::milliseconds limit, int& status) noexcept;
    bool WaitForChildWithHook(int& status);
    void RunHook();
    void Stop() noexcept;
    void Kill() noexcept;
    void ClosePipe() noexcept;
    [[noreturn]] void Fail(int number, std::string reason);
    std::string ReasonOfEnd(int status);

    Planner planner_;
    std::chrono::milliseconds stallLimit_;
    JobForm form_ = JobForm::Pc;
    std::string program_;  // the command's name, for the reasons
    pid_t child_ = -1;
    int pipe_ = -1;        // our end of lp's standard input
    bool failed_ = false;  // the job failed; nothing more of it may reach a spooler
    std::string reason_;
    LpMessages messages_;
    std::function<void()> waitHook_;
};

}  // namespace console
