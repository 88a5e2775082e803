// A test's own corner of the file system: a temporary home holding the folder the program
// runs in (with the fixture files the test writes), a bin folder with a stand-in `lp` that is
// put first on PATH, and the folder where that `lp` keeps the print jobs it receives.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct CapturedJob {
    std::string Bytes;                   // the job's input, byte for byte
    std::vector<std::string> Arguments;  // what lp was called with
};

class Sandbox {
 public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& Home() const { return home_; }
    // The program's current directory.
    std::filesystem::path WorkDirectory() const { return home_ / "work"; }
    std::filesystem::path BinDirectory() const { return home_ / "bin"; }

    // Writes a fixture file in the work directory, byte for byte.
    void Write(std::string_view name, std::string_view bytes) const;
    std::string Read(std::string_view name) const;
    bool Exists(std::string_view name) const;

    // While failing, the stand-in lp says why on stderr and exits 1 without reading its input.
    void SetPrinterFailing(bool failing) const;
    // The jobs lp has received, oldest first.
    std::vector<CapturedJob> CapturedJobs() const;

 private:
    std::filesystem::path home_;
};

}  // namespace e2e
