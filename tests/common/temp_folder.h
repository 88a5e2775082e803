// A temporary folder for a test's fixture files, removed with everything in it at the end.
// It becomes the folder that the console takes relative file names from.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "console/files/file_names.h"

namespace testing_support {

class TempFolder {
 public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "manual-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        previous_ = console::FileDirectory();
        console::SetFileDirectory(path_.string());
    }
    ~TempFolder() {
        console::SetFileDirectory(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Writes the bytes exactly as given (no line-end conversion).
    std::filesystem::path Write(std::string_view name, std::string_view bytes) const {
        std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

 private:
    std::filesystem::path path_;
    std::string previous_;
};

}  // namespace testing_support
