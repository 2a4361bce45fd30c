/*
 * Cleans up at exit and tells the user how the run ended. normal_start registers END with atexit,
 * so it runs inside std::exit and picks its ending from ERR and INF. With ERR below 1 it restores
 * the screen silently; otherwise it prints the findings that INIT_GRAPHICS left in the shared
 * state, after either an error message or a heading.
 */
#include "app/shutdown.h"

#include <cstdio>

#include "app/command_line.h"
#include "app/machine_checks.h"
#include "engine/frame_files.h"
#include "engine/stored_picture.h"
#include "host/clock.h"
#include "host/closing.h"
#include "host/console.h"
#include "host/keyboard.h"
#include "host/mouse.h"
#include "host/speaker.h"
#include "kit/kit.h"
#include "ui/title_picture.h"

namespace vx::app {

using namespace vx::kit;
using namespace vx::host;
using namespace vx::engine;

namespace {

void print_report() {
    if (SLUTT2 == 1) {
        std::printf("Error: No Microsoft compatible mouse detected!\n\n");
    } else {
        std::printf("Microsoft compatible %s detected with %d buttons on IRQ %d.\n", BUF2.c_str(), MOUSE2, I2);
        std::printf("Software driver version is %d.%d (Microsoft equivalent version).\n\n", MJV, MNV);
    }
    if (SLUTT1 == 1) {
        std::printf("Error: Unable to identify video card!\n\n");
    } else {
        std::printf("Video card/chip is identified as %s.\n\n", BUF.c_str());
    }
    if (SLUTT4 == 1) {
        std::printf("Error: Microprocessor too slow!\n\n");
    } else if (CPU == 586) {
        std::printf("Microprocessor is identified as Pentium or 80586\n\n");
    } else {
        // CPU holds the digits after "80", so 486 prints as 80486.
        std::printf("Microprocessor is identified as an 80%d.\n\n", CPU);
    }
    if (SLUTT3 == 1) {
        std::printf("Error: Not enough video memory! (%d Kb found, 1024 Kb required)\n\n", MEM);
    } else {
        std::printf("Installed video memory is %d Kb.\n\n", MEM);
    }
    if (SLUTT6 == 1) {
        std::printf("Error: XMS not found or not sufficient!\n\n");
    } else {
        std::printf("%i Kb and %i handles XMS found\n\n", XMSMEM, HANDLES);
    }
}

}  // namespace

void END() {
    program_ending();
    // An animation cut off by a stop signal: the frames on their way are written first.
    engine::finish_frame_files();
    // The mouse is released before the paths split, so a failed start does it too.
    MOUSEEXIT();
    if (ERR < 1) {
        XMSFREE(engine::HANDLE);
        // The fade runs while the picture is still displayed, so it has to come before the text
        // mode is restored.
        PALIOAUTO(ui::PCXPAL, 0, 255, -16);
        VIDEOMODESET(VMODE);
        clrscr();
        return;
    }
    clrscr();
    // Info mode skips the mode change because INIT_GRAPHICS exits before setting one when ERR is
    // already raised.
    if (INF == 0) {
        VIDEOMODESET(VMODE);
        sound(800);
        delay(1000);
        nosound();
        std::printf("An error has occured! Vorbelix has failed to start.\n\n");
    } else {
        std::printf("System info:\n\n");
        // Every line shows what was found rather than an error.
        SLUTT1 = 0;
        SLUTT2 = 0;
        SLUTT3 = 0;
        SLUTT4 = 0;
        SLUTT6 = 0;
    }
    print_report();
    // Pushes the report out at once instead of leaving it in the stdio buffer.
    std::fflush(stdout);
}

}  // namespace vx::app
