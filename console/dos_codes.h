// The codes the files by handle answer in, as DOS gave them, and the bytes that shape a DOS
// text file. The files by handle bring every errno onto these codes; the support library's
// file routines and the sequential text file turn them into the program's error numbers
// (numbered_error.h).
#pragma once

namespace console {

// Codes of the DOS error table (the failure of a call that is no device failure).
namespace dos {
constexpr int kNoError = 0;
constexpr int kInvalidFunction = 1;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kInsufficientMemory = 8;
constexpr int kInvalidMemoryBlock = 9;
constexpr int kWriteProtected = 19;
constexpr int kDataError = 23;
constexpr int kSeekError = 25;
constexpr int kSectorNotFound = 27;
constexpr int kGeneralFailure = 31;
constexpr int kSharingViolation = 32;
constexpr int kOther = 33;  // the table's last row: every code from here on
}  // namespace dos

// Codes of the critical-error table (a device failure).
namespace critical {
constexpr int kWriteProtected = 0;
constexpr int kUnknownUnit = 1;
constexpr int kNotReady = 2;
constexpr int kUnknownCommand = 3;
constexpr int kDataError = 4;
constexpr int kBadRequestLength = 5;
constexpr int kSeekError = 6;
constexpr int kUnknownMedia = 7;
constexpr int kSectorNotFound = 8;
constexpr int kOutOfPaper = 9;
constexpr int kWriteFault = 10;
constexpr int kReadFault = 11;
constexpr int kGeneralFailure = 12;
constexpr int kNone = -1;  // the failure was no device failure
}  // namespace critical

// The bytes that end a line and a text in a DOS text file.
namespace text {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfText = 26;  // Ctrl-Z: nothing after it belongs to the text
}  // namespace text

}  // namespace console
