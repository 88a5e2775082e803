// A child process on its own pseudo-terminal, as a terminal emulator runs one: the child is a
// session leader with the pty as its controlling terminal and as its standard input, output
// and error. The harness keeps its own descriptor of the terminal side open, so the pty's modes
// outlive the child and can be compared after it has gone.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct PtySize {
    int Rows = 25;
    int Columns = 80;
};

// How a child ended: its exit code, or the signal that killed it.
struct ExitState {
    bool Exited = false;
    int Code = 0;
    bool Signalled = false;
    int Signal = 0;
    std::string Describe() const;
};

class PtyProcess {
 public:
    // Starts argv[0] (a path) in directory with exactly the environment given ("NAME=value").
    PtyProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& directory, PtySize size);
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    pid_t Pid() const { return pid_; }

    // Waits up to the timeout for output and returns what could be read ("" when none came).
    std::string Read(std::chrono::milliseconds timeout);
    void Write(const std::string& bytes);
    // Writes to the terminal as another process with the pty open does (a talk or wall
    // message, a background job): the bytes reach the screen past the child.
    void WriteFromElsewhere(const std::string& bytes);

    // Sets the pty's window size; the kernel sends SIGWINCH to the child's process group.
    void Resize(PtySize size);
    void SendSignal(int signal);

    // The exit state once the child has ended (reaps it without waiting).
    const std::optional<ExitState>& Poll();
    // The processor time the child and its waited-for children used, once it has been reaped.
    std::chrono::microseconds CpuTime() const { return cpuTime_; }

    // Closes the terminal's other end, as a terminal emulator that goes away does: the kernel
    // hangs the pty up. Nothing can be read from or written to the child afterwards.
    void CloseTerminal();

    // The pty's current modes, read through the terminal side, and the modes it had before the
    // child started.
    termios Modes() const;
    const termios& InitialModes() const { return initialModes_; }
    // Sets the pty's modes, as a shell does when it takes the terminal back from a job.
    void SetModes(const termios& modes);
    // Takes the bytes typed into the pty that nobody has read (call it once the child is gone).
    std::string TakeUnreadInput();
    // Makes the child's terminal non-blocking or blocking again, as another program sharing its
    // open file description may leave it.
    void SetNonBlocking(bool on);
    // How many bytes of the child's output wait unread on the terminal's side.
    int UnreadOutput() const;

 private:
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    termios initialModes_{};
    std::optional<ExitState> exit_;
    std::chrono::microseconds cpuTime_{0};
};

// Runs a program without any terminal: stdin from /dev/null, stdout and stderr into pipes, in a
// new session, so there is no controlling terminal to fall back on either.
struct DetachedResult {
    ExitState Exit;
    std::string Stdout;
    std::string Stderr;
};
DetachedResult RunDetached(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment,
                           const std::string& directory, std::chrono::milliseconds timeout);

}  // namespace e2e
