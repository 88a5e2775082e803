// File access by handle: the viewer reads its document through these routines, by 32-bit byte
// position and in blocks. They never throw and never show anything: each records its outcome
// in the program-wide file error number, which the caller reads with FileFailed or
// FileErrorCode. Positions given to the routines count from 0.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/file_services.h"
#include "console/numbered_error.h"
#include "console/string_space.h"

namespace support {

using console::String;
namespace err = console::err;

// File error numbers of the DOS-style error codes 0 to 33; codes of 33 and above use the last.
inline constexpr std::array<std::uint8_t, 34> kDosErrorTable = {
    0,                          // 0 no error
    err::kDosOtherError,        // 1 invalid function
    err::kFileNotFound,         // 2
    err::kPathNotFound,         // 3
    err::kNoFreeHandle,         // 4 too many open files
    err::kAccessDenied,         // 5
    err::kBadFileNameOrNumber,  // 6 invalid handle
    err::kDosOtherError,        // 7 memory control blocks destroyed
    err::kDosOtherError,        // 8 insufficient memory
    err::kDosOtherError,        // 9 invalid memory block
    err::kDosOtherError,        // 10 invalid environment
    err::kDosOtherError,        // 11 invalid format
    err::kDosOtherError,        // 12 invalid access code
    err::kDosOtherError,        // 13 invalid data
    err::kDosOtherError,        // 14 reserved
    err::kDosInvalidDrive,      // 15
    err::kAccessDenied,         // 16 attempt to remove the current directory
    err::kDosNotSameDevice,     // 17
    err::kFileNotFound,         // 18 no more files
    err::kBadFileName,          // 19 disk write-protected
    err::kDosUnknownUnit,       // 20
    err::kDosDriveNotReady,     // 21
    err::kTooManyFiles,         // 22 unknown command
    err::kInputPastEnd,         // 23 data error
    err::kDosBadRequestLength,  // 24
    err::kSeekError,            // 25
    err::kDosUnknownMedia,      // 26
    err::kLineGoesOn,           // 27 sector not found
    err::kDosOutOfPaper,        // 28
    err::kDosWriteFault,        // 29
    err::kDosReadFault,         // 30 read fault; a lock violation on open
    err::kDosGeneralFailure,    // 31 general failure; a sharing violation on open
    err::kDosSharingViolation,  // 32
    err::kDosOtherError};       // 33 and above: any other
// File error numbers of the critical-error codes of a device failure; 13 and above use the last.
inline constexpr std::array<std::uint8_t, 14> kCriticalErrorTable = {
    err::kWriteProtected,  // 0
    err::kUnknownUnit,     // 1
    err::kDriveNotReady,   // 2
    err::kDeviceIoError,   // 3 unknown command
    err::kDeviceIoError,   // 4 data error
    err::kDeviceIoError,   // 5 bad request structure length
    err::kDeviceIoError,   // 6 seek error
    err::kUnknownMedia,    // 7
    err::kDeviceIoError,   // 8 sector not found
    err::kOutOfPaper,      // 9
    err::kDeviceFault,     // 10 write fault
    err::kDeviceIoError,   // 11 read fault
    err::kDeviceIoError,   // 12 general failure
    err::kDosOtherError};  // 13 and above: any other

// The file error number for a DOS-style code and for a critical-error code.
std::int16_t DosErrorNumber(int dosCode);
std::int16_t CriticalErrorNumber(int criticalCode);

// Opens an existing regular file for reading only; the name (1 to 64 characters) is used as
// given and found without regard to case. On failure the handle becomes -1. The document's
// encoding is judged here, once, from its start (console::JudgeFileEncoding): a UTF-8
// document's blocks come as code page 437 (see FileReadBlock).
void FileOpen(std::string_view name, std::int16_t& handle);
// Handles 0 to 4 are the standard devices and are never closed (kBadFileNameOrNumber).
void FileClose(std::int16_t handle);
// Reads as many bytes as the buffer is long (its bytes are overwritten by what was read) and
// returns those before the first line end, leaving the file just after it. A line ends at
// CR LF, at a CR that no LF follows, or at an LF; a CR that is the block's last byte takes an
// LF that comes next in the file along. A full block without a line end sets kLineGoesOn,
// nothing left to read kInputPastEnd. One Ctrl-Z at the end of the returned bytes is dropped.
// From a UTF-8 document a block is as many characters as the buffer is long, each the code
// page 437 byte of its glyph (console::Cp437OfUtf8), however many bytes of the file they take;
// the byte-order mark at the file's start is taken but not returned, and only the file's own
// Ctrl-Z is dropped, not the arrow U+2192 whose byte is 26 as well.
String FileReadBlock(std::int16_t handle, String& buffer);
// -1 when no byte can be read at the current position (or the test fails), else 0; the
// position is unchanged. At the start of a UTF-8 document the byte-order mark counts as none.
std::int16_t FileAtEnd(std::int16_t handle);
// Length in bytes, or -1 on failure; the position is unchanged.
std::int32_t FileLength(std::int16_t handle);
// Moves to a position counted from the start of the file; beyond the end is accepted.
void FileSeek(std::int16_t handle, std::int32_t position);

// -1 when the file error number is not 0, else 0.
std::int16_t FileFailed();
std::int16_t FileErrorCode();
void SetFileError(std::int16_t number);
// The file error number, the last block read's byte count and the judged encodings as at the
// program's start.
void ResetFileRoutines();

// The bytes of the file that the last FileReadBlock passed: those it returned (in a UTF-8
// document the bytes of their characters, and the byte-order mark), a Ctrl-Z it dropped and
// the line end it passed over (none, one or two bytes); 0 when it failed. A caller
// adds them up to find where the next line starts.
std::int32_t FileBytesTaken();

}  // namespace support
