// What the renderer sends to the terminal, in bytes, for the screens the viewer shows: the
// first paint of its framed 78 x 22 window, one changed cell, no change at all, the window's
// text rows moved up by one (the Down key), with and without the scroll-bar marker moving,
// moved down by one (the Up key), and a new page; each with the time a Present takes. The terminal
// is xterm-256color at 80 x 25; the output goes to a file whose growth is the count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "console/terminal/terminal_console.h"

namespace {

constexpr std::uint8_t kWindow = 31;      // bright white on blue
constexpr std::uint8_t kScrollBar = 113;  // blue on light grey
constexpr int kTextRows = 22;
constexpr int kTextColumns = 78;

struct Terminal {
    int Output = -1;
    int Input = -1;
    std::unique_ptr<console::TerminalConsole> Console;

    Terminal() {
        char name[] = "/tmp/bench_render_XXXXXX";
        Output = mkstemp(name);
        unlink(name);
        Input = open("/dev/null", O_RDONLY);
        console::TerminalOptions options;
        options.InputFd = Input;
        options.OutputFd = Output;
        options.TermName = "xterm-256color";
        options.Rows = 25;
        options.Columns = 80;
        options.RequireTerminal = false;
        std::string whyNot;
        Console = console::OpenTerminalConsole(options, whyNot);
        if (!Console) std::fprintf(stderr, "bench_render: %s\n", whyNot.c_str());
    }
    ~Terminal() {
        Console.reset();
        close(Output);
        close(Input);
    }
    long Written() const {
        struct stat info {};
        fstat(Output, &info);
        return static_cast<long>(info.st_size);
    }
    // Bytes sent by one Present.
    long Present() {
        long before = Written();
        Console->Present();
        return Written() - before;
    }
    void Put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
        Console->Screen().Write(console::TextScreen::IndexOf(row, column),
                                console::MakeCell(character, attribute));
    }
};

// Line n of a manual-like document: text of varying length, blank to the window's width.
std::string DocumentLine(int n) {
    static const std::string kWords =
        "The dealer shuffles the deck and deals seven cards to each player in turn, "
        "starting at the left; the rest form the stock. ";
    std::string line = "  " + std::to_string(n) + ". ";
    int length = 30 + (n * 37) % 46;
    while (static_cast<int>(line.size()) < length) line += kWords[line.size() % kWords.size()];
    line.resize(kTextColumns, ' ');
    return line;
}

void DrawText(Terminal& terminal, int firstLine) {
    for (int row = 0; row < kTextRows; ++row) {
        std::string line = DocumentLine(firstLine + row);
        for (int column = 0; column < kTextColumns; ++column) {
            terminal.Put(2 + row, 2 + column, static_cast<std::uint8_t>(line[column]), kWindow);
        }
    }
}

// The right border is the vertical scroll bar: an arrow at each end, the position diamond
// and shaded blocks between.
void DrawMarker(Terminal& terminal, int markerRow) {
    for (int row = 3; row <= 22; ++row) {
        terminal.Put(row, 80, row == markerRow ? 0x04 : 0xB1, kScrollBar);
    }
}

// The viewer's frame: double lines with the title on top, the scroll bars on the right border
// and along the bottom, and the key-help line on row 25. The viewer hides the cursor.
void DrawFrame(Terminal& terminal) {
    terminal.Console->ShowCursor(false);
    const std::string title = "[MANUAL.TXT]";
    for (int column = 1; column <= 80; ++column) {
        std::uint8_t top = column == 1 ? 0xC9 : column == 80 ? 0xBB : 0xCD;
        terminal.Put(1, column, top, kWindow);
    }
    for (std::size_t i = 0; i < title.size(); ++i) {
        terminal.Put(1, 35 + static_cast<int>(i), static_cast<std::uint8_t>(title[i]), kWindow);
    }
    const std::string bottom = "\xC8\x1B\x04" + std::string(75, '\xB1') + "\x1A\xBC";
    for (int column = 1; column <= 80; ++column) {
        bool bar = column > 1 && column < 80;
        terminal.Put(24, column, static_cast<std::uint8_t>(bottom[column - 1]),
                     bar ? kScrollBar : kWindow);
    }
    for (int row = 2; row <= 23; ++row) terminal.Put(row, 1, 0xBA, kWindow);
    terminal.Put(2, 80, 0x18, kScrollBar);
    terminal.Put(23, 80, 0x19, kScrollBar);
    DrawMarker(terminal, 3);
    const std::string help = " ESC-Exit   \x18\x19-Scroll   PgUp/PgDn-Page   F3-Search   P-Print";
    for (int column = 1; column <= 80; ++column) {
        std::size_t at = static_cast<std::size_t>(column - 1);
        terminal.Put(25, column, at < help.size() ? static_cast<std::uint8_t>(help[at]) : ' ',
                     kWindow);
    }
    DrawText(terminal, 1);
}

void Report(benchmark::State& state, long bytes, long iterations) {
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) /
                                                 static_cast<double>(iterations ? iterations : 1));
}

void BM_FirstFullPaint(benchmark::State& state) {
    long bytes = 0;
    long iterations = 0;
    for (auto _ : state) {
        Terminal terminal;
        DrawFrame(terminal);
        bytes += terminal.Present();
        ++iterations;
    }
    Report(state, bytes, iterations);
}

void BM_OneChangedCell(benchmark::State& state) {
    Terminal terminal;
    DrawFrame(terminal);
    terminal.Present();
    long bytes = 0;
    long iterations = 0;
    for (auto _ : state) {
        terminal.Put(12, 40, iterations % 2 ? 'x' : 'y', kWindow);
        bytes += terminal.Present();
        ++iterations;
    }
    Report(state, bytes, iterations);
}

void BM_NoChange(benchmark::State& state) {
    Terminal terminal;
    DrawFrame(terminal);
    terminal.Present();
    long bytes = 0;
    long iterations = 0;
    for (auto _ : state) {
        bytes += terminal.Present();
        ++iterations;
    }
    Report(state, bytes, iterations);
}

// One Down (the 22 text rows move up by one and the next line comes in at the bottom), or
// one Up (they move down and the line before comes in at the top).
void Shift(benchmark::State& state, int step, bool moveMarker) {
    Terminal terminal;
    DrawFrame(terminal);
    int firstLine = step > 0 ? 1 : 1000000;
    DrawText(terminal, firstLine);
    terminal.Present();
    long bytes = 0;
    long iterations = 0;
    for (auto _ : state) {
        firstLine += step;
        DrawText(terminal, firstLine);
        if (moveMarker) DrawMarker(terminal, 3 + firstLine % 20);
        bytes += terminal.Present();
        ++iterations;
    }
    Report(state, bytes, iterations);
}

void BM_TextRowsUpByOne(benchmark::State& state) { Shift(state, 1, false); }
void BM_TextRowsUpByOneMarkerMoves(benchmark::State& state) { Shift(state, 1, true); }
void BM_TextRowsDownByOne(benchmark::State& state) { Shift(state, -1, false); }

void BM_NextPage(benchmark::State& state) {
    Terminal terminal;
    DrawFrame(terminal);
    terminal.Present();
    long bytes = 0;
    long iterations = 0;
    int firstLine = 1;
    for (auto _ : state) {
        firstLine += kTextRows;
        DrawText(terminal, firstLine);
        bytes += terminal.Present();
        ++iterations;
    }
    Report(state, bytes, iterations);
}

BENCHMARK(BM_FirstFullPaint)->Iterations(20);
BENCHMARK(BM_OneChangedCell);
BENCHMARK(BM_NoChange);
BENCHMARK(BM_TextRowsUpByOne);
BENCHMARK(BM_TextRowsUpByOneMarkerMoves);
BENCHMARK(BM_TextRowsDownByOne);
BENCHMARK(BM_NextPage);

}  // namespace

BENCHMARK_MAIN();
