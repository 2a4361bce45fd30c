// Picture files when the memory for them is short: the encoders say so instead of
// throwing, and the program's one line says what could not be encoded.
#include "render/output.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "support/run_program.h"

namespace vx::render {
namespace {

// The address space this process has mapped now, in bytes.
long mapped_bytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmSize: %ld kB", &kb) == 1) break;
    std::fclose(status);
    return kb * 1024;
}

// In a child process whose address space has room for `room` bytes more: a 16 MB picture
// of noise, which codes to some 16 MB either way (PCX runs take up to 32 MB first, and
// libspng's buffer grows to 32 MB before the bytes are copied out of it).
void encode_short_of_memory(Format format, const char* name, long room) {
    Picture picture;
    if (!make_room(picture, 4096, 4096)) std::exit(3);
    std::mt19937 random(5);
    for (std::size_t i = 0; i < picture.pixels().size(); ++i) picture.indexes[i] = static_cast<std::uint8_t>(random());
    const kit::PaletteData palette{};
    const Location location;
    const rlimit limit{static_cast<rlim_t>(mapped_bytes() + room), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::exit(4);
    std::string bytes;
    const Problem problem = picture_file(format, picture, palette, location, name, bytes);
    std::fprintf(stderr, "%d %s\n", problem.status, problem.message.c_str());
    const bool said = problem.status == status_short_of_memory &&
                      problem.message == std::string("not enough memory to encode ") + name + " (4096x4096)";
    std::exit(said && bytes.empty() ? 0 : 1);
}

TEST(PictureFile, WithoutTheMemoryForItsBytesAProblemNotAnAbort) {
    if (testing::built_with_checker) GTEST_SKIP() << "a checker's build cannot run in a small address space";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr long mb = 1024 * 1024;
    // Too little for the coder's buffers, and (for PNG) for the copy of its bytes.
    EXPECT_EXIT(encode_short_of_memory(Format::png, "noise.png", 8 * mb), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(encode_short_of_memory(Format::png, "noise.png", 40 * mb), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(encode_short_of_memory(Format::pcx, "noise.pcx", 8 * mb), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vx::render
