#include "console/console.h"

#include <cassert>

namespace console {
namespace {

Console* current = nullptr;

}  // namespace

Console& Current() {
    assert(current != nullptr && "no console installed");
    return *current;
}

void SetCurrent(Console* console) { current = console; }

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
    screen_.SetCursor(1, 1);
}

void Console::Locate(int row, int column) { screen_.SetCursor(row, column); }

void Console::ShowCursor(bool visible) { screen_.SetCursorVisible(visible); }

void Console::PutCharacter(std::uint8_t character) {
    int row = screen_.CursorRow();
    int column = screen_.CursorColumn();
    screen_.Write(TextScreen::IndexOf(row, column), MakeCell(character, attribute_));
    if (column < kScreenColumns) {
        screen_.SetCursor(row, column + 1);
    } else {
        // Past the last column the text goes on at the start of the next row.
        NewLine();
    }
}

void Console::NewLine() {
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
    Print(text);
    // A text that ended exactly at the last column has already moved to the next row.
    if (!(text.size() > 0 && screen_.CursorColumn() == 1 &&
          text.size() % kScreenColumns == 0)) {
        NewLine();
    }
}

std::string Console::Inkey() {
    Present();
    return ReadKeyNoWait();
}

std::string Console::WaitKey() {
    Present();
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
