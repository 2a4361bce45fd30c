// The main menu in this process on the headless kit: the program's state at its start,
// the menu screen drawn, and rounds of the menu loop run until the input script is over.
#pragma once

#include <string>
#include <vector>

#include "anim/animation_model.h"
#include "screens/dialogs.h"
#include "screens/main_menu.h"
#include "screens/main_screen.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"
#include "ui/buttons.h"
#include "ui/text_rows.h"
#include "ui/title_picture.h"

namespace vx::testing {

class MenuTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        kit::RES800();
        kit::MOUSEENTER();
    }

    // The main screen, then menu rounds with `input` until it runs out.
    void run_menu(const std::string& input) {
        script(input);
        try {
            screens::RITA_MAIN_FRACTAL();
            kit::VIDEOON();
            while (true) screens::main_menu_round();
        } catch (const ScriptOver&) {
        }
    }

    // A click on main-menu button n. (Waits in scripts are longer than the polls of one
    // button scan, so that a step never lands inside it.)
    static std::string menu_click(int n) { return "idle 30\nclick 80 " + std::to_string(36 * n + 17) + "\n"; }

    // Whether `text` is shown at (x, y) in these colours: drawing it again changes nothing.
    bool shows(const std::string& text, int x, int y, int colour = ui::MENU_TEXT,
               int background = ui::MENU_BACKGROUND) {
        std::vector<int> before;
        const int width = 8 * static_cast<int>(text.size());
        for (int j = 0; j < 14; ++j)
            for (int i = 0; i < width; ++i) before.push_back(kit::GETPOINT(x + i, y + j));
        kit::DRWSTRING(kit::SET, colour, background, text.c_str(), x, y);
        bool same = true;
        std::size_t k = 0;
        for (int j = 0; j < 14; ++j)
            for (int i = 0; i < width; ++i, ++k) {
                same = same && kit::GETPOINT(x + i, y + j) == before[k];
                kit::DRWPOINT(kit::SET, before[k], x + i, y + j);
            }
        return same;
    }

    // The status line's message, blank padded as the program draws it.
    bool status_shows(const std::string& text) {
        return shows((text + std::string(58, ' ')).substr(0, 58), 10, kit::MAXY - 17);
    }
};

}  // namespace vx::testing
