// How fast the file window reads the document: the background indexer over a document of 699
// lines and more (one IndexOneLine step per line, as the key loop runs it between keys), and
// FillPage of a 22-row window. Besides the time, each prints the operating-system reads and
// seeks per line: a line costs one move to its start and one read per 82 bytes, plus at most
// one relative move past its line end; the indexer and the page fill add their end test (one
// read and one move back) per line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "console/file_services.h"
#include "support/file_handle.h"
#include "tests/common/temp_folder.h"
#include "viewer/file_window.h"
#include "viewer/viewer_state.h"

namespace {

constexpr std::int16_t kHeight = 22;

// 1,000 lines of `length` characters with a tab now and then, each ended by CR LF.
std::string Document(std::size_t length) {
    std::string bytes;
    for (int line = 1; line <= 1000; ++line) {
        std::string text = "line " + std::to_string(line) + "\t";
        text.resize(length, static_cast<char>('a' + line % 26));
        bytes += text + "\r\n";
    }
    return bytes;
}

// Opens DOC.TXT the way the viewer does before its first fill.
void OpenDocument() {
    viewer::ResetViewerState();
    viewer::ViewerState& s = viewer::State();
    s.Height = kHeight;
    s.Width = 78;
    s.ReadBuffer = console::String(viewer::kReadBufferLength, ' ');
    s.WindowLines.assign(kHeight + 1, console::String());
    s.IndexCapacity = viewer::kIndexCapacity;
    s.LineOffsetTable.assign(viewer::kIndexCapacity + 1, 0);
    support::FileOpen("DOC.TXT", s.FileHandle);
}

void CloseDocument() { support::FileClose(viewer::State().FileHandle); }

struct CallTally {
    std::uint64_t Reads = 0;
    std::uint64_t Seeks = 0;
    void Add(const console::HandleCallCounts& before) {
        Reads += console::HandleCalls().Reads - before.Reads;
        Seeks += console::HandleCalls().Seeks - before.Seeks;
    }
};

void Report(benchmark::State& state, const CallTally& calls, double lines) {
    state.counters["reads/line"] = static_cast<double>(calls.Reads) / lines;
    state.counters["seeks/line"] = static_cast<double>(calls.Seeks) / lines;
    state.SetItemsProcessed(static_cast<std::int64_t>(lines));
}

// Indexes lines 23 to 699 one step at a time, after the first fill; the calls counted are
// those of the indexer steps, the step that finds the end included.
void BM_IndexDocument(benchmark::State& state) {
    testing_support::TempFolder folder;
    folder.Write("DOC.TXT", Document(static_cast<std::size_t>(state.range(0))));
    double lines = 0;
    CallTally calls;
    for (auto _ : state) {
        state.PauseTiming();
        OpenDocument();
        viewer::LoadFirstWindow();
        std::int16_t first = viewer::State().IndexedLines;
        console::HandleCallCounts before = console::HandleCalls();
        state.ResumeTiming();
        while (viewer::State().IndexComplete == 0) viewer::IndexOneLine();
        state.PauseTiming();
        calls.Add(before);
        lines += viewer::State().IndexedLines - first;
        CloseDocument();
        state.ResumeTiming();
    }
    Report(state, calls, lines);
}
BENCHMARK(BM_IndexDocument)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);

// One page fill of 22 rows from line 23 on, the file where PgDn leaves it.
void BM_FillPage(benchmark::State& state) {
    testing_support::TempFolder folder;
    folder.Write("DOC.TXT", Document(static_cast<std::size_t>(state.range(0))));
    OpenDocument();
    viewer::LoadFirstWindow();
    viewer::ViewerState& s = viewer::State();
    console::HandleCallCounts before = console::HandleCalls();
    CallTally calls;
    std::int64_t pages = 0;
    for (auto _ : state) {
        s.NextLine = kHeight + 1;
        support::FileSeek(s.FileHandle, s.LineOffsetTable[kHeight + 1] - 1);
        viewer::FillPage();
        benchmark::DoNotOptimize(s.WindowLines[kHeight].data());
        ++pages;
    }
    calls.Add(before);
    Report(state, calls, static_cast<double>(pages * kHeight));
    CloseDocument();
}
BENCHMARK(BM_FillPage)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
