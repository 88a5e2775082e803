// The one error type of the console services. A numbered error travels to the innermost
// error trap in force (the print job's trap, else the program-wide trap); a trap never
// resumes the operation that failed.
#pragma once

#include <stdexcept>

namespace console {

// Error numbers raised or reported by the console services. Where the file routines of the
// support library report the same condition they use the same number.
namespace err {
constexpr int kOutOfMemory = 7;
constexpr int kOutOfStringSpace = 14;
constexpr int kDeviceNotReady = 24;  // a character device that is not ready
constexpr int kDeviceFault = 25;     // printer fault, write fault
constexpr int kOutOfPaper = 27;
constexpr int kBadFileNameOrNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kDeviceIoError = 57;
constexpr int kInputPastEnd = 62;
constexpr int kUnknownUnit = 68;
constexpr int kWriteProtected = 70;
constexpr int kDriveNotReady = 71;
constexpr int kUnknownMedia = 72;
constexpr int kAccessDenied = 75;
constexpr int kPathNotFound = 76;
}  // namespace err

class NumberedError : public std::runtime_error {
 public:
    explicit NumberedError(int number);
    int Number() const { return number_; }

 private:
    int number_;
};

// Reported for a failure that carries no number of its own (a fault of the program itself).
constexpr int kInternalError = 51;

// The number under which an error that reached a trap is handled: its own number, 14 for a
// string that would grow past its limit, 7 for memory that could not be had, else 51.
int ErrorNumberOf(const std::exception& error);

}  // namespace console
