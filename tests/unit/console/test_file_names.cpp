// How program names find files when entries differ only in case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
