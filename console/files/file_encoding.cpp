// The judgement of a document's encoding at its opening, from its first bytes.
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "console/charset/utf8_decoder.h"
#include "console/file_services.h"

namespace console {

EncodingJudgement JudgeFileEncoding(int handle) {
    // Read at offset 0, so that the position of the handle stays where it is.
    auto start = std::make_unique<char[]>(kEncodingProbeLength);
    ssize_t got = 0;
    do {
        ++HandleCalls().SystemReads;
        got = ::pread(handle, start.get(), kEncodingProbeLength, 0);
    } while (got < 0 && errno == EINTR);
    // A start that cannot be read is judged as none: the reads that follow meet the failure and
    // report it.
    if (got <= 0) return {};
    auto length = static_cast<std::size_t>(got);
    return JudgeEncoding({start.get(), length}, length < kEncodingProbeLength);
}

}  // namespace console
