// File access by handle: the viewer reads its document through these routines, by 32-bit byte
// position and in blocks. They never throw and never show anything: each records its outcome
// in the program-wide file error number, which the caller reads with FileFailed or
// FileErrorCode. Positions given to the routines count from 0.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/file_services.h"
#include "console/string_space.h"

namespace support {

using console::String;

// File error numbers of the DOS-style error codes 0 to 33; codes of 33 and above use the last.
inline constexpr std::array<std::uint8_t, 34> kDosErrorTable = {
    0,   127, 53,  76,  78,  75,  52,        // 0-6: none, function, not found, path, ...
    127, 127, 127, 127, 127, 127, 127, 127,  // 7-14: memory, environment, format, access, data
    77,  75,  74,  53,  64,  58,  61,  67,   // 15-22: drive ... unknown command
    62,  80,  81,  82,  83,  84,  73,  85,   // 23-30: data error ... read fault
    86,  87,  127};                          // 31 general failure, 32 sharing, 33+ other
// File error numbers of the critical-error codes of a device failure; 13 and above use the last.
inline constexpr std::array<std::uint8_t, 14> kCriticalErrorTable = {70, 68, 71, 57, 57, 57, 57,
                                                                     72, 57, 27, 25, 57, 57, 127};

// The file error number for a DOS-style code and for a critical-error code.
std::int16_t DosErrorNumber(int dosCode);
std::int16_t CriticalErrorNumber(int criticalCode);

// Opens an existing regular file for reading only; the name (1 to 64 characters) is used as
// given and found without regard to case. On failure the handle becomes -1.
void FileOpen(std::string_view name, std::int16_t& handle);
// Handles 0 to 4 are the standard devices and are never closed (52).
void FileClose(std::int16_t handle);
// Reads as many bytes as the buffer is long (its bytes are overwritten by what was read) and
// returns those before the first line end, leaving the file just after it. A line ends at
// CR LF, at a CR that no LF follows, or at an LF; a CR that is the block's last byte takes an
// LF that comes next in the file along. A full block without a line end sets 83 (the line goes
// on), nothing left to read 62. One Ctrl-Z at the end of the returned bytes is dropped.
String FileReadBlock(std::int16_t handle, String& buffer);
// -1 when no byte can be read at the current position (or the test fails), else 0; the
// position is unchanged.
std::int16_t FileAtEnd(std::int16_t handle);
// Length in bytes, or -1 on failure; the position is unchanged.
std::int32_t FileLength(std::int16_t handle);
// Moves to a position counted from the start of the file; beyond the end is accepted.
void FileSeek(std::int16_t handle, std::int32_t position);

// -1 when the file error number is not 0, else 0.
std::int16_t FileFailed();
std::int16_t FileErrorCode();
void SetFileError(std::int16_t number);

// The bytes of the file that the last FileReadBlock passed: those it returned, a Ctrl-Z it
// dropped and the line end it passed over (none, one or two bytes); 0 when it failed. A caller
// adds them up to find where the next line starts.
std::int32_t FileBytesTaken();

}  // namespace support
