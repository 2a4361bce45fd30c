// Small helpers shared by the fuzz targets.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vx::fuzz {

// A read-only stream over the input itself; nothing copied, so ASan sees its exact end.
inline std::FILE* open_input(const std::uint8_t* data, std::size_t size) {
    static std::uint8_t empty = 0;
    void* bytes = size == 0 ? &empty : const_cast<std::uint8_t*>(data);
    return ::fmemopen(bytes, size, "r");
}

// A private folder for files the readers open by name, removed when the run ends
// normally (libFuzzer leaves by exit() when its time is up).
inline const std::string& scratch_dir() {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vorbelix-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    static const bool cleanup_registered = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch_dir(), ec);
        });
        return true;
    }();
    (void)cleanup_registered;
    return dir;
}

// Stops the run (libFuzzer keeps the input) when a reader breaks its own promise.
inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace vx::fuzz
