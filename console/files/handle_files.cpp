// Files by handle on POSIX descriptors. Every errno is brought onto the DOS-style codes here,
// in kErrnoTable, and nowhere else; the support library turns those codes into its file error
// numbers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

#include "console/dos_codes.h"
#include "console/file_services.h"
#include "console/files/file_names.h"

namespace console {
namespace {

using Operation = HandleOperation;

// A device failure whose critical code is the fault of the operation that met it.
constexpr int kCriticalOfOperation = -2;

struct ErrnoRow {
    int Errno;
    bool SeekOnly;     // the row holds only for a seek
    int DosCode;       // dos::kNoError for a device failure
    int CriticalCode;  // critical::kNone for no device failure
};

constexpr ErrnoRow kErrnoTable[] = {
    {ENOENT, false, dos::kFileNotFound, critical::kNone},
    {ENOTDIR, false, dos::kPathNotFound, critical::kNone},
    {ELOOP, false, dos::kPathNotFound, critical::kNone},  // the name leads nowhere: a link loop
    // DOS answers a path it cannot parse as one not found.
    {ENAMETOOLONG, false, dos::kPathNotFound, critical::kNone},
    {EMFILE, false, dos::kTooManyOpenFiles, critical::kNone},
    {ENFILE, false, dos::kTooManyOpenFiles, critical::kNone},
    {EACCES, false, dos::kAccessDenied, critical::kNone},
    {EPERM, false, dos::kAccessDenied, critical::kNone},
    {EISDIR, false, dos::kAccessDenied, critical::kNone},
    {EBADF, false, dos::kInvalidHandle, critical::kNone},
    {ENOMEM, false, dos::kInsufficientMemory, critical::kNone},
    {EFAULT, false, dos::kInvalidMemoryBlock, critical::kNone},  // a buffer outside the memory
    {EROFS, false, dos::kWriteProtected, critical::kNone},
    {ETXTBSY, false, dos::kSharingViolation, critical::kNone},  // the file is in use
    {EAGAIN, false, dos::kSharingViolation, critical::kNone},   // a lease or lock elsewhere
    {EINVAL, true, dos::kSeekError, critical::kNone},  // a position before the file's start
    {ESPIPE, false, dos::kSeekError, critical::kNone},
    {EOVERFLOW, false, dos::kSeekError, critical::kNone},
    {EFBIG, false, dos::kSeekError, critical::kNone},
    {EINVAL, false, dos::kInvalidFunction, critical::kNone},
    {EIO, false, dos::kNoError, kCriticalOfOperation},
    {ESTALE, false, dos::kNoError, kCriticalOfOperation},
    {EREMOTEIO, false, dos::kNoError, kCriticalOfOperation},
    {ENXIO, false, dos::kNoError, critical::kUnknownUnit},
    {ENODEV, false, dos::kNoError, critical::kUnknownUnit},
    {ENOMEDIUM, false, dos::kNoError, critical::kNotReady},
    {ETIMEDOUT, false, dos::kNoError, critical::kNotReady},
    {EMEDIUMTYPE, false, dos::kNoError, critical::kUnknownMedia},
};

int OperationFault(Operation operation) {
    switch (operation) {
        case Operation::Read:
            return critical::kReadFault;
        case Operation::Seek:
            return critical::kSeekError;
        case Operation::Open:
        case Operation::Close:
            break;
    }
    return critical::kGeneralFailure;
}

}  // namespace

OsStatus StatusFromErrno(int error, HandleOperation operation) {
    for (const ErrnoRow& row : kErrnoTable) {
        if (row.Errno != error || (row.SeekOnly && operation != Operation::Seek)) continue;
        if (row.CriticalCode == critical::kNone) return OsStatus{row.DosCode, critical::kNone};
        int critical =
            row.CriticalCode == kCriticalOfOperation ? OperationFault(operation) : row.CriticalCode;
        return OsStatus{dos::kNoError, critical};
    }
    return OsStatus{dos::kOther, critical::kNone};
}

namespace {

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A missing file in a missing directory is "path not found", as DOS tells the two apart.
OsStatus OpenFailure(const std::string& path, int error) {
    struct stat info {};
    if (error != ENOENT && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return OsStatus{dos::kAccessDenied,
                        critical::kNone};  // a socket or device that refused to open
    }
    if (error == ENOENT) {
        std::size_t slash = path.rfind('/');
        std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path.substr(0, slash);
        if (!IsDirectory(directory)) return OsStatus{dos::kPathNotFound, critical::kNone};
    }
    return StatusFromErrno(error, Operation::Open);
}

// What was read beyond what a read asked for. The reads after it are served from it (a line's
// end test and the line, the lines of a page) until the program looks for a key. A block
// shorter than asked for met the end of the file, which is taken to be there while the block
// is kept. The first block after a forgotten one is small (a line and its end test are the
// common step); the next ones are large (a page). A read just before the block (the line above
// the window) reads the block that ends with it, so that the lines above it come from there
// too.
constexpr std::size_t kFirstReadAhead = 256;
constexpr std::size_t kReadAhead = 4096;
struct ReadAhead {
    int Handle = -1;
    std::int64_t Start = 0;
    std::size_t Length = 0;
    std::size_t Asked = 0;  // what the block's read asked for
    std::size_t NextSize = kFirstReadAhead;
    std::array<char, kReadAhead> Bytes{};
};

// The files by handle's state, owned here alone.
struct HandleFiles {
    HandleCallCounts Calls;
    // The position of every handle this program opened is kept here, not in the kernel: a
    // seek is arithmetic and a read asks for its bytes at the position, one system call for
    // each read and none for a seek. (A handle not opened here is left to the kernel's own
    // position.)
    std::unordered_map<int, std::int64_t> Positions;
    ReadAhead Block;
};

HandleFiles& Files() {
    static HandleFiles files;
    return files;
}

// One read at a position, as the kernel gives it.
ssize_t ReadAt(int handle, char* buffer, std::size_t length, std::int64_t at) {
    for (;;) {
        ++Files().Calls.SystemReads;
        ssize_t n = ::pread(handle, buffer, length, static_cast<off_t>(at));
        if (n >= 0 || errno != EINTR) return n;
    }
}

// Serves a read from the block where it holds the bytes asked for; how many, or -1.
ssize_t FromReadAhead(int handle, char* buffer, std::size_t length, std::int64_t at) {
    const ReadAhead& block = Files().Block;
    if (block.Handle != handle || at < block.Start) return -1;
    auto offset = static_cast<std::uint64_t>(at - block.Start);
    bool endReached = block.Length < block.Asked;
    if (offset > block.Length) return endReached ? 0 : -1;  // past the end the block met
    std::size_t available = block.Length - static_cast<std::size_t>(offset);
    if (length > available && !endReached) return -1;
    std::size_t n = std::min(length, available);
    if (n > 0) std::memcpy(buffer, block.Bytes.data() + offset, n);
    return static_cast<ssize_t>(n);
}

// A read by a handle opened here: from the block, or a new block, or (a long read, or a block
// that could not be read whole) exactly the bytes asked for.
ssize_t ReadKnownHandle(int handle, char* buffer, std::size_t length, std::int64_t at) {
    if (ssize_t n = FromReadAhead(handle, buffer, length, at); n >= 0) return n;
    ReadAhead& readAhead = Files().Block;
    const std::size_t size = std::max(readAhead.NextSize, length + 1);
    if (size <= kReadAhead) {
        std::int64_t start = at;
        if (readAhead.Handle == handle && at < readAhead.Start &&
            readAhead.Start - at < static_cast<std::int64_t>(size)) {
            start = std::max<std::int64_t>(
                0, at + static_cast<std::int64_t>(length + 1) - static_cast<std::int64_t>(size));
        }
        ssize_t got = ReadAt(handle, readAhead.Bytes.data(), size, start);
        if (got >= 0) {
            readAhead.Handle = handle;
            readAhead.Start = start;
            readAhead.Length = static_cast<std::size_t>(got);
            readAhead.Asked = size;
            readAhead.NextSize = kReadAhead;
            return FromReadAhead(handle, buffer, length, at);
        }
        ForgetReadAhead();
    }
    return ReadAt(handle, buffer, length, at);
}

// Handles 0 to 4 are the standard devices (DOS gives its files 5 and up), and the support
// library never closes them; a file that got descriptor 3 or 4 is moved above them.
constexpr int kFirstFileHandle = 5;

OsStatus KeepAboveStandardHandles(int fd, int& handle) {
    if (fd >= kFirstFileHandle) {
        handle = fd;
        return OsStatus{};
    }
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstFileHandle);
    OsStatus status = moved < 0 ? StatusFromErrno(errno, Operation::Open) : OsStatus{};
    ::close(fd);
    if (moved >= 0) handle = moved;
    return status;
}

}  // namespace

OsStatus OpenHandle(std::string_view name, int& handle) {
    handle = -1;
    ++Files().Calls.Opens;
    if (name.find('\0') != std::string_view::npos)
        return OsStatus{dos::kFileNotFound, critical::kNone};
    std::string path = ResolveFileName(name);
    // O_NONBLOCK keeps a FIFO without a writer from holding the open; it is cleared once the
    // file is known to be a regular one.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return OpenFailure(path, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        OsStatus status = StatusFromErrno(errno, Operation::Open);
        ::close(fd);
        return status;
    }
    if (!S_ISREG(info.st_mode)) {
        // A directory, FIFO, socket or device: the program reads only plain files.
        ::close(fd);
        return OsStatus{dos::kAccessDenied, critical::kNone};
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        OsStatus status = StatusFromErrno(errno, Operation::Open);
        ::close(fd);
        return status;
    }
    OsStatus status = KeepAboveStandardHandles(fd, handle);
    if (status.Ok()) Files().Positions[handle] = 0;
    return status;
}

OsStatus CloseHandle(int handle) {
    ++Files().Calls.Closes;
    Files().Positions.erase(handle);
    if (Files().Block.Handle == handle) ForgetReadAhead();
    // Linux releases the descriptor even when close is interrupted, so EINTR is no failure.
    if (::close(handle) != 0 && errno != EINTR) return StatusFromErrno(errno, Operation::Close);
    return OsStatus{};
}

OsStatus ReadHandle(int handle, char* buffer, std::size_t length, std::size_t& bytesRead) {
    bytesRead = 0;
    if (length > SSIZE_MAX) length = SSIZE_MAX;
    ++Files().Calls.Reads;
    auto& positions = Files().Positions;
    if (auto position = positions.find(handle); position != positions.end()) {
        ssize_t n = ReadKnownHandle(handle, buffer, length, position->second);
        if (n < 0) return StatusFromErrno(errno, Operation::Read);
        bytesRead = static_cast<std::size_t>(n);
        position->second += n;
        return OsStatus{};
    }
    for (;;) {
        ++Files().Calls.SystemReads;
        ssize_t n = ::read(handle, buffer, length);
        if (n >= 0) {
            bytesRead = static_cast<std::size_t>(n);
            return OsStatus{};
        }
        if (errno != EINTR) return StatusFromErrno(errno, Operation::Read);
    }
}

void ForgetReadAhead() {
    ReadAhead& readAhead = Files().Block;
    readAhead.Handle = -1;
    readAhead.Length = 0;
    readAhead.Asked = 0;
    readAhead.NextSize = kFirstReadAhead;
}

void EndReadStep() { ForgetReadAhead(); }

OsStatus SeekHandle(int handle, std::int64_t offset, SeekFrom from, std::int64_t& position) {
    ++Files().Calls.Seeks;
    auto& positions = Files().Positions;
    if (auto known = positions.find(handle); known != positions.end()) {
        // As the kernel seeks: a position before the start is invalid, one that no offset
        // can hold overflows, and the end is the file's length now.
        std::int64_t base = known->second;
        if (from == SeekFrom::Start) base = 0;
        if (from == SeekFrom::End) {
            struct stat info {};
            if (::fstat(handle, &info) != 0) return StatusFromErrno(errno, Operation::Seek);
            base = info.st_size;
        }
        std::int64_t result = 0;
        if (__builtin_add_overflow(base, offset, &result)) {
            return StatusFromErrno(EOVERFLOW, Operation::Seek);
        }
        if (result < 0) return StatusFromErrno(EINVAL, Operation::Seek);
        known->second = result;
        position = result;
        return OsStatus{};
    }
    int whence = from == SeekFrom::Start     ? SEEK_SET
                 : from == SeekFrom::Current ? SEEK_CUR
                                             : SEEK_END;
    off_t result = ::lseek(handle, static_cast<off_t>(offset), whence);
    if (result < 0) return StatusFromErrno(errno, Operation::Seek);
    position = result;
    return OsStatus{};
}

HandleCallCounts& HandleCalls() { return Files().Calls; }

void ResetHandleFiles() {
    Files().Calls = {};
    Files().Positions.clear();
    ForgetReadAhead();
}

}  // namespace console
