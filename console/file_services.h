// Files by handle on the operating system, for the support library's file routines. Nothing
// here throws: every call answers with an OsStatus in the DOS-style codes that the support
// library turns into its file error numbers, so that platform error conditions are brought
// onto those codes in one table, here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/charset/utf8_decoder.h"
#include "console/dos_codes.h"

namespace console {

struct OsStatus {
    // A code of the DOS error table (dos_codes.h), dos::kNoError for success; handle_files.cpp
    // says which errno gives which.
    int DosCode = dos::kNoError;
    // A device failure (an I/O error, a device that went away) takes the critical-error path:
    // the code of the critical-error table (critical::kReadFault, kWriteFault, kNotReady, ...),
    // or critical::kNone when the failure was no device failure.
    int CriticalCode = critical::kNone;
    bool Ok() const { return DosCode == dos::kNoError && CriticalCode < 0; }
};

enum class SeekFrom { Start, Current, End };

// The operation that met an errno: a device failure is a read fault on a read, a seek error on
// a seek, and a general failure on an open or a close.
enum class HandleOperation { Open, Close, Read, Seek };
OsStatus StatusFromErrno(int error, HandleOperation operation);

// Opens a regular file for reading only, through ResolveFileName; never blocks. A directory,
// FIFO or device of that name is access denied.
OsStatus OpenHandle(std::string_view name, int& handle);
OsStatus CloseHandle(int handle);
// A read by a handle opened here may bring in more of the file than asked for (a page's lines
// come in one read); the reads after it are served from that until the program looks for a
// key. ForgetReadAhead forgets it at once.
OsStatus ReadHandle(int handle, char* buffer, std::size_t length, std::size_t& bytesRead);
void ForgetReadAhead();

// The console calls this whenever the program looks for a key: the file may change while the
// program waits, so what was read ahead is forgotten. Between keys the program holds nothing of
// the document beyond what its window shows.
void EndReadStep();
OsStatus SeekHandle(int handle, std::int64_t offset, SeekFrom from, std::int64_t& position);

// How the document open on `handle` is to be read, judged from its first kEncodingProbeLength
// bytes (read in one call, whatever the file's size); the handle's position does not move.
// A start that cannot be read is judged code page 437.
EncodingJudgement JudgeFileEncoding(int handle);

// Number of calls of the functions above, for the tests and benchmarks that count the reads
// and seeks per line, and of the reads that reached the kernel (a seek on a handle opened
// here never does).
struct HandleCallCounts {
    std::uint64_t Reads = 0;
    std::uint64_t SystemReads = 0;
    std::uint64_t Seeks = 0;
    std::uint64_t Opens = 0;
    std::uint64_t Closes = 0;
};
HandleCallCounts& HandleCalls();

// Forgets every position, what was read ahead and the call counts, as at the program's start.
// Handles still open stay open (and are read through the kernel's own position from then on).
void ResetHandleFiles();

}  // namespace console
