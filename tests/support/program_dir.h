// A working folder made from data/, as the run command makes build/run.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace vx::testing {

struct ProgramDir : TempDir {
    ProgramDir() {
        std::filesystem::copy(std::filesystem::path(VORBELIX_SOURCE_DIR) / "data", path,
                              std::filesystem::copy_options::recursive);
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
    }
};

}  // namespace vx::testing
