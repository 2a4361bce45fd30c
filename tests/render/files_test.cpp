// Every file vorbelix-render reads is opened once, without waiting, and read within the
// size it had then. Whatever another program puts under the name meanwhile (a FIFO
// nobody writes to, a folder, a larger file, another picture), a read gives what a read
// of one of those alone gives: the file whole, or its refusal at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "render/animation_file.h"
#include "render/location.h"
#include "render/output.h"
#include "render/palette_file.h"
#include "support/temp_dir.h"

namespace vx::render {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Points `name` at `target`, as a link renamed over it: the name is never missing.
void point(const fs::path& name, const fs::path& target) {
    const fs::path next = name.string() + ".next";
    std::error_code ec;
    fs::remove(next, ec);
    fs::create_symlink(target, next);
    fs::rename(next, name);
}

// Points `name` at each target in turn until it is destroyed. After each turn it opens
// the FIFO for writing and closes it again, so that a reader caught waiting in it gets
// an empty file instead of waiting for ever.
class Swapper {
public:
    Swapper(fs::path name, std::vector<fs::path> targets, fs::path fifo)
        : name_(std::move(name)), targets_(std::move(targets)), fifo_(std::move(fifo)), thread_([this] { run(); }) {}
    ~Swapper() {
        stop_ = true;
        thread_.join();
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;
    long turns() const { return turns_.load(); }

private:
    void run() {
        for (std::size_t i = 0; !stop_; ++i) {
            point(name_, targets_[i % targets_.size()]);
            const int writer = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            ++turns_;
        }
    }

    fs::path name_;
    std::vector<fs::path> targets_;
    fs::path fifo_;
    std::atomic<bool> stop_{false};
    std::atomic<long> turns_{0};
    std::thread thread_;
};

std::string picture_bytes(Format format, const char* p, int width, int height) {
    Picture picture;
    EXPECT_TRUE(make_room(picture, width, height));
    for (std::size_t i = 0; i < picture.pixels().size(); ++i) picture.indexes[i] = static_cast<std::uint8_t>(i * 7);
    Location location;
    std::string why;
    location.view.p = *parse_number(p, why);
    kit::PaletteData palette{};
    palette[1] = {10, 20, 30};
    std::string bytes;
    EXPECT_FALSE(picture_file(format, picture, palette, location, "picture", bytes));
    return bytes;
}

std::string palette_text() {
    std::string text;
    for (int i = 0; i < 256; ++i) text += i == 1 ? " 40  80 120\n" : "  0   0   0\n";
    return text;
}

// What a read gives: the problem's message, or what was read.
using Reader = std::function<std::string(const std::string& name)>;

std::string outcome(const Problem& problem, const std::string& read) {
    return problem ? problem.message : "read: " + read;
}

struct ReaderCase {
    const char* what;
    const char* name;
    Reader read;
    std::vector<std::string> files;  // each a whole file the name may show
    std::size_t most = 0;            // the reader's size limit, when a file past it is tried
};

TEST(OutsideFiles, ANameThatChangesWhileItIsReadGivesOneWholeFileOrARefusal) {
    const ReaderCase cases[] = {
        {"location file",
         "spot.toml",
         [](const std::string& name) {
             Location location;
             const Problem problem = read_location_file(name, location);
             return outcome(problem, location.view.p.text + " " + location.view.zoom.text);
         },
         {"p = -0.75\nzoom = 20\n", "p = 0.25\nzoom = 3e3\niter = 400\n"},
         1024 * 1024},
        {"animation file",
         "zoom.toml",
         [](const std::string& name) {
             Animation animation;
             const Problem problem = read_animation_file(name, animation);
             return outcome(problem, std::to_string(animation.frames));
         },
         {"frames = 12\n"},
         1024 * 1024},
        {"palette",
         "lava.map",
         [](const std::string& name) {
             kit::PaletteData palette{};
             const Problem problem = read_palette_file(name, palette);
             return outcome(problem, std::to_string(palette[1].r) + " " + std::to_string(palette[1].b));
         },
         {palette_text()},
         64 * 1024},
        {"picture",
         "saved.png",
         [](const std::string& name) {
             SavedPicture picture;
             const Problem problem = read_saved_picture(name, picture);
             return outcome(problem, std::to_string(picture.width) + "x" + std::to_string(picture.height) + " " +
                                         picture.location.view.p.text);
         },
         {picture_bytes(Format::pcx, "-0.5", 8, 6), picture_bytes(Format::png, "0.125", 40, 30),
          picture_bytes(Format::pcx, "1.5", 64, 48)}},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        const fs::path name = dir.path / c.name;
        const fs::path fifo = dir.path / "fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);  // nobody ever writes to it but the swapper's knock
        fs::create_directory(dir.path / "folder");
        std::vector<fs::path> targets{fifo, dir.path / "folder"};
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            targets.push_back(dir.path / ("file" + std::to_string(i)));
            write_file(targets.back(), c.files[i]);
        }
        if (c.most > 0) {
            targets.push_back(dir.path / "large");
            write_file(targets.back(), c.files[0] + std::string(c.most, '#'));
        }

        // Each alone: a file is read, anything else refused at once with its message.
        std::set<std::string> alone;
        for (const fs::path& target : targets) {
            point(name, target);
            const std::string got = c.read(name.string());
            alone.insert(got);
            const std::string said = std::string(c.what) + " " + name.string();
            if (target == fifo || target == dir.path / "folder")
                EXPECT_EQ(got, said + " is not a regular file");
            else if (target == dir.path / "large")
                EXPECT_EQ(got.rfind(said + " is too large (", 0), 0U) << got;
            else
                EXPECT_EQ(got.rfind("read: ", 0), 0U) << got;
        }

        // While they change places under the name.
        long reads = 0;
        std::set<std::string> seen;
        {
            Swapper swapper(name, targets, fifo);
            while (reads < 400 || swapper.turns() < 400) {
                const std::string got = c.read(name.string());
                ++reads;
                seen.insert(got);
                if (alone.count(got) == 0) {
                    ADD_FAILURE() << "read " << reads << " gave " << got;
                    break;
                }
            }
        }
        EXPECT_GT(seen.size(), 1U) << "the name never changed while it was read";
    }
}

}  // namespace
}  // namespace vx::render
