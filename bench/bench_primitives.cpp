// How fast the viewer's window repaint and the frame's screen save and restore run on the cell
// buffer: a full 78 x 22 window of ScreenPrintLines, in the window colour and keeping the
// colours, and ScreenSave / ScreenRestore of the 80 x 24 frame rectangle.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/headless/headless_console.h"
#include "support/text_screen.h"

namespace {

constexpr std::int16_t kWidth = 78;
constexpr std::int16_t kHeight = 22;
constexpr std::int16_t kWindowColor = 31;

// The window's lines as the viewer holds them: element 0 unused, rows 1 to 22, of mixed
// lengths so that some rows end in blanks.
std::vector<console::String> WindowLines() {
    std::vector<console::String> lines(kHeight + 1);
    for (int row = 1; row <= kHeight; ++row) {
        const std::string text(static_cast<std::size_t>(20 + (row * 13) % 100),
                               static_cast<char>('A' + row % 26));
        lines[static_cast<std::size_t>(row)] = console::ToString(text);
    }
    return lines;
}

void RepaintWindow(benchmark::State& state, std::int16_t attribute, std::int16_t leftColumn) {
    console::HeadlessConsole console;
    const std::vector<console::String> lines = WindowLines();
    console.Screen().SetCursor(2, 2);
    for (auto _ : state) {
        support::ScreenPrintLines(lines, 1, kHeight, leftColumn, kWidth, attribute);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_ScreenPrintLinesWindow(benchmark::State& state) { RepaintWindow(state, kWindowColor, 1); }
void BM_ScreenPrintLinesKeepColours(benchmark::State& state) { RepaintWindow(state, -1, 1); }
void BM_ScreenPrintLinesShifted(benchmark::State& state) { RepaintWindow(state, kWindowColor, 40); }

void BM_ScreenSaveFrame(benchmark::State& state) {
    console::HeadlessConsole console;
    std::vector<std::int16_t> saved(
        static_cast<std::size_t>(support::RegionCellCount(1, 1, 24, 80)) + 2);
    for (auto _ : state) {
        support::ScreenSave(1, 1, 24, 80, saved, 1);
        benchmark::DoNotOptimize(saved.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 80 * 24);
}

void BM_ScreenRestoreFrame(benchmark::State& state) {
    console::HeadlessConsole console;
    std::vector<std::int16_t> saved(
        static_cast<std::size_t>(support::RegionCellCount(1, 1, 24, 80)) + 2);
    for (std::size_t i = 0; i < saved.size(); ++i)
        saved[i] = static_cast<std::int16_t>(0x1F00 + 'a' + i % 26);
    for (auto _ : state) {
        support::ScreenRestore(1, 1, 24, 80, saved, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 80 * 24);
}

}  // namespace

BENCHMARK(BM_ScreenPrintLinesWindow);
BENCHMARK(BM_ScreenPrintLinesKeepColours);
BENCHMARK(BM_ScreenPrintLinesShifted);
BENCHMARK(BM_ScreenSaveFrame);
BENCHMARK(BM_ScreenRestoreFrame);

BENCHMARK_MAIN();
