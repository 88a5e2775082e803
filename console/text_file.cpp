// Sequential text file number 1. A line ends at CR LF, at a CR that no LF follows, or at an
// LF, and Ctrl-Z (26) ends the text: nothing after it is ever read. The file is read in blocks
// of the buffer's size. A UTF-8 document's lines come as code page 437, one byte for each
// character.
#include "console/text_file.h"

#include <algorithm>
#include <cstring>

#include "console/charset/utf8_decoder.h"
#include "console/dos_codes.h"
#include "console/file_services.h"
#include "console/numbered_error.h"

namespace console {
namespace {

using text::kCarriageReturn;
using text::kEndOfText;
using text::kLineFeed;

// The number the console reports for a device failure, by its critical-error code.
int CriticalNumber(int criticalCode) {
    switch (criticalCode) {
        case critical::kWriteProtected:
            return err::kWriteProtected;
        case critical::kUnknownUnit:
            return err::kUnknownUnit;
        case critical::kNotReady:
            return err::kDriveNotReady;
        case critical::kUnknownMedia:
            return err::kUnknownMedia;
        case critical::kOutOfPaper:
            return err::kOutOfPaper;
        case critical::kWriteFault:
            return err::kDeviceFault;
        default:
            return err::kDeviceIoError;
    }
}

int ErrorNumber(const OsStatus& status) {
    if (status.CriticalCode >= 0) return CriticalNumber(status.CriticalCode);
    switch (status.DosCode) {
        case dos::kFileNotFound:
            return err::kFileNotFound;
        case dos::kPathNotFound:
            return err::kPathNotFound;
        case dos::kTooManyOpenFiles:
            return err::kTooManyFiles;
        case dos::kAccessDenied:
        case dos::kSharingViolation:
            return err::kAccessDenied;
        case dos::kInvalidHandle:
            return err::kBadFileNameOrNumber;
        case dos::kInsufficientMemory:
            return err::kOutOfMemory;
        default:
            return err::kDeviceIoError;
    }
}

void RaiseIfFailed(const OsStatus& status) {
    if (!status.Ok()) throw NumberedError(ErrorNumber(status));
}

}  // namespace

TextFile::~TextFile() { Close(); }

void TextFile::OpenInput(std::string_view name) {
    if (IsOpen()) throw NumberedError(err::kFileAlreadyOpen);
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        throw NumberedError(err::kBadFileNameOrNumber);
    }
    int handle = -1;
    RaiseIfFailed(OpenHandle(name, handle));
    fd_ = handle;
    begin_ = end_ = 0;
    sawCtrlZ_ = eof_ = false;
    encoding_ = JudgeFileEncoding(fd_);
    if (encoding_.MarkLength > 0) {
        std::int64_t position = 0;
        RaiseIfFailed(SeekHandle(fd_, static_cast<std::int64_t>(encoding_.MarkLength),
                                 SeekFrom::Start, position));
    }
}

bool TextFile::Fill() {
    if (eof_ || sawCtrlZ_) return false;
    // The bytes not yet taken (the start of a UTF-8 sequence) move to the front.
    std::size_t kept = end_ - begin_;
    std::memmove(buffer_, buffer_ + begin_, kept);
    begin_ = 0;
    end_ = kept;
    std::size_t bytesRead = 0;
    RaiseIfFailed(ReadHandle(fd_, buffer_ + kept, sizeof buffer_ - kept, bytesRead));
    end_ += bytesRead;
    eof_ = bytesRead == 0;
    return !eof_;
}

bool TextFile::AtEnd() {
    if (!IsOpen()) throw NumberedError(err::kBadFileNameOrNumber);
    if (sawCtrlZ_) return true;
    if (begin_ == end_ && !Fill()) return true;
    if (buffer_[begin_] == kEndOfText) sawCtrlZ_ = true;
    return sawCtrlZ_;
}

String TextFile::LineInput() {
    if (AtEnd()) throw NumberedError(IsOpen() ? err::kInputPastEnd : err::kBadFileNameOrNumber);
    String line;
    for (;;) {
        if (begin_ == end_ && !Fill()) return line;  // the last line has no line end
        if (encoding_.Encoding == TextEncoding::Utf8) {
            AppendUtf8(line);
        } else {
            AppendBytes(line);
        }
        if (begin_ == end_) continue;
        if (buffer_[begin_] == kEndOfText) {
            sawCtrlZ_ = true;
            return line;
        }
        if (buffer_[begin_++] == kLineFeed) return line;
        // A CR: an LF right after it, also at the start of the next block, belongs to it.
        if (begin_ == end_) Fill();
        if (begin_ < end_ && buffer_[begin_] == kLineFeed) ++begin_;
        return line;
    }
}

namespace {
bool EndsText(char c) { return c == kCarriageReturn || c == kLineFeed || c == kEndOfText; }
}  // namespace

void TextFile::AppendBytes(String& line) {
    char* start = buffer_ + begin_;
    const char* stop = std::find_if(start, buffer_ + end_, EndsText);
    std::size_t length = static_cast<std::size_t>(stop - start);
    if (line.size() + length > kMaxStringLength) throw NumberedError(err::kOutOfStringSpace);
    line.append(start, length);
    begin_ += length;
}

void TextFile::AppendUtf8(String& line) {
    while (begin_ < end_ && !EndsText(buffer_[begin_])) {
        std::string_view rest(buffer_ + begin_, end_ - begin_);
        Utf8Character character = DecodeUtf8(rest, true);
        if (character.Length == 0) {  // a sequence that the block cut: read on, or it is cut
            if (Fill()) continue;
            character = DecodeUtf8({buffer_ + begin_, end_ - begin_}, false);
        }
        if (line.size() == kMaxStringLength) throw NumberedError(err::kOutOfStringSpace);
        line.push_back(static_cast<char>(Cp437OfUtf8(character)));
        begin_ += character.Length;
    }
}

void TextFile::Close() noexcept {
    if (fd_ < 0) return;
    // Closing a file that was only read cannot lose data; a failure here has nothing to report.
    (void)CloseHandle(fd_);
    fd_ = -1;
    begin_ = end_ = 0;
    sawCtrlZ_ = eof_ = false;
    encoding_ = {};
}

}  // namespace console
