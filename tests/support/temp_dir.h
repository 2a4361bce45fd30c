// A directory of its own for a test, made the current directory while the test runs
// (the program reads and writes in its current directory), removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vx::testing {

struct TempDir {
    std::filesystem::path path;
    std::filesystem::path previous;

    TempDir() : previous(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorbelix-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
        std::filesystem::current_path(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::current_path(previous, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // `name` as the program writes it, with backslashes.
    static std::string dos(std::string name) {
        for (char& c : name)
            if (c == '/') c = '\\';
        return name;
    }
};

}  // namespace vx::testing
