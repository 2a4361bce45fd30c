// The main screen: twelve buttons on the left, the animation panel top right, the
// "Current Image" and "General Information" panels below it and the status line,
// drawn afresh from the program's values after every action.
#pragma once

#include <cstdint>

#include "kit/kit.h"

namespace vx::screens {

// The labels of the menu buttons.
inline constexpr FixedText<18> TEXT1{"Start             "};
inline constexpr FixedText<18> TEXT2{"Resolution...     "};
inline constexpr FixedText<18> TEXT3{"Fractaltype...    "};
inline constexpr FixedText<18> TEXT4{"Precalc           "};
inline constexpr FixedText<18> TEXT5{"Palettechange...  "};
inline constexpr FixedText<18> TEXT6{"Animation...      "};
inline constexpr FixedText<18> TEXT7{"Save PCX          "};
inline constexpr FixedText<18> TEXT8{"Change Values...  "};
inline constexpr FixedText<18> TEXT9{"Switch Screen     "};
inline constexpr FixedText<18> TEXT10{"About             "};
inline constexpr FixedText<18> TEXT11{"Configuration...  "};
inline constexpr FixedText<18> TEXT12{"Quit              "};

// The menu buttons by number, as CHECK_BUTTONS reports them.
enum MenuButton : int {
    BUTTON_START,
    BUTTON_RESOLUTION,
    BUTTON_FRACTALTYPE,
    BUTTON_PRECALC,
    BUTTON_PALETTE,
    BUTTON_ANIMATION,
    BUTTON_SAVE,
    BUTTON_CHANGE_VALUES,
    BUTTON_SWITCH_SCREEN,
    BUTTON_CONFIGURATION,
    BUTTON_ABOUT,
    BUTTON_QUIT
};

// The animation's parts of the main screen. The animation's code sits above the screens
// it is made of, so the program's start (and a test's reset) puts them in.
struct AnimationParts {
    void (*menu)() = nullptr;   // the Animation button's screen
    void (*panel)() = nullptr;  // the animation at a glance, top right
};
inline constinit AnimationParts animation_parts{};

// The two times of the "General Information" panel.
struct ShownTimes {
    std::int16_t HTIME1 = 0;  // estimated time of a full picture
    std::int16_t TEMP_TIME3 = 0;
    double ELAPSED_TIME2 = 0.0;
    std::int16_t HTIME2 = 0;  // calculation time of the last full picture
    std::int16_t TEMP_TIME5 = 0;
    double ELAPSED_TIME = 0.0;
};
inline constinit ShownTimes shown_times{};
inline constinit std::int16_t& HTIME1 = shown_times.HTIME1;
inline constinit std::int16_t& TEMP_TIME3 = shown_times.TEMP_TIME3;
inline constinit double& ELAPSED_TIME2 = shown_times.ELAPSED_TIME2;
inline constinit std::int16_t& HTIME2 = shown_times.HTIME2;
inline constinit std::int16_t& TEMP_TIME5 = shown_times.TEMP_TIME5;
inline constinit double& ELAPSED_TIME = shown_times.ELAPSED_TIME;

// The status message's text, blank padded to 58 characters; nullptr for a number without one.
const char* status_message_text(int number);

void RITA_MAIN_FRACTAL();
// The rows of the "Current Image" panel, P and Q in `pq_format`.
void current_image_rows(const char* pq_format);
// The click that goes with a status message.
void MAKESTUFF();

}  // namespace vx::screens
