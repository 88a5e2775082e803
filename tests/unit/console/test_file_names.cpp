// How program names find files when entries differ only in case.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/files/file_names.h"
#include "tests/common/temp_folder.h"

namespace {

using testing_support::TempFolder;

std::string Resolved(const TempFolder& folder, const char* name) {
    return std::filesystem::path(console::ResolveFileName(name)).lexically_relative(folder.Path());
}

TEST(FileNames, PreferTheExactNameThenARegularFileThenTheLowestName) {
    TempFolder folder;
    folder.Write("readme.txt", "lower");
    folder.Write("README.TXT", "upper");
    folder.Write("ReadMe.txt", "mixed");
    std::filesystem::create_directory(folder.Path() / "DATA");
    folder.Write("data", "file");
    std::filesystem::create_directory(folder.Path() / "only");
    struct Case {
        const char* name;
        const char* found;
    };
    const Case cases[] = {
        {"readme.txt", "readme.txt"},  // exact names win
        {"ReadMe.txt", "ReadMe.txt"},
        {"Readme.Txt", "README.TXT"},  // else the lowest in byte order, whatever readdir's order
        {"Data", "data"},              // a regular file before a directory
        {"ONLY", "only"},              // a directory when nothing else matches
        {"nothing.txt", "nothing.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Resolved(folder, c.name), c.found);
    }
}

// Runs the lookups as a user the folder's mode applies to: root reads any directory, so as root
// they run in a child that has become nobody. The first line says whether the folder could be
// listed, the others hold the names found.
std::vector<std::string> LookedUpWithoutRoot(const TempFolder& folder,
                                             const std::vector<std::string>& names) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        DIR* dir = ::opendir(folder.Path().c_str());
        std::string report = dir ? "listed\n" : "not listed\n";
        if (dir) ::closedir(dir);
        for (const std::string& name : names) report += Resolved(folder, name.c_str()) + "\n";
        const bool written = ::write(pipeFds[1], report.data(), report.size()) ==
                             static_cast<ssize_t>(report.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

TEST(FileNames, ADirectoryThatCannotBeListedFindsFilesByTheirUpperOrLowerCaseName) {
    TempFolder folder;
    folder.Write("MANUAL.TXT", "manual");
    folder.Write("orderfrm.txt", "form");
    folder.Write("Mixed.Txt", "mixed");
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0711), 0);
    struct Case {
        std::string name;
        std::string found;
    };
    const std::vector<Case> cases = {
        {"manual.txt", "MANUAL.TXT"},
        {"Manual.Txt", "MANUAL.TXT"},
        {"MANUAL.TXT", "MANUAL.TXT"},
        {"ORDERFRM.TXT", "orderfrm.txt"},
        // A name in neither case can only be found by listing the folder.
        {"mixed.txt", "mixed.txt"},
    };
    std::vector<std::string> names;
    for (const Case& c : cases) names.push_back(c.name);
    const std::vector<std::string> lines = LookedUpWithoutRoot(folder, names);
    ::chmod(folder.Path().c_str(), 0700);
    ASSERT_EQ(lines.size(), cases.size() + 1);
    ASSERT_EQ(lines[0], "not listed");
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_EQ(lines[k + 1], cases[k].found);
    }
}

TEST(FileNames, RelativeNamesAreTakenFromTheFileDirectory) {
    TempFolder outer;
    std::filesystem::create_directory(outer.Path() / "Inner");
    outer.Write("Inner/Doc.txt", "x");
    EXPECT_EQ(console::ResolveFileName("Inner/DOC.TXT"), (outer.Path() / "Inner/Doc.txt").string());
    EXPECT_EQ(console::ResolveFileName((outer.Path() / "inner/doc.txt").string()),
              (outer.Path() / "inner/doc.txt").string())
        << "only the last part of a name is matched without regard to case";
    console::SetFileDirectory("");
    EXPECT_EQ(console::FileDirectory(), ".");
}

}  // namespace
