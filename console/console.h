// The console services that the shell, the viewer and the print job rely on: the text screen,
// the keyboard, the printer, the speaker, sequential text files and the free string space.
// The screen, printer-column and file logic is the same everywhere and lives here; what
// reaches the outside world (the terminal, the spooler, the speaker) is the platform's, behind
// the virtual hooks, so the same program runs on the terminal and headless in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/string_space.h"
#include "console/text_file.h"
#include "console/text_screen.h"

namespace console {

// Extended keys are a character of code 0 and the PC scan code.
namespace scan {
constexpr int kAltQ = 16, kAltR = 19, kAltA = 30, kAltL = 38, kAltZ = 44, kAltX = 45, kAltC = 46;
constexpr int kAltM = 50, kF1 = 59, kF3 = 61, kF10 = 68, kHome = 71, kUp = 72, kPgUp = 73;
constexpr int kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81, kInsert = 82;
constexpr int kDelete = 83, kShiftTab = 15, kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117;
constexpr int kCtrlPgDn = 118, kCtrlHome = 119, kCtrlPgUp = 132, kF11 = 133, kF12 = 134;
}  // namespace scan

inline std::string ExtendedKey(int scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

// Receives the bytes of print jobs. A job begins with its first output. Faults are raised as
// NumberedError 25 (device fault) or 27 (out of paper).
class PrinterDevice {
 public:
    virtual ~PrinterDevice() = default;
    virtual void Write(std::string_view bytes) = 0;
    // Submits the job, if one was begun; raises 25 when the spooler failed with it.
    virtual void EndJob() = 0;
    // Throws the job away without submitting it (after a fault, before a restart).
    virtual void DiscardJob() noexcept = 0;
    // Ends a page's number line and the two empty lines below it. A PC printer gets three line
    // ends; a printer of sheets may end the sheet there instead.
    virtual void WritePageFoot() { Write("\r\n\r\n\r\n"); }
    // Why the last job failed, in one line; empty where the device cannot tell.
    virtual std::string FaultReason() const { return {}; }
};

// Raised from a wait for the printer when the user stops the print there (Q or Escape). The
// job has then ended with what was handed over; it is no fault.
struct PrintStopped {};

class Console {
 public:
    Console();
    virtual ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    TextScreen& Screen() { return screen_; }
    const TextScreen& Screen() const { return screen_; }

    // Screen. Colours are the PC's: foreground 0-15 (+16 blink), background 0-7.
    void SelectTextMode();  // mode 0: 80 x 25, page 0, cleared in the current colours
    void SetColor(int foreground, int background);
    std::uint8_t Attribute() const { return attribute_; }
    void Cls();  // blanks in the current background, cursor to row 1, column 1
    void Locate(int row, int column);
    void ShowCursor(bool visible);
    void Print(std::string_view text);      // at the cursor; the cursor stays after the text
    void PrintLine(std::string_view text);  // the same, then a line end
    int CursorRow() const { return screen_.CursorRow(); }
    int CursorColumn() const { return screen_.CursorColumn(); }
    // 7 for a colour display, 1 for a monochrome one. The retrace wait is never used.
    virtual int AdapterCode() const = 0;

    // Keyboard: "" when no key is waiting, one character for an ordinary key, and 0 plus the
    // scan code for an extended key. Both first bring the screen up to date on the display.
    std::string Inkey();
    std::string WaitKey();

    // Printer. A line end is CR LF, as a PC printer receives it.
    void LPrint(std::string_view text);
    void LPrintLine(std::string_view text);
    // Moves the print position to column n (from 1), ending the line first when it is past n.
    void LPrintTab(int column);
    void LPrintPageFoot();
    void EndPrintJob();
    void DiscardPrintJob() noexcept;
    // A print of `fileName` that was given up after a fault: one line naming it and the
    // device's reason, for the standard error once the terminal has been given back.
    void NotePrintFailure(std::string_view fileName);
    const std::vector<std::string>& PrintFailures() const { return printFailures_; }

    // Speaker: a tone in hertz for a duration in timer ticks (18.2 per second).
    void Sound(int hertz, double ticks);

    // Sequential text file number 1.
    TextFile& File1() { return file1_; }
    void CloseAllFiles() { file1_.Close(); }

    // Brings the screen to the display now (also done by the key reads and at the end).
    virtual void Present() = 0;
    // The display's picture is no longer to be trusted (another process may have written to
    // the terminal): the next Present sends the whole screen from the cells, not only what
    // changed.
    virtual void RepaintDisplay() = 0;

 protected:
    virtual std::string ReadKeyNoWait() = 0;
    virtual std::string ReadKeyWaiting() = 0;
    virtual PrinterDevice& Printer() = 0;
    virtual void PlayTone(int hertz, double ticks) = 0;

 private:
    // Writes one character at the cursor; true when it filled the row's last column.
    bool PutCharacter(std::uint8_t character);
    void NewLine();

    TextScreen screen_;
    std::uint8_t attribute_ = 0x07;
    bool wrapPending_ = false;  // the screen's last cell was written; scroll before the next
    int printerColumn_ = 1;
    std::vector<std::string> printFailures_;
    TextFile file1_;
};

// The console in use: the program's terminal, or a test's headless console.
Console& Current();
void SetCurrent(Console* console);
// The console in use, or nullptr before one is installed.
Console* CurrentOrNull();

}  // namespace console
