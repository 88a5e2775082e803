// The console for tests: the same cell buffer and cursor, a scripted keyboard, a recording
// printer with injectable faults, a recorded speaker. A waiting read on an empty script, or a
// program that polls an empty script without end, fails the test at once instead of hanging.
#pragma once

#include <cstddef>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"

namespace console {

// Thrown when the program waits for a key that the test never scripted. It is no
// std::exception on purpose, so that no trap of the program turns it into an error screen.
struct ScriptExhausted {
    std::string What;
};

struct RecordedTone {
    int Hertz;
    double Ticks;
    bool operator==(const RecordedTone&) const = default;
};

class RecordingPrinter : public PrinterDevice {
 public:
    void Write(std::string_view bytes) override;
    void EndJob() override;
    void DiscardJob() noexcept override;

    // Raises `number` (25 or 27) at the write that would complete printed line `line` of the
    // job counted from 1 (each CR LF ends a line); `times` faults, each in a new job.
    void InjectFault(int number, int line, int times = 1);
    // Makes EndJob raise 25, as a spooler that exits with a failure does.
    void FailAtEnd(bool fail) { failAtEnd_ = fail; }

    const std::string& Pending() const { return pending_; }  // the job being printed
    const std::vector<std::string>& Submitted() const { return submitted_; }
    int Discarded() const { return discarded_; }

 private:
    std::string pending_;
    bool jobOpen_ = false;
    std::vector<std::string> submitted_;
    int discarded_ = 0;
    int faultNumber_ = 0;
    int faultLine_ = 0;
    int faultsLeft_ = 0;
    bool faultedInJob_ = false;  // one injected fault per job at most
    bool failAtEnd_ = false;
};

class HeadlessConsole : public Console {
 public:
    HeadlessConsole();
    ~HeadlessConsole() override;

    // Keys in DOS key values ("a", "\x1b", ExtendedKey(scan::kDown)).
    void AddKey(std::string key) { keys_.push_back({std::move(key), false}); }
    void AddKeys(const std::vector<std::string>& keys);
    // A key that the user presses only once the program waits for one: the non-waiting reads
    // before that wait do not see it (nor the keys scripted after it).
    void AddKeyAfterWait(std::string key) { keys_.push_back({std::move(key), true}); }
    std::size_t KeysLeft() const { return keys_.size(); }
    // How many empty non-waiting reads in a row count as a program that polls for ever.
    void SetPollLimit(std::size_t polls) { pollLimit_ = polls; }

    RecordingPrinter& Recorder() { return printer_; }
    const std::vector<RecordedTone>& Tones() const { return tones_; }
    void SetAdapterCode(int code) { adapterCode_ = code; }
    int AdapterCode() const override { return adapterCode_; }
    int Presents() const { return presents_; }
    void Present() override { ++presents_; }
    // How many times the display was asked to be sent whole.
    int Repaints() const { return repaints_; }
    void RepaintDisplay() override { ++repaints_; }

    // The screen as text: 25 rows of 80 bytes (code page 437), and the attributes alike.
    std::string Row(int row) const;
    std::string Text(int row, int column, int length) const;
    std::uint8_t AttributeAt(int row, int column) const;

 protected:
    std::string ReadKeyNoWait() override;
    std::string ReadKeyWaiting() override;
    PrinterDevice& Printer() override { return printer_; }
    void PlayTone(int hertz, double ticks) override { tones_.push_back({hertz, ticks}); }

 private:
    struct ScriptedKey {
        std::string Key;
        bool AfterWait;
    };
    std::deque<ScriptedKey> keys_;
    std::size_t emptyPolls_ = 0;
    std::size_t pollLimit_ = 1000000;
    RecordingPrinter printer_;
    std::vector<RecordedTone> tones_;
    int adapterCode_ = 7;
    int presents_ = 0;
    int repaints_ = 0;
    Console* previous_ = nullptr;
};

}  // namespace console
