// The temporary folders and the stand-in print spooler.
#include "tests/e2e/sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

// Like lp, it prints "request id is ..." on stdout unless called with -s, and a refused job is
// refused before any of its input is read. A job is written under a temporary name and renamed,
// so a reader never sees half of one.
constexpr std::string_view kFakeLp = R"script(#!/bin/sh
jobs='@HOME@/print-jobs'
if [ -e '@HOME@/printer-fails' ]; then
    echo 'lp: Error - The printer or class does not exist.' >&2
    exit 1
fi
silent=no
for arg in "$@"; do
    if [ "$arg" = -s ]; then silent=yes; fi
done
n=$(ls "$jobs" | grep -c '^job-[0-9]*$')
n=$((n + 1))
name=$(printf 'job-%03d' "$n")
cat > "$jobs/.incoming-$$" || exit 1
printf '%s\n' "$@" > "$jobs/$name.args"
mv "$jobs/.incoming-$$" "$jobs/$name"
if [ $silent = no ]; then echo "request id is fake-$n (1 file(s))"; fi
exit 0
)script";

// A file that cannot be opened gives "", the same as an empty one.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteWhole(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A path that could not be opened leaves the stream failed, so this check catches it as well
    // as a failed write.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string FakeLpScript(const std::string& home) {
    std::string script(kFakeLp);
    // Fills in each @HOME@ (6 characters) with the sandbox's path, since the script gets no other
    // word of where its folders are.
    for (auto at = script.find("@HOME@"); at != std::string::npos; at = script.find("@HOME@")) {
        script.replace(at, 6, home);
    }
    return script;
}

}  // namespace

Sandbox::Sandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "manual-e2e-XXXXXX").string();
    // mkdtemp creates the folder and overwrites the X's in place, so the pattern has to be a
    // writable string and holds the real name only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    home_ = pattern;
    std::filesystem::create_directory(WorkDirectory());
    std::filesystem::create_directory(BinDirectory());
    std::filesystem::create_directory(home_ / "print-jobs");
    std::filesystem::path lp = BinDirectory() / "lp";
    WriteWhole(lp, FakeLpScript(home_.string()));
    // A file made through ofstream has no execute permission, and without it the script could not
    // be run as lp.
    chmod(lp.c_str(), 0755);
}

Sandbox::~Sandbox() {
    // The error_code overload reports a failed removal here instead of throwing out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

void Sandbox::Write(std::string_view name, std::string_view bytes) const {
    WriteWhole(WorkDirectory() / name, bytes);
}

std::string Sandbox::Read(std::string_view name) const { return ReadWhole(WorkDirectory() / name); }

bool Sandbox::Exists(std::string_view name) const {
    // Links are followed, so a dangling link counts as absent.
    return std::filesystem::exists(WorkDirectory() / name);
}

void Sandbox::SetPrinterFailing(bool failing) const {
    std::filesystem::path marker = home_ / "printer-fails";
    if (failing) {
        // The script tests only whether the marker exists, so it can be empty. Removing a marker
        // that is not there is no error.
        WriteWhole(marker, "");
    } else {
        std::filesystem::remove(marker);
    }
}

std::vector<CapturedJob> Sandbox::CapturedJobs() const {
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(home_ / "print-jobs")) {
        std::string name = entry.path().filename().string();
        // Leaves out the "job-001.args" companions by their extension and unfinished ".incoming-"
        // files by their prefix. The script writes the arguments before it renames the job into
        // place, so a job seen here already has its .args file.
        if (name.rfind("job-", 0) == 0 && entry.path().extension().empty()) {
            names.push_back(entry.path());
        }
    }
    // Directory order is arbitrary; the zero-padded numbers make name order the order of arrival,
    // job-002 before job-010, up to job-999.
    std::sort(names.begin(), names.end());
    std::vector<CapturedJob> jobs;
    for (const auto& path : names) {
        CapturedJob job;
        job.Bytes = ReadWhole(path);
        std::istringstream arguments(ReadWhole(path.string() + ".args"));
        // One argument per line, so an argument with a line break in it comes back as two. A call
        // without arguments yields a single empty one, as printf still prints a line.
        for (std::string line; std::getline(arguments, line);) job.Arguments.push_back(line);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

}  // namespace e2e
