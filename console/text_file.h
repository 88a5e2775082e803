// Sequential text file reading, as the print job and the shell's existence check use it.
// A line ends at CR LF, at a CR that no LF follows, or at an LF; Ctrl-Z ends a text file. A
// document judged UTF-8 at its opening (JudgeFileEncoding) gives its lines as code page 437,
// each character the byte of its glyph, without the byte-order mark.
#pragma once

#include <string_view>

#include "console/charset/utf8_decoder.h"
#include "console/string_space.h"

namespace console {

class TextFile {
 public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opens for input through ResolveFileName. Raises 53 not found, 76 path not found,
    // 75 access denied (also for a directory, FIFO or device), 52 bad file name; only regular
    // files are opened and opening never blocks.
    void OpenInput(std::string_view name);
    bool IsOpen() const { return fd_ >= 0; }
    // True when no further line can be read. Raises 52 when the file is not open.
    bool AtEnd();
    // Reads one line without its line end. Raises 62 past the end, 52 when not open, 14 for a
    // line longer than a string can be.
    String LineInput();
    void Close() noexcept;

 private:
    bool Fill();  // reads more bytes behind those not yet taken; false at the end of the file
    // Take the line's characters up to a line end, a Ctrl-Z or the end of the buffer.
    void AppendBytes(String& line);
    void AppendUtf8(String& line);
    int fd_ = -1;
    char buffer_[4096] = {};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool sawCtrlZ_ = false;
    bool eof_ = false;
    EncodingJudgement encoding_;
};

}  // namespace console
