// "Save PCX": the name rules and the stored picture written in its own resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image_params.h"
#include "kit/kit.h"
#include "screens/picture_saving.h"
#include "support/menu_fixture.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using namespace vx::kit;
using namespace vx::host;
using namespace vx::screens;

// Renders and saves through the menu's own buttons, as a user would. Each helper runs the menu
// until its script is over, so the globals and the stored picture can be inspected or changed
// between two calls.
class PictureSavingTest : public MenuTest {
protected:
    // Names typed without a folder end up here: a saved "pic" is looked for as dir.path /
    // "pic.pcx".
    TempDir dir;
    // A picture rendered at `resolution` and stored.
    void render(const char* resolution) {
        RESO.assign(resolution);
        // A low cap keeps the render short; it is also the 20.0 expected in the saved view record.
        ITER = 20;
        run_menu(menu_click(BUTTON_START) + "idle 30\nkey space\nidle 30\n");
    }
    void save(const std::string& name) {
        run_menu(menu_click(BUTTON_SAVE) + "type " + name + "\nkey enter\nidle 30\n");
    }
};

// The limit of eight characters applies after the last separator, so a long path with "abcdefgh"
// at its end passes and "\abcdefghi" does not. A refused name still gets its extension, and an
// empty one passes here and fails only when the file is written.
TEST_F(PictureSavingTest, NameRules) {
    struct Case {
        const char* typed;
        bool usable;
        const char* filee;
    } cases[] = {
        {"pic", true, "pic.pcx"},
        {"pic.bmp", true, "pic.bmp"},
        {"abcdefgh", true, "abcdefgh.pcx"},
        {"abcdefghi", false, "abcdefghi.pcx"},
        {"c:\\pictures\\abcdefgh", true, "c:\\pictures\\abcdefgh.pcx"},
        {"\\abcdefghi", false, "\\abcdefghi.pcx"},
        {"a.b.c", true, "a.b.c"},
        {"", true, ".pcx"},
        {"pictures/abcdefgh", true, "pictures/abcdefgh.pcx"},  // '/' separates folders too
        {"pictures/abcdefghi", false, "pictures/abcdefghi.pcx"},
        {"c:\\pictures/anim\\abc", true, "c:\\pictures/anim\\abc.pcx"},
    };
    for (const auto& c : cases) {
        std::string padded = c.typed;
        // Fills the name with blanks to 50 characters. A case typed longer than 50 would make this
        // unsigned subtraction wrap.
        padded += std::string(50 - padded.size(), ' ');
        FILEE.assign(padded.c_str());
        ERRORMSG = MSG_NONE;
        EXPECT_EQ(apply_picture_name_rules(), c.usable) << c.typed;
        // Only the expected length is compared, because blanks may follow the name.
        EXPECT_EQ(std::string(FILEE.c_str()).substr(0, std::string(c.filee).size()), c.filee) << c.typed;
        EXPECT_EQ(ERRORMSG, c.usable ? MSG_NONE : 38) << c.typed;
    }
    // A name of 51 characters has no blank: the rules stop at its end.
    FILEE.assign(std::string(51, 'x').c_str());
    EXPECT_FALSE(apply_picture_name_rules());
    // The extension still fits behind the 51 characters, making 55.
    EXPECT_EQ(std::string(FILEE.c_str()), std::string(51, 'x') + ".pcx");
}

TEST_F(PictureSavingTest, SavesTheLastPictureInItsResolution) {
    render("1024*768");
    // The chosen resolution now differs from that of the stored picture, so a save that used RESO
    // would write 320 columns instead of 1024.
    run_menu(menu_click(BUTTON_RESOLUTION) + "idle 30\nclick 200 53\nidle 30\n");
    ASSERT_STREQ(RESO.c_str(), "320*200 ");
    save("pic");
    EXPECT_TRUE(status_shows("Picture saved!"));
    EXPECT_STREQ(RESO.c_str(), "320*200 ");
    EXPECT_EQ(MAXX, 799);
    EXPECT_EQ(BOKSTAV, 'k');
    int xsize = 0, ysize = 0, numcol = 0;
    PaletteData palette{};
    ASSERT_EQ(PCXGETINFO("pic.pcx", xsize, ysize, numcol, palette), 1);
    EXPECT_EQ(xsize, 1024);
    EXPECT_EQ(ysize, 768);
    // Colours in the file are four times the program's: a component of 63 becomes 252.
    EXPECT_EQ(palette[5].r, PALETTE1[5].r * 4);
    // The picture is the stored one.
    RES1024();
    PCXPUT(SET, 0, 0, "pic.pcx");
    // The samples must be taken before XMSSCREENPUT draws the stored picture over the same screen.
    // The loops below visit the points in the same order, which is what pairs them with
    // saved[k++].
    const std::vector<int> saved = [] {
        std::vector<int> p;
        for (int y = 0; y < 768; y += 13)
            for (int x = 0; x < 1024; x += 7) p.push_back(GETPOINT(x, y));
        return p;
    }();
    XMSSCREENPUT(HANDLE);
    std::size_t k = 0;
    for (int y = 0; y < 768; y += 13)
        for (int x = 0; x < 1024; x += 7) ASSERT_EQ(GETPOINT(x, y), saved[k++]);
}

TEST_F(PictureSavingTest, ExtensionsTooLongNamesAndMissingFolders) {
    render("320*200 ");
    save("pic.bmp");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "pic.bmp"));
    int xsize = 0, ysize = 0, numcol = 0;
    PaletteData palette{};
    // The extension does not choose the format: "pic.bmp" is read as a PCX file too.
    EXPECT_EQ(PCXGETINFO("pic.bmp", xsize, ysize, numcol, palette), 1);

    save("abcdefghi");
    EXPECT_TRUE(status_shows("Error while saving picture! (Filename too long)"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "abcdefghi.pcx"));
    EXPECT_EQ(std::string(FILEE.c_str()).substr(0, 13), "abcdefghi.pcx");

    // "pic" itself is short enough, so the error comes from writing into a folder that does not
    // exist and not from the name rules.
    save("nowhere\\pic");
    EXPECT_TRUE(status_shows("Error while saving picture! (I/O error)"));

    // Escape writes nothing, but the name rules still give the name its extension.
    FILEE.assign("frame                                             ");
    run_menu(menu_click(BUTTON_SAVE) + "type other\nkey esc\nidle 30\n");
    EXPECT_TRUE(status_shows("Input aborted! Value not changed"));
    EXPECT_EQ(std::string(FILEE.c_str()).substr(0, 9), "frame.pcx");
    EXPECT_FALSE(std::filesystem::exists(dir.path / "frame.pcx"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "other.pcx"));
}

// The saved file names the view of the picture it holds: the one it was computed from,
// not the values changed since.
TEST_F(PictureSavingTest, TheSavedPictureRemembersItsOwnView) {
    P = -0.5;
    Q = 0.25;
    ZOOM = 3.0;
    G = 2.5;
    FRACTAL.assign(FRACTAL_2);
    render("320*200 ");
    // Changed after the render and before the save; if the record were built from the current
    // values, these three would show up in it.
    P = 1.0;
    ZOOM = 99.0;
    FRACTAL.assign(FRACTAL_5);
    save("pic");
    ASSERT_TRUE(status_shows("Picture saved!"));
    std::ifstream in(dir.path / "pic.pcx", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto view = view_record_of_pcx(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(*view, (ViewRecord{2, -0.5, 0.25, 3.0, 20.0, 2.5, false}));
}

// A name with nothing before its extension names no file: an I/O error, as DOS refused it.
TEST_F(PictureSavingTest, NamesOfNoFileAreIoErrors) {
    render("320*200 ");
    std::filesystem::create_directory(dir.path / "pictures");
    const auto files_now = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path))
            names.push_back(entry.path().string());
        // Directory iteration has no fixed order, so the names are sorted to make two listings
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    };
    // Taken after the render and with the folder already made, so that a difference later can come
    // only from the attempts to save.
    const auto before = files_now();
    const char* typed[] = {"", "   ", "\\", "/", "c:", "c:\\", ".pcx", "pictures\\", "pictures/.pcx", "c:.bmp"};
    for (const char* name : typed) {
        // For the empty name the type step is left out and Enter alone is pressed.
        const std::string keys = *name == '\0' ? "key enter\n" : "type " + std::string(name) + "\nkey enter\n";
        run_menu(menu_click(BUTTON_SAVE) + keys + "idle 30\n");
        EXPECT_TRUE(status_shows("Error while saving picture! (I/O error)")) << "'" << name << "'";
        // Hidden files are listed as well, so a temporary file left by a refused save would also
        // fail here.
        EXPECT_EQ(files_now(), before) << "'" << name << "'";
    }
    // The same folder accepts a proper name, which shows that the refusals above were due to the
    // names.
    save("pictures/pic");
    EXPECT_TRUE(status_shows("Picture saved!"));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "pictures" / "pic.pcx"));
}

}  // namespace
}  // namespace vx::testing
