// A fresh program on a headless kit with ten palettes with names, each of its own
// colour; the end of the input script ends the test's action.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/reset.h"
#include "engine/image_params.h"
#include "engine/palettes.h"
#include "engine/picture_wait.h"
#include "engine/program_state.h"
#include "engine/renderer.h"
#include "engine/stored_picture.h"
#include "support/kit_fixture.h"

namespace vx::testing {

// Thrown by the test's close handler: the input script is over.
struct ScriptOver {};

class EngineTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        host::set_close_handler([] { throw ScriptOver{}; });
        for (int n = 1; n <= 10; ++n) {
            engine::FILENAMES[n - 1].assign(("pal" + std::to_string(n) + ".map").c_str());
            auto& palette = engine::palette_number(n);
            for (int i = 0; i < 256; ++i)
                palette[i] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(i % 64),
                              static_cast<std::uint8_t>(i / 4)};
        }
        engine::PALETTE.assign(engine::FILENAMES[0].text, 13);
        // As the menu leaves it after every picture: neither Escape nor a blank.
        engine::BOKSTAV = 'k';
    }
    // A fresh program again, for the next case of a table.
    void restart() {
        app::reset_program();
        SetUp();
    }

    // Runs `action` with `input` as the script; true when the action returned before the
    // script ran out (false: the program was still waiting for the user at its end).
    bool run_with(const std::string& input, const std::function<void()>& action) {
        script(input);
        try {
            action();
        } catch (const ScriptOver&) {
            return false;
        }
        return true;
    }
};

// The neck between the main body and the big bulb at ZOOM 30, up to the cap `iter`:
// pixels by its edge run long before their orbits are found repeating.
inline void view_the_neck(double iter) {
    engine::P = -0.7501;
    engine::Q = 0.0003;
    engine::ZOOM = 30;
    engine::ITER = iter;
}

// The root of the top bulb at a deep cap and the largest resolution: its slowest pixels
// take far longer than a preview's hold, also in an optimised build.
inline void slow_picture() {
    engine::P = -0.125;
    engine::Q = 0.6495;
    engine::ZOOM = 50;
    engine::ITER = 4e9;
    engine::RESO.assign("1024*768");
}

}  // namespace vx::testing
