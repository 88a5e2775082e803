#include "console/console.h"

#include <cstdio>
#include <cstdlib>

#include "console/file_services.h"

namespace console {
namespace {

Console* current = nullptr;

}  // namespace

Console& Current() {
    // A call before any console is installed is a bug in the program's start-up; stop at once
    // rather than write through a null pointer in a build without assertions.
    if (current == nullptr) {
        std::fputs("manual: no console installed\n", stderr);
        std::abort();
    }
    return *current;
}

void SetCurrent(Console* console) { current = console; }

Console* CurrentOrNull() { return current; }

Console::Console() = default;
Console::~Console() = default;

void Console::SelectTextMode() {
    screen_.SetShape(CursorShape{});
    Cls();
}

void Console::SetColor(int foreground, int background) {
    // Foregrounds 16 to 31 are 0 to 15 blinking.
    int attribute = (foreground & 15) | ((background & 7) << 4);
    if (foreground & 16) attribute |= 0x80;
    attribute_ = static_cast<std::uint8_t>(attribute);
}

void Console::Cls() {
    // The screen is cleared to the background colour; the foreground stays the current one.
    screen_.Fill(MakeCell(' ', attribute_));
    wrapPending_ = false;
    screen_.SetCursor(1, 1);
}

void Console::Locate(int row, int column) {
    wrapPending_ = false;
    screen_.SetCursor(row, column);
}

void Console::ShowCursor(bool visible) { screen_.SetCursorVisible(visible); }

bool Console::PutCharacter(std::uint8_t character) {
    if (wrapPending_) NewLine();
    int row = screen_.CursorRow();
    int column = screen_.CursorColumn();
    screen_.Write(TextScreen::IndexOf(row, column), MakeCell(character, attribute_));
    if (column < kScreenColumns) {
        screen_.SetCursor(row, column + 1);
    } else if (row < kScreenRows) {
        // Past the last column the text goes on at the start of the next row.
        screen_.SetCursor(row + 1, 1);
    } else {
        // The screen's last cell: the screen scrolls only when more text follows, so a
        // status line of 80 characters on row 25 stays where it was printed.
        wrapPending_ = true;
    }
    return column == kScreenColumns;
}

void Console::NewLine() {
    wrapPending_ = false;
    int row = screen_.CursorRow();
    if (row < kScreenRows) {
        screen_.SetCursor(row + 1, 1);
    } else {
        screen_.ScrollUp(attribute_);
        screen_.SetCursor(kScreenRows, 1);
    }
}

void Console::Print(std::string_view text) {
    for (char c : text) PutCharacter(static_cast<std::uint8_t>(c));
}

void Console::PrintLine(std::string_view text) {
    bool filledLastColumn = false;
    for (char c : text) filledLastColumn = PutCharacter(static_cast<std::uint8_t>(c));
    // A text that ended exactly at the last column has already moved to the next row; only on
    // the last row, where that move waits for more output, does the line end scroll.
    if (!filledLastColumn || wrapPending_) NewLine();
}

// Whatever the program reads after looking for a key is read from the file as it is then.
std::string Console::Inkey() {
    Present();
    EndReadStep();
    return ReadKeyNoWait();
}

std::string Console::WaitKey() {
    Present();
    EndReadStep();
    return ReadKeyWaiting();
}

void Console::LPrint(std::string_view text) {
    if (text.empty()) return;
    Printer().Write(text);
    printerColumn_ += static_cast<int>(text.size());
}

void Console::LPrintLine(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    Printer().Write(line);
    printerColumn_ = 1;
}

void Console::LPrintTab(int column) {
    if (column < 1) column = 1;
    std::string bytes;
    if (printerColumn_ > column) {
        bytes += "\r\n";
        printerColumn_ = 1;
    }
    bytes.append(static_cast<std::size_t>(column - printerColumn_), ' ');
    if (!bytes.empty()) Printer().Write(bytes);
    printerColumn_ = column;
}

void Console::LPrintPageFoot() {
    Printer().WritePageFoot();
    printerColumn_ = 1;
}

void Console::NotePrintFailure(std::string_view fileName) {
    std::string reason = Printer().FaultReason();
    std::string line(fileName);
    line += " was not printed: ";
    line += reason.empty() ? std::string("the printer reported a fault") : reason;
    printFailures_.push_back(std::move(line));
}

void Console::EndPrintJob() {
    printerColumn_ = 1;
    Printer().EndJob();
}

void Console::DiscardPrintJob() noexcept {
    printerColumn_ = 1;
    Printer().DiscardJob();
}

void Console::Sound(int hertz, double ticks) {
    Present();
    PlayTone(hertz, ticks);
}

}  // namespace console
