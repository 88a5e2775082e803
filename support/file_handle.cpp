// File access by handle on the console's handle files. Every operation runs in one frame: the
// file error number is cleared when it starts, and the first failure of an operating-system
// call ends it with the failure value. A device failure (the console's critical code) takes
// the critical-error path: the operation ends at once with the number of the critical-error
// table. Nothing here throws.
#include "support/file_handle.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/charset/utf8_decoder.h"
#include "console/dos_codes.h"
#include "console/numbered_error.h"

namespace support {
namespace {

// The routines' own conditions, as the codes of the DOS error table whose rows give their
// numbers (kDosErrorTable).
namespace dos = console::dos;
constexpr int kCodeBadHandle = dos::kInvalidHandle;        // err::kBadFileNameOrNumber
constexpr int kCodeBadName = dos::kWriteProtected;         // err::kBadFileName
constexpr int kCodeNothingLeft = dos::kDataError;          // err::kInputPastEnd
constexpr int kCodeLineGoesOn = dos::kSectorNotFound;      // err::kLineGoesOn
constexpr int kCodeSharingOnOpen = dos::kGeneralFailure;   // err::kDosGeneralFailure
constexpr int kCodeTooManyFiles = dos::kTooManyOpenFiles;  // err::kNoFreeHandle
constexpr int kCodeSeekError = dos::kSeekError;            // err::kSeekError

constexpr std::size_t kNameBufferLength = 64;  // and the zero byte behind it
constexpr std::int16_t kLastStandardHandle = 4;
using console::text::kCarriageReturn;
using console::text::kEndOfText;
using console::text::kLineFeed;

std::int16_t fileError = 0;
std::int32_t bytesTaken = 0;
// The handles opened here whose documents are read as UTF-8, with their judgement.
std::unordered_map<std::int16_t, console::EncodingJudgement> utf8Handles;

bool IsLineEnd(char c) { return c == kCarriageReturn || c == kLineFeed; }

void SetCode(int dosCode) { fileError = DosErrorNumber(dosCode); }

// Records a failed call; true when the call succeeded. A device failure records the number of
// the critical-error table, any other failure the number of its DOS code.
bool Succeeded(const console::OsStatus& status) {
    if (status.Ok()) return true;
    fileError = status.CriticalCode >= 0 ? CriticalErrorNumber(status.CriticalCode)
                                         : DosErrorNumber(status.DosCode);
    return false;
}

bool IsCritical(const console::OsStatus& status) { return status.CriticalCode >= 0; }

// The platform reports a file in use on open as a sharing violation directly; DOS reported it
// as access denied, with the sharing violation in its extended error, and that gave code 31.
int OpenFailureCode(int dosCode) {
    return dosCode == dos::kSharingViolation ? kCodeSharingOnOpen : dosCode;
}

bool Seek(std::int16_t handle, std::int64_t offset, console::SeekFrom from,
          std::int64_t& position) {
    return Succeeded(console::SeekHandle(handle, offset, from, position));
}

// Moves the file from just after the n bytes read to `to`, an index into them (n is just
// after the last); a move of 0 is no move. A device failure abandons the read.
bool MoveWithinBlock(std::int16_t handle, std::size_t to, std::size_t n) {
    std::int64_t move = static_cast<std::int64_t>(to) - static_cast<std::int64_t>(n);
    if (move == 0) return true;
    std::int64_t position = 0;
    console::OsStatus status =
        console::SeekHandle(handle, move, console::SeekFrom::Current, position);
    Succeeded(status);
    return !IsCritical(status);
}

// A CR was the block's last byte: an LF as the next byte of the file belongs to its line end
// and is passed over, any other byte is left for the next read. A device failure abandons the
// read.
bool PassOverLineFeedAfterBlock(std::int16_t handle, std::size_t& taken) {
    char next = 0;
    std::size_t n = 0;
    console::OsStatus status = console::ReadHandle(handle, &next, 1, n);
    if (!Succeeded(status)) return !IsCritical(status);
    if (n == 0) return true;
    if (next == kLineFeed) {
        ++taken;
        return true;
    }
    return MoveWithinBlock(handle, 0, 1);
}

// Where the line end at index k of a block of n bytes ends: just after its LF, after a CR that
// no LF follows, or after a CR LF. A CR that ends the block looks at the file's next byte.
bool PassOverLineEnd(std::int16_t handle, std::string_view buffer, std::size_t k, std::size_t n,
                     std::size_t& taken) {
    taken = k + 1;
    if (buffer[k] == kCarriageReturn) {
        if (k + 1 == n) return PassOverLineFeedAfterBlock(handle, taken);
        if (buffer[k + 1] == kLineFeed) ++taken;
    }
    return MoveWithinBlock(handle, taken, n);
}

// The bytes kept of a block of n bytes read: those before the first line-end byte (CR or LF),
// without one Ctrl-Z at their end. Sets `found` when there was a line end, at index `end`.
std::size_t KeptLength(const String& buffer, std::size_t n, bool& found, std::size_t& end) {
    const char* stop = buffer.data() + n;
    const char* hit = std::find_if(buffer.data(), stop, IsLineEnd);
    found = hit != stop;
    end = static_cast<std::size_t>(hit - buffer.data());
    std::size_t kept = end;
    if (kept > 0 && buffer[kept - 1] == kEndOfText) --kept;
    return kept;
}

constexpr std::size_t kLongestSequence = 4;  // the bytes of the longest UTF-8 sequence

// What a block read returns once its line end is passed: the first `kept` characters of the
// buffer, after `taken` bytes of the file; `goesOn` when the block filled without a line end.
String Piece(const String& buffer, std::size_t kept, std::size_t taken, bool goesOn) {
    bytesTaken = static_cast<std::int32_t>(taken);
    if (kept == 0) return String();
    if (goesOn) SetCode(kCodeLineGoesOn);
    try {
        return String(buffer.data(), kept);
    } catch (const console::NumberedError& error) {
        // Converted, not swallowed: no string space for the block is this routine's failure,
        // reported through the file error number like every other.
        fileError = static_cast<std::int16_t>(error.Number());
        return String();
    }
}

// The bytes of the byte-order mark at the start of `bytes`, just read, when they are the
// file's first bytes: they are taken, never shown.
std::size_t MarkAtStart(std::int16_t handle, std::string_view bytes, std::size_t markLength) {
    if (markLength == 0 || bytes.substr(0, markLength) != console::kByteOrderMark) return 0;
    std::int64_t after = 0;
    console::OsStatus status = console::SeekHandle(handle, 0, console::SeekFrom::Current, after);
    return status.Ok() && after == static_cast<std::int64_t>(bytes.size()) ? markLength : 0;
}

// The length of the mark when the handle stands at the start of a marked UTF-8 document, else 0.
std::size_t MarkAhead(std::int16_t handle) {
    auto utf8 = utf8Handles.find(handle);
    if (utf8 == utf8Handles.end() || utf8->second.MarkLength == 0) return 0;
    std::int64_t position = -1;
    console::OsStatus status = console::SeekHandle(handle, 0, console::SeekFrom::Current, position);
    return status.Ok() && position == 0 ? utf8->second.MarkLength : 0;
}

// A block of a UTF-8 document: up to buffer.size() characters, each as its code page 437 byte,
// decoded from one read of four bytes for each (the longest sequence), one for an LF after a
// CR, and room for the byte-order mark, which a read at the file's start takes before them.
// The file is left just after the bytes the characters and their line end took.
String ReadUtf8Block(std::int16_t handle, String& buffer, std::size_t markLength) {
    static std::vector<char> raw;  // kept for the next block: a line takes many
    raw.resize(markLength + buffer.size() * kLongestSequence + 1);
    std::size_t n = 0;
    if (!Succeeded(console::ReadHandle(handle, raw.data(), raw.size(), n))) return String();
    if (n == 0) {
        SetCode(kCodeNothingLeft);
        return String();
    }
    const std::string_view bytes(raw.data(), n);
    const bool more = n == raw.size();  // a shorter read met the end of the file
    std::size_t at = MarkAtStart(handle, bytes, markLength);
    if (at == n) {  // the mark and nothing after it: as an empty file
        SetCode(kCodeNothingLeft);
        return String();
    }
    std::size_t count = 0;
    bool endMarkLast = false;  // the last character is the file's byte 26, not U+2192
    while (count < buffer.size() && at < n && !IsLineEnd(bytes[at])) {
        console::Utf8Character character = console::DecodeUtf8(bytes.substr(at), more);
        // Cannot happen: the read has four bytes for each character after the mark.
        if (character.Length == 0) break;
        buffer[count++] = static_cast<char>(console::Cp437OfUtf8(character));
        endMarkLast = bytes[at] == kEndOfText;
        at += character.Length;
    }
    // As a block of bytes sees no further than its length, a full block has no line end even
    // where one comes next.
    const bool found = count < buffer.size() && at < n && IsLineEnd(bytes[at]);
    std::size_t taken = at;
    if (found ? !PassOverLineEnd(handle, bytes, at, n, taken) : !MoveWithinBlock(handle, at, n)) {
        return String();
    }
    std::size_t kept = endMarkLast ? count - 1 : count;
    return Piece(buffer, kept, taken, !found && count == buffer.size());
}

}  // namespace

std::int16_t DosErrorNumber(int dosCode) {
    std::size_t index = dosCode < 0 ? kDosErrorTable.size() - 1
                                    : std::min<std::size_t>(static_cast<std::size_t>(dosCode),
                                                            kDosErrorTable.size() - 1);
    return kDosErrorTable[index];
}

std::int16_t CriticalErrorNumber(int criticalCode) {
    std::size_t index = static_cast<std::size_t>(criticalCode & 0xFF);
    return kCriticalErrorTable[std::min(index, kCriticalErrorTable.size() - 1)];
}

void FileOpen(std::string_view name, std::int16_t& handle) {
    fileError = 0;
    handle = -1;
    if (name.empty() || name.size() > kNameBufferLength) {
        SetCode(kCodeBadName);
        return;
    }
    int fd = -1;
    console::OsStatus status = console::OpenHandle(name, fd);
    if (!status.Ok()) {
        if (IsCritical(status)) {
            fileError = CriticalErrorNumber(status.CriticalCode);
        } else {
            SetCode(OpenFailureCode(status.DosCode));
        }
        return;
    }
    if (fd > INT16_MAX) {  // beyond what a 16-bit handle holds: as if no handle were free
        console::CloseHandle(fd);
        SetCode(kCodeTooManyFiles);
        return;
    }
    handle = static_cast<std::int16_t>(fd);
    utf8Handles.erase(handle);
    console::EncodingJudgement judgement = console::JudgeFileEncoding(fd);
    if (judgement.Encoding == console::TextEncoding::Utf8) utf8Handles[handle] = judgement;
}

void FileClose(std::int16_t handle) {
    fileError = 0;
    if (handle >= 0 && handle <= kLastStandardHandle) {
        SetCode(kCodeBadHandle);
        return;
    }
    utf8Handles.erase(handle);
    Succeeded(console::CloseHandle(handle));
}

String FileReadBlock(std::int16_t handle, String& buffer) {
    fileError = 0;
    bytesTaken = 0;
    if (buffer.empty()) {
        SetCode(kCodeLineGoesOn);
        return String();
    }
    if (auto utf8 = utf8Handles.find(handle); utf8 != utf8Handles.end()) {
        return ReadUtf8Block(handle, buffer, utf8->second.MarkLength);
    }
    std::size_t n = 0;
    if (!Succeeded(console::ReadHandle(handle, buffer.data(), buffer.size(), n))) return String();
    if (n == 0) {
        SetCode(kCodeNothingLeft);
        return String();
    }
    bool found = false;
    std::size_t end = 0;
    std::size_t kept = KeptLength(buffer, n, found, end);
    std::size_t taken = n;
    if (found && !PassOverLineEnd(handle, {buffer.data(), n}, end, n, taken)) return String();
    return Piece(buffer, kept, taken, !found && n == buffer.size());
}

std::int16_t FileAtEnd(std::int16_t handle) {
    fileError = 0;
    // At the start of a marked UTF-8 document the mark is no byte of the text: the test looks
    // past it.
    const std::size_t mark = MarkAhead(handle);
    char scratch[kLongestSequence] = {};
    std::size_t n = 0;
    if (!Succeeded(console::ReadHandle(handle, scratch, mark + 1, n))) return -1;
    if (n == 0) return -1;
    std::int64_t position = 0;
    console::OsStatus status = console::SeekHandle(handle, -static_cast<std::int64_t>(n),
                                                   console::SeekFrom::Current, position);
    Succeeded(status);
    return IsCritical(status) || n <= mark ? -1 : 0;
}

std::int32_t FileLength(std::int16_t handle) {
    fileError = 0;
    std::int64_t kept = 0;
    std::int64_t length = 0;
    std::int64_t back = 0;
    if (!Seek(handle, 0, console::SeekFrom::Current, kept)) return -1;
    if (!Seek(handle, 0, console::SeekFrom::End, length)) return -1;
    if (!Seek(handle, kept, console::SeekFrom::Start, back)) return -1;
    if (length > INT32_MAX) {  // a 32-bit length cannot tell it
        SetCode(kCodeSeekError);
        return -1;
    }
    return static_cast<std::int32_t>(length);
}

void FileSeek(std::int16_t handle, std::int32_t position) {
    fileError = 0;
    if (handle == 0) {
        SetCode(kCodeBadHandle);
        return;
    }
    std::int64_t reached = 0;
    Seek(handle, position, console::SeekFrom::Start, reached);
}

std::int16_t FileFailed() { return fileError != 0 ? -1 : 0; }
std::int16_t FileErrorCode() { return fileError; }
void SetFileError(std::int16_t number) { fileError = number; }

void ResetFileRoutines() {
    fileError = 0;
    bytesTaken = 0;
    utf8Handles.clear();
}
std::int32_t FileBytesTaken() { return bytesTaken; }

}  // namespace support
