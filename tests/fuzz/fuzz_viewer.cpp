// The whole program on the headless console: the shell starts, the viewer shows an arbitrary
// manual (in the shell's window or another geometry, with or without the filter) and carries
// out an arbitrary script of keys (scrolling, sideways shifts, F3 searches
// with typed texts, P with the print menu, the order form there or missing, a printer that
// fails at a chosen line, Escape), under AddressSanitizer and UndefinedBehaviorSanitizer.
//
// What must hold besides: the program never polls the keyboard without end while keys are
// left (it polls at most once per indexed line and once per printed line before a key comes);
// when the script runs out inside the viewer, the file window agrees with an independent
// reading of the manual and a match on show is where the search says; every print job that reached
// the printer is the file's complete printer output or that output up to a line where Q stopped it.
//
// Both files hold code page 437 text as it is or written out as UTF-8, with or without the
// byte-order mark; what the program shows, finds and prints is the text's.
//
// Input: the manual's bytes first; from the end, the options (the line ends and encodings of
// both files among them), the keys and the order form.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless/headless_console.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reference_reader.h"
#include "fuzz/search_invariants.h"
#include "fuzz/window_invariants.h"
#include "shell/program_shell.h"
#include "support/field_editor.h"
#include "support/file_handle.h"
#include "support/text_screen.h"
#include "tests/common/program_state.h"
#include "tests/common/reference_printout.h"
#include "viewer/search.h"
#include "viewer/view_document.h"
#include "viewer/viewer_state.h"

namespace {

using testing_support::PrintoutOfFile;
using testing_support::ReferencePrintout;

using console::ExtendedKey;
namespace scan = console::scan;

constexpr std::size_t kLongestManual = 32 * 1024;
constexpr std::size_t kLongestOrderForm = 2 * 1024;
constexpr std::size_t kMostKeys = 64;
// Polls of the viewer's indexer (two openings) and slack for the rest, before the printed lines.
constexpr std::size_t kPollsBesidesPrinting = 2 * 700 + 600;

// Keys in DOS key values: the viewer's keys, what the search prompt and the print menu take,
// and keys nobody handles.
const std::vector<std::string>& KeyAlphabet() {
    static const std::vector<std::string> keys = {
        ExtendedKey(scan::kDown),
        ExtendedKey(scan::kPgDn),
        ExtendedKey(scan::kUp),
        ExtendedKey(scan::kPgUp),
        ExtendedKey(scan::kLeft),
        ExtendedKey(scan::kRight),
        ExtendedKey(scan::kHome),
        ExtendedKey(scan::kEnd),
        ExtendedKey(scan::kCtrlLeft),
        ExtendedKey(scan::kF3),
        "\x1b",
        "\r",
        "P",
        "p",
        "1",
        "2",
        "3",
        "Q",
        "q",
        "e",
        "a",
        " ",
        "E",
        "\x08",
        "\t",
        ExtendedKey(scan::kDelete),
        ExtendedKey(scan::kInsert),
        ExtendedKey(scan::kF1),
        ExtendedKey(scan::kCtrlRight),
        ExtendedKey(scan::kCtrlEnd),
        "x",
        "\x82",
        "\x19",
        ExtendedKey(scan::kF3),
        ExtendedKey(scan::kDown),
        ExtendedKey(scan::kRight),
        ExtendedKey(scan::kAltC),  // clears the search field
    };
    return keys;
}

struct Options {
    bool OrderForm = false;
    bool OrderFormIsManual = false;
    bool Fault = false;
    int FaultNumber = 25;
    bool FailAtEnd = false;
    int FaultTimes = 1;
    std::uint16_t FaultLineChoice = 0;
    std::size_t Repeats = 1;
    int LineEnds = 0;  // the files' CR LF ends as they are, or made LF, CR or mixed
    int Encoding = 0;  // the manual's file: as it is, or UTF-8 without or with the mark
    // The shell's geometry, or now and then another that ViewDocument takes.
    std::int16_t Width = 78;
    std::int16_t Height = 22;
    std::int16_t Filter = 0;
};

Options ReadOptions(FuzzedDataProvider& input) {
    Options o;
    auto flags = input.ConsumeIntegral<std::uint8_t>();
    o.OrderForm = flags & 1;
    o.OrderFormIsManual = flags & 2;
    o.Fault = flags & 4;
    o.FaultNumber = (flags & 8) ? 27 : 25;
    o.FailAtEnd = (flags & 0x30) == 0x30;
    o.FaultTimes = input.ConsumeIntegralInRange(1, 3);
    o.FaultLineChoice = input.ConsumeIntegral<std::uint16_t>();
    o.Repeats = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    o.LineEnds = input.ConsumeIntegralInRange(0, 3);
    if (flags & 0x40) {
        o.Width = input.ConsumeIntegralInRange<std::int16_t>(3, 78);
        o.Height = input.ConsumeIntegralInRange<std::int16_t>(1, 22);
        o.Filter = input.ConsumeBool() ? -1 : 0;
    }
    o.Encoding = input.ConsumeIntegralInRange(0, 2);
    return o;
}

// Whether the script ran out while the viewer was running (its state is then whole).
bool exhaustedInViewer = false;
Options viewerOptions;

// The viewer as the shell calls it, with the input's geometry and filter in place of its own.
void WatchedViewDocument(console::String& FileName, std::int16_t& Width, std::int16_t& Height,
                         std::int16_t& Color, std::int16_t& Filter, std::int16_t& Action) {
    Width = viewerOptions.Width;
    Height = viewerOptions.Height;
    Filter = viewerOptions.Filter;
    try {
        viewer::ViewDocument(FileName, Width, Height, Color, Filter, Action);
    } catch (const console::ScriptExhausted&) {
        exhaustedInViewer = true;
        throw;
    }
}

void ScriptKeys(console::HeadlessConsole& con, const std::vector<std::uint8_t>& keyBytes) {
    const auto& alphabet = KeyAlphabet();
    for (std::uint8_t b : keyBytes) {
        const std::string& key = alphabet[(b & 0x7F) % alphabet.size()];
        if (b & 0x80) {
            con.AddKeyAfterWait(key);
        } else {
            con.AddKey(key);
        }
    }
}

void ArmPrinter(console::HeadlessConsole& con, const Options& o,
                const ReferencePrintout& manualPrint) {
    if (!o.Fault) return;
    // A fault within the first 300 printed lines of the manual, so that it strikes.
    std::size_t lines = 4 + manualPrint.TextLines + 8 * (manualPrint.TextLines / 58);
    std::size_t span = std::min<std::size_t>(300, lines);
    con.Recorder().InjectFault(o.FaultNumber, 1 + static_cast<int>(o.FaultLineChoice % span),
                               o.FaultTimes);
    con.Recorder().FailAtEnd(o.FailAtEnd);
}

// Descriptors open on the manual or the order form (the fuzzer's own tools may hold pipes).
std::vector<std::string> FilesLeftOpen() {
    const std::string folder = fuzz::FuzzFolder() + "/";
    std::error_code error;
    std::vector<std::string> open;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        std::string target = std::filesystem::read_symlink(it->path(), ignored).string();
        if (target.rfind(folder, 0) == 0) open.push_back(target);
    }
    return open;
}

void CheckPrintJobs(console::HeadlessConsole& con, const ReferencePrintout& manual,
                    const ReferencePrintout* orderForm) {
    for (const std::string& job : con.Recorder().Submitted()) {
        bool known = manual.IsWholeOrStopped(job) ||
                     (orderForm != nullptr && orderForm->IsWholeOrStopped(job));
        fuzz::Require(known, "a printed job is the file's printer output, whole or up to a Q");
    }
}

// Runs the program once on the input's files, keys and printer, and checks what it left.
void RunProgram(const Options& o, const std::vector<std::uint8_t>& keyBytes,
                const fuzz::ReferenceDocument& reference, const ReferencePrintout& manualPrint,
                const ReferencePrintout& orderPrint) {
    console::HeadlessConsole con;
    con.SetPollLimit(kPollsBesidesPrinting + std::max(manualPrint.TextLines, orderPrint.TextLines));
    ArmPrinter(con, o, manualPrint);
    ScriptKeys(con, keyBytes);
    testing_support::ResetProgramState();
    exhaustedInViewer = false;
    try {
        shell::ProgramStart(&WatchedViewDocument);
    } catch (const console::ScriptExhausted&) {
        fuzz::Require(con.KeysLeft() == 0, "the program polls without end while keys are left");
        if (exhaustedInViewer) {
            const fuzz::WindowOracle oracle(reference, o.Filter != 0);
            fuzz::CheckWindowState(oracle);
            fuzz::CheckShownMatch(oracle);
            fuzz::CheckNoMatchReported(oracle, con);
        }
    }
    CheckPrintJobs(con, manualPrint, o.OrderForm ? &orderPrint : nullptr);
    // Ending the program closes what is still open: the document here, the print file with
    // the console.
    if (viewer::State().FileHandle > 4) support::FileClose(viewer::State().FileHandle);
    testing_support::ResetProgramState();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const Options o = ReadOptions(input);
    viewerOptions = o;
    std::vector<std::uint8_t> keyBytes =
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, kMostKeys));
    std::string orderForm;
    if (o.OrderForm && !o.OrderFormIsManual) {
        orderForm = fuzz::WithLineEndStyle(
            input.ConsumeBytesAsString(
                input.ConsumeIntegralInRange<std::size_t>(0, kLongestOrderForm)),
            o.LineEnds);
    }
    std::string manual = fuzz::RepeatedDocument(
        fuzz::WithLineEndStyle(input.ConsumeRemainingBytesAsString(), o.LineEnds), o.Repeats,
        kLongestManual);
    if (o.OrderFormIsManual) orderForm = manual;

    // Each file holds its code page 437 text as it is or written out as UTF-8 (the order form
    // in the next of the three ways, unless it is the manual): the program shows, searches and
    // prints the text.
    const fuzz::EncodedDocument manualFile(manual, o.Encoding);
    const fuzz::EncodedDocument formFile(orderForm,
                                         o.OrderFormIsManual ? o.Encoding : o.Encoding + 1);
    fuzz::WriteFuzzFile("MANUAL.TXT", manualFile.FileBytes());
    if (o.OrderForm) {
        fuzz::WriteFuzzFile("ORDERFRM.TXT", formFile.FileBytes());
    } else {
        fuzz::RemoveFuzzFile("ORDERFRM.TXT");
    }
    const fuzz::ReferenceDocument reference(manualFile.Text(), fuzz::kReferenceLines,
                                            &manualFile.FileOffsets());
    const ReferencePrintout manualPrint = PrintoutOfFile(manualFile.Text());
    const ReferencePrintout orderPrint = PrintoutOfFile(formFile.Text());

    RunProgram(o, keyBytes, reference, manualPrint, orderPrint);
    fuzz::Require(FilesLeftOpen().empty(), "the program leaves no file open");
    return 0;
}
