// Program file names onto this file system. DOS names carry no case, so a name that does not
// exist as written is tried in upper and in lower case, the two ways a DOS file comes to be
// named here, and then looked up in its directory without regard to case. The tries come first
// because a directory may be entered without being listed (mode 711): its files open by their
// exact names while readdir is refused. Only the last part of the name is matched so: the
// program names files in one directory.
#include "console/files/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace console {
namespace {

std::string& Directory() {
    static std::string directory = ".";
    return directory;
}

// DOS upper-cases only the letters a to z; bytes above 127 are compared as they are.
char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldCase(x) == FoldCase(y);
           });
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsRegular(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Join(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

std::vector<std::string> MatchingEntries(const std::string& directory, std::string_view name) {
    std::vector<std::string> found;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (SameIgnoringCase(entry->d_name, name)) found.emplace_back(entry->d_name);
    }
    return found;
}

// Of several entries that differ only in case: a regular file before anything else, then the
// lowest in byte order, so the choice never depends on the order the directory lists them.
std::optional<std::string> ChooseEntry(const std::string& directory,
                                       std::vector<std::string> entries) {
    if (entries.empty()) return std::nullopt;
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries) {
        if (IsRegular(Join(directory, entry))) return entry;
    }
    return entries.front();
}

std::string Spelled(std::string_view name, bool upper) {
    std::string spelled(name);
    for (char& c : spelled) {
        if (upper) {
            c = FoldCase(c);
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return spelled;
}

// The name in upper case, then in lower case, where one of them is a regular file.
std::optional<std::string> RegularSpelling(const std::string& directory, std::string_view name) {
    for (bool upper : {true, false}) {
        std::string spelled = Spelled(name, upper);
        if (spelled != name && IsRegular(Join(directory, spelled))) return spelled;
    }
    return std::nullopt;
}

}  // namespace

void SetFileDirectory(std::string directory) {
    Directory() = directory.empty() ? std::string(".") : std::move(directory);
}

const std::string& FileDirectory() { return Directory(); }

std::string ResolveFileName(std::string_view name) {
    if (name.empty()) return {};  // names no file, not the folder itself
    std::string path =
        (!name.empty() && name.front() == '/') ? std::string(name) : Join(FileDirectory(), name);
    if (Exists(path)) return path;
    std::size_t slash = path.rfind('/');
    std::string directory = slash == 0 ? "/" : path.substr(0, slash);
    std::string_view last = std::string_view(path).substr(slash + 1);
    if (last.empty()) return path;
    std::optional<std::string> entry = RegularSpelling(directory, last);
    if (!entry) entry = ChooseEntry(directory, MatchingEntries(directory, last));
    return entry ? Join(directory, *entry) : path;
}

}  // namespace console
