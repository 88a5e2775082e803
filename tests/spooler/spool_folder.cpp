// Reading the test spooler's job folder.
#include "tests/spooler/spool_folder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace spooler_tests {
namespace {

using namespace std::chrono_literals;

// Tells jobs that arrive during a test from those already in the spool folder. MarkPresent stores
// the paths there now, NewJobs reads the files not among them, and WaitForNewJobs repeats NewJobs
// until enough have come. Reading a job does not mark it, so NewJobs returns it again until the
// next MarkPresent.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

std::optional<SpoolFolder> SpoolFolder::FromEnvironment() {
    const char* folder = std::getenv(kSpoolVariable);
    if (folder == nullptr || *folder == '\0') return std::nullopt;
    return SpoolFolder(folder);
}

SpoolFolder::SpoolFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

// The finished jobs, in the order of their job numbers (zero-padded in the names).
namespace {

// The tests' backend renames a whole job to job-NNNNNNNN; the simulated driverless printer
// writes its documents (<job>-<name>.pdf) as they come, so a PDF counts once it is ended.
bool IsWholeJob(const std::filesystem::path& file) {
    std::string name = file.filename().string();
    if (name.rfind("job-", 0) == 0) return true;
    if (file.extension() != ".pdf") return false;
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t end = bytes.find_last_not_of("\r\n ");
    return end != std::string::npos && end >= 4 && bytes.compare(end - 4, 5, "%%EOF") == 0;
}

}  // namespace

std::vector<std::filesystem::path> SpoolFolder::JobFiles() const {
    std::vector<std::filesystem::path> jobs;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        if (IsWholeJob(entry.path())) jobs.push_back(entry.path());
    }
    std::sort(jobs.begin(), jobs.end());
    return jobs;
}

void SpoolFolder::MarkPresent() {
    auto jobs = JobFiles();
    present_ = std::set<std::filesystem::path>(jobs.begin(), jobs.end());
}

std::vector<std::string> SpoolFolder::NewJobs() const {
    std::vector<std::string> jobs;
    for (const auto& path : JobFiles()) {
        // Before the first MarkPresent the set is empty and every job counts as new.
        if (!present_.contains(path)) jobs.push_back(ReadWhole(path));
    }
    return jobs;
}

std::vector<std::string> SpoolFolder::WaitForNewJobs(std::size_t count,
                                                     std::chrono::milliseconds timeout) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto jobs = NewJobs();
        // The folder is read before the clock is checked, so a zero timeout still looks once. The
        // result can hold fewer than `count` jobs after a timeout, or more, so callers must check
        // its size.
        if (jobs.size() >= count || std::chrono::steady_clock::now() >= deadline) return jobs;
        std::this_thread::sleep_for(2ms);
    }
}

}  // namespace spooler_tests
