// The one error type of the console services. A numbered error travels to the innermost
// error trap in force (the print job's trap, else the program-wide trap); a trap never
// resumes the operation that failed.
#pragma once

#include <stdexcept>

namespace console {

// The program's error numbers, each under one name: those that the console services raise,
// and those that the support library's file routines leave in the file error number. Where
// both report the same condition they use the same number. A number that stands for more than
// one condition is named for the one the program meets; the file routines' tables say which
// DOS conditions give it as well.
namespace err {
constexpr int kOutOfMemory = 7;
constexpr int kOutOfStringSpace = 14;  // also the viewer's memory guard
constexpr int kDeviceNotReady = 24;    // a character device that is not ready
constexpr int kDeviceFault = 25;       // printer fault, write fault
constexpr int kOutOfPaper = 27;
constexpr int kInternalError = 51;  // a failure with no number of its own: a fault of the program
constexpr int kBadFileNameOrNumber = 52;  // for the file routines: a bad handle
constexpr int kFileNotFound = 53;
constexpr int kFileAlreadyOpen = 55;
constexpr int kDeviceIoError = 57;
constexpr int kInputPastEnd = 62;  // for the file routines: nothing left to read
constexpr int kBadFileName = 64;   // a name for FileOpen that is empty or longer than 64
constexpr int kTooManyFiles = 67;  // no descriptor free for a sequential file
constexpr int kUnknownUnit = 68;
constexpr int kWriteProtected = 70;
constexpr int kDriveNotReady = 71;
constexpr int kUnknownMedia = 72;
constexpr int kAccessDenied = 75;
constexpr int kPathNotFound = 76;
constexpr int kNoFreeHandle = 78;  // too many open files, or a handle beyond 16 bits
constexpr int kSeekError = 81;     // a failed move, or a length that 32 bits cannot tell
constexpr int kLineGoesOn = 83;    // a block read full without a line end

// Numbers that only the file routines report, for DOS conditions that have no number of the
// console's: named kDos and the condition.
constexpr int kDosUnknownUnit = 58;
constexpr int kDosDriveNotReady = 61;
constexpr int kDosWriteFault = 73;
constexpr int kDosNotSameDevice = 74;
constexpr int kDosInvalidDrive = 77;
constexpr int kDosBadRequestLength = 80;
constexpr int kDosUnknownMedia = 82;
constexpr int kDosOutOfPaper = 84;
constexpr int kDosReadFault = 85;
constexpr int kDosGeneralFailure = 86;  // also a file in use when it is opened
constexpr int kDosSharingViolation = 87;
constexpr int kDosOtherError = 127;  // every DOS condition without a number of its own
}  // namespace err

class NumberedError : public std::runtime_error {
 public:
    explicit NumberedError(int number);
    int Number() const { return number_; }

 private:
    int number_;
};

// The number under which an error that reached a trap is handled: its own number,
// kOutOfStringSpace for a string that would grow past its limit, kOutOfMemory for memory that
// could not be had, else kInternalError.
int ErrorNumberOf(const std::exception& error);

}  // namespace console
