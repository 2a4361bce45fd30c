// The readers of outside input on the table of malformed files in tests/inputs (written
// by make_inputs.py, which describes the answers), plus the cases too big to keep as files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/configuration.h"
#include "cd/player.h"
#include "engine/palettes.h"
#include "host/pictures.h"
#include "kit/display.h"
#include "kit/kit.h"
#include "support/kit_fixture.h"
#include "support/temp_dir.h"

namespace vx::testing {
namespace {

using namespace vx::kit;
using namespace vx::host;
namespace fs = std::filesystem;

// Taken from the source tree through a macro of the build, so the tests find the files whatever
// folder they run in.
const fs::path inputs = fs::path(VORBELIX_SOURCE_DIR) / "tests" / "inputs";

// One row of the table. The tests turn what a reader gave back into text of the same form as
// `answer`, so that a row is checked by comparing two strings.
struct Case {
    std::string kind;
    std::string file;
    std::string answer;
};

// The rows of expected.tsv after its header, "#" lines skipped.
std::vector<Case> all_cases() {
    std::vector<Case> cases;
    std::ifstream in(inputs / "expected.tsv");
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        // Skipped before the header is looked for, so "#" lines may stand above the header as well
        // as between the rows.
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            EXPECT_EQ(line, "kind\tfile\tanswer");
            header = false;
            continue;
        }
        const std::size_t first = line.find('\t');
        // With no first tab `second` is npos too, so the one check below catches a line with one
        // tab and a line with none. A third tab would stay inside the answer.
        const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) {
            ADD_FAILURE() << "not three columns: " << line;
            continue;
        }
        cases.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)});
    }
    return cases;
}

std::vector<Case> cases_of(const std::string& kind) {
    std::vector<Case> cases;
    for (const Case& c : all_cases())
        if (c.kind == kind) cases.push_back(c);
    return cases;
}

// Writes a colour as the table does: entry 4 holding 1, 2, 3 gives "4=1,2,3".
std::string entry(int index, const RGB& c) {
    char text[32];
    std::snprintf(text, sizeof text, "%d=%d,%d,%d", index, c.r, c.g, c.b);
    return text;
}

using Rows = std::vector<std::vector<std::uint8_t>>;

// Puts a whole picture on one line: size, pixels as two hex digits with "/" between rows, then the
// first and last palette entries. Two rows of two pixels, 0 1 and 255 16, begin "2x2 0001/ff10
// 0=".
std::string picture_answer(int width, int height, const Rows& rows, const PaletteData& palette) {
    std::string answer = std::to_string(width) + "x" + std::to_string(height) + " ";
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (y > 0) answer += '/';
        for (const std::uint8_t pixel : rows[y]) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", pixel);
            answer += hex;
        }
    }
    return answer + " " + entry(0, palette[0]) + " " + entry(255, palette[255]);
}

// The entries that `expected` names ("I=r,g,b ..."), as `palette` holds them.
std::string palette_answer(const PaletteData& palette, const std::string& expected) {
    std::istringstream words(expected);
    std::string word, answer;
    while (words >> word) {
        // atoi stops at the "=", so "128=0,0,0" and a bare "128" both ask for entry 128. A caller
        // may therefore pass the full answer or just the indexes.
        const int index = std::atoi(word.c_str());
        // Checked before the palette is indexed. The text returned is longer than `expected`, so
        // the comparison in the test fails and shows the bad row.
        if (index < 0 || index > 255) return "bad index in " + expected;
        answer += (answer.empty() ? "" : " ") + entry(index, palette[index]);
    }
    return answer;
}

// Makes a name fit for one column of the table: a newline becomes "%0A" and a blank "%20". "%" and
// "|" are escaped too, because "%" starts an escape and "|" divides the ten names.
std::string escaped(const char* text) {
    std::string out;
    for (const char* at = text; *at != '\0'; ++at) {
        // Unsigned, because a byte above 127 in a signed char would reach the %X below as a
        // negative int and print as FFFFFF.. instead of two digits.
        const auto c = static_cast<unsigned char>(*at);
        if (c >= '!' && c <= '~' && c != '%' && c != '|') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Scans an open file and writes the result in the table's form, "names=a|b... paths=a|b...
// drive=x", or "unreadable" when the scan fails. The file stays open; closing it is left to the
// caller.
std::string configuration_answer(std::FILE* file) {
    // Each scan starts from fresh palette files, so that what an earlier row stored there can't
    // turn up in this answer.
    engine::palette_files = engine::PaletteFiles{};
    if (!app::scan_configuration(file)) return "unreadable";
    std::string names = "names=", paths = " paths=";
    for (int i = 0; i < 10; ++i) {
        names += (i > 0 ? "|" : "") + escaped(engine::FILENAMES[i].c_str());
        paths += (i > 0 ? "|" : "") + escaped(engine::FILENAMES2[i].c_str());
    }
    return names + paths + " drive=" + escaped(cd::DEVNAME.c_str());
}

// A palette of one colour that is not black: an entry the reader left alone shows as 5,6,7 and can
// be told from one it set to 0,0,0.
PaletteData filled_palette() {
    PaletteData palette{};
    palette.fill({5, 6, 7});
    return palette;
}

// Compares the table and the folder both ways: a row without its file fails in the first loop, a
// file without its row in the second.
TEST(BadInputs, ManifestNamesEveryFileOnce) {
    std::set<std::string> listed;
    for (const Case& c : all_cases()) {
        EXPECT_TRUE(c.kind == "pcx" || c.kind == "palette" || c.kind == "config") << c.kind;
        EXPECT_TRUE(listed.insert(c.file).second) << c.file << " listed twice";
        EXPECT_TRUE(fs::is_regular_file(inputs / c.file)) << c.file << " is missing";
    }
    for (const auto& item : fs::directory_iterator(inputs)) {
        const std::string name = item.path().filename().string();
        if (item.is_regular_file() && name != "expected.tsv" && name != "make_inputs.py") {
            EXPECT_EQ(listed.count(name), 1U) << name << " is not in expected.tsv";
        }
    }
}

TEST(BadInputs, PcxFiles) {
    const std::vector<Case> cases = cases_of("pcx");
    // A table that can't be opened gives no rows at all, and the loop below would then pass
    // without testing anything.
    ASSERT_FALSE(cases.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::FILE* file = std::fopen((inputs / c.file).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        PcxInfo info;
        PaletteData palette{};
        Rows rows;
        bool in_order = true;
        // The rows are gathered as the reader hands them over. They must come from the top down
        // and be as wide as `info` says, so `info.width` has to be set before the first row
        // arrives.
        const bool ok = read_pcx(file, info, palette, [&](int y, std::span<const std::uint8_t> row) {
            in_order = in_order && y == static_cast<int>(rows.size()) && static_cast<int>(row.size()) == info.width;
            // Copied, since a span only points at bytes the reader owns.
            rows.emplace_back(row.begin(), row.end());
        });
        std::fclose(file);
        EXPECT_EQ(ok ? picture_answer(info.width, info.height, rows, palette) : "refused", c.answer);
        // A refused file may have handed over some rows before the fault was met, so order and
        // count are checked for accepted ones alone.
        if (ok) {
            EXPECT_TRUE(in_order);
            EXPECT_EQ(static_cast<int>(rows.size()), info.height);
        }
    }
}

class BadInputsOnScreen : public KitTest {
protected:
    // The kit is given the bare name "pic.pcx", so the test relies on bare names being looked up
    // in this folder.
    TempDir dir;
};

// The kit's operations on the same files: a refused picture draws nothing at all.
TEST_F(BadInputsOnScreen, PcxFilesThroughTheKit) {
    const std::vector<Case> cases = cases_of("pcx");
    ASSERT_FALSE(cases.empty());
    // Neither zero nor equal, so an offset that is ignored or swapped moves the picture and shows
    // in the comparison.
    constexpr int left = 10, top = 20;
    constexpr std::uint8_t background = 0xA7;  // in none of the pictures
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Every row uses the same name; without overwrite_existing the second copy would throw.
        fs::copy_file(inputs / c.file, dir.path / "pic.pcx", fs::copy_options::overwrite_existing);
        int xsize = -1, ysize = -1, numcol = -1;
        PaletteData palette{};
        const int known = PCXGETINFO("pic.pcx", xsize, ysize, numcol, palette);

        FILLPAGE(background);
        const auto before = display.pixels;
        // Drawing must return the same code as asking for the sizes did, so the two operations
        // agree on which files are refused.
        EXPECT_EQ(PCXPUT(SET, left, top, "pic.pcx"), known);
        auto after = display.pixels;
        Rows rows;
        // The sizes are still -1 after a refusal, so they are used only when `known` is 1.
        for (int y = 0; known == 1 && y < ysize; ++y) {
            rows.emplace_back();
            for (int x = 0; x < xsize; ++x) {
                rows.back().push_back(static_cast<std::uint8_t>(GETPOINT(left + x, top + y)));
                // Puts the background back under each pixel of the picture. Pixel x = 2, y = 1
                // lies at 21 * width + 12. Whatever still differs from `before` was drawn outside;
                // for a refused picture nothing is put back, so the whole screen must be
                // untouched.
                after[static_cast<std::size_t>(top + y) * display.width + left + x] = background;
            }
        }
        EXPECT_EQ(known == 1 ? picture_answer(xsize, ysize, rows, palette) : "refused", c.answer);
        EXPECT_TRUE(after == before) << "drawn outside the picture";
        if (known == 1) {
            EXPECT_EQ(numcol, 256);
        } else {
            EXPECT_EQ(xsize, -1);  // a refused picture leaves the sizes alone
            EXPECT_EQ(ysize, -1);
        }
    }
}

TEST(BadInputs, PaletteFiles) {
    const std::vector<Case> cases = cases_of("palette");
    ASSERT_FALSE(cases.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::FILE* file = std::fopen((inputs / c.file).c_str(), "r");
        ASSERT_NE(file, nullptr);
        PaletteData palette = filled_palette();
        app::read_palette_file(file, palette);
        std::fclose(file);
        // The answer serves twice, as the list of entries to look at and as their expected values.
        // Entries it doesn't name are not checked.
        EXPECT_EQ(palette_answer(palette, c.answer), c.answer);
    }
}

TEST(BadInputs, PaletteLineOfOneMegabyte) {
    TempDir dir;
    // The first line has 12 + 1048576 characters, more than 10000 pieces of 99, while the palette
    // has 256 entries. It is full long before "16 20 24" is reached. The stream is a temporary, so
    // the file is written and closed before fopen opens it.
    std::ofstream(dir.path / "long.map", std::ios::binary)
        << "  4   8  12" << std::string(1 << 20, ' ') << "\n 16  20  24\n";
    std::FILE* file = std::fopen((dir.path / "long.map").c_str(), "r");
    ASSERT_NE(file, nullptr);
    PaletteData palette = filled_palette();
    app::read_palette_file(file, palette);
    std::fclose(file);
    // Lines are read in pieces of 99 characters, each piece counting as a line: the
    // blanks after the first three numbers fill the rest with black.
    EXPECT_EQ(palette_answer(palette, "0 1 128 255"), "0=1,2,3 1=0,0,0 128=0,0,0 255=0,0,0");
}

TEST(BadInputs, ConfigurationFiles) {
    const std::vector<Case> cases = cases_of("config");
    ASSERT_FALSE(cases.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::FILE* file = std::fopen((inputs / c.file).c_str(), "r");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(configuration_answer(file), c.answer);
        std::fclose(file);
    }
}

TEST(BadInputs, ConfigurationLineOf10000Characters) {
    TempDir dir;
    std::ifstream good(inputs / "config_good.cfg", std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function.
    std::string text((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
    // The edits below count on the file starting with this very line.
    ASSERT_EQ(text.rfind("palette1=palettes\\lava.map\n", 0), 0U);
    const std::string first = "palette1=palettes\\";
    // The prefix has 18 characters, so 9982 x's make up the 10000. The newline is not replaced and
    // still ends the line.
    text.replace(0, text.find('\n'), first + std::string(10000 - first.size(), 'x'));
    std::ofstream(dir.path / "long.cfg", std::ios::binary) << text;

    std::string expected;
    for (const Case& c : cases_of("config"))
        if (c.file == "config_good.cfg") expected = c.answer;
    ASSERT_FALSE(expected.empty());
    // The first name and path are cut to 79 characters; the scans go on past the rest.
    expected.replace(expected.find("lava.map"), 8, std::string(79, 'x'));
    // The first replacement removed the "lava.map" among the names, so this find reaches the one
    // among the paths. There "palettes\" takes 9 of the 79 characters and leaves 70 for the x's.
    expected.replace(expected.find("lava.map"), 8, std::string(79 - 9, 'x'));

    std::FILE* file = std::fopen((dir.path / "long.cfg").c_str(), "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(configuration_answer(file), expected);
    std::fclose(file);
}

TEST(BadInputs, DirectoryWhereTheFileShouldBe) {
    TempDir dir;
    fs::create_directory(dir.path / "vorbelix.cfg");
    std::FILE* file = std::fopen((dir.path / "vorbelix.cfg").c_str(), "r");
    ASSERT_NE(file, nullptr);  // Linux opens a directory for reading; the reads fail
    EXPECT_EQ(configuration_answer(file), "unreadable");
    // Clears the error mark left by the failed reads as well as going back to the start, so the
    // second reader meets the failure itself.
    std::rewind(file);
    PaletteData palette = filled_palette();
    app::read_palette_file(file, palette);
    EXPECT_EQ(palette, filled_palette());  // as an empty file
    std::fclose(file);
}

// A device that never ends: the scans read nothing of what is no regular file.
TEST(BadInputs, ADeviceIsNoConfiguration) {
    std::FILE* file = std::fopen("/dev/zero", "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(configuration_answer(file), "unreadable");
    std::fclose(file);
}

}  // namespace
}  // namespace vx::testing
