// The folder where the test spooler's queue leaves every job it receives: the scheduler's
// backend writes each one under a temporary name and renames it to job-NNNNNNNN, so a job
// file that can be seen is complete. The folder is named by MANUAL_TEST_SPOOL, which the
// spooler set-up script exports; without it there is no test spooler on this machine.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace spooler_tests {

// The variable that names the folder.
inline constexpr const char* kSpoolVariable = "MANUAL_TEST_SPOOL";

class SpoolFolder {
 public:
    // The folder the environment names, or nothing when no test spooler is set up.
    static std::optional<SpoolFolder> FromEnvironment();

    explicit SpoolFolder(std::filesystem::path folder);

    const std::filesystem::path& Path() const { return folder_; }

    // Remembers the jobs there now; the jobs after it are those that arrive later.
    void MarkPresent();
    // The jobs that arrived since MarkPresent, oldest first, each as its bytes.
    std::vector<std::string> NewJobs() const;
    // Waits until at least `count` new jobs are there or the deadline passes.
    std::vector<std::string> WaitForNewJobs(std::size_t count,
                                            std::chrono::milliseconds timeout) const;

 private:
    std::vector<std::filesystem::path> JobFiles() const;

    std::filesystem::path folder_;
    std::set<std::filesystem::path> present_;
};

}  // namespace spooler_tests
