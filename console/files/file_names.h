// How the program's file names reach the file system. DOS compared names without regard to
// case, so "manual.txt", "MANUAL.TXT" and "Manual.Txt" must find the same file here too.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The folder that relative names are taken from: the current directory, or a test's
// temporary folder.
void SetFileDirectory(std::string directory);
const std::string& FileDirectory();

// The path to open for a program name: the name as given when it exists, otherwise the entry
// of its directory whose name matches it without regard to case, otherwise the name as given
// (so that opening it reports it missing).
std::string ResolveFileName(std::string_view name);

}  // namespace console
