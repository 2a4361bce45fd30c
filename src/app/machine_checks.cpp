/*
 * Probes the machine, records the findings in shared state and goes on to graphics only if nothing
 * required is missing. INIT_GRAPHICS stores names, sizes and one SLUTT flag per failed check, and
 * raises ERR for the failures that must stop the start. The exit handler reads the same values
 * later to print its report, so they have to be stored before std::exit is called.
 */
#include "app/machine_checks.h"

#include <cstdlib>

#include "app/command_line.h"
#include "app/configuration.h"
#include "host/machine.h"
#include "host/mouse.h"
#include "kit/kit.h"

namespace vx::app {

using namespace vx::kit;
using namespace vx::host;
using namespace vx::engine;

const char* chip_name(int chip) {
    static constexpr const char* names[] = {
        "Acumos AVGA2/3 SuperVGA",
        "ATI Technologies 18/28/38/68800 SuperVGA",
        "Ahead V5000 Ver A SuperVGA",
        "Ahead V5000 Ver B SuperVGA",
        "Chips and Technologies 82C450/1/2/3/5/6/7 SuperVGA",
        "Cirrus Logic CL-GD 5xx,6xx,28xx,54xx,62xx SuperVGA",
        "Everex EV236/6xx Micro Enhancer SuperVGA",
        "Genoa 61/62/63/64/6600 SuperVGA",
        "NCR 77C21/22/22E/22E+ SuperVGA",
        "Oak Technologies OTI-037/67/77/87C SuperVGA",
        "Paradise/Western Digital PVGA1A,WD90C00/1x/2x/3x SuperVGA",
        "Realtek RT3106 SuperVGA",
        "Trident 8800CS,8900B/C/CL/CX,90x0 SuperVGA",
        "Tseng Labs ET3000-AX/BX/BP SuperVGA",
        "Tseng Labs ET4000/W32/W32I SuperVGA",
        "VESA compatible SuperVGA",
        "Video 7 HT-208/16 SuperVGA",
        "Avance Logic AL2101 SuperVGA",
        "MXIC MX68000/10 SuperVGA",
        "Primus P2000 SuperVGA",
    };
    // Chip numbers start at 1 and the array at 0, so 16 gives names[15], "VESA compatible
    // SuperVGA". Zero, negative numbers and anything above 20 give nullptr, which INIT_GRAPHICS
    // counts as a failure.
    return chip >= 1 && chip <= 20 ? names[chip - 1] : nullptr;
}

const char* mouse_type_name(int type) {
    switch (type) {
        case 1: return "bus mouse";
        case 2: return "serial mouse";
        case 3: return "Inport mouse";
        case 4: return "PS/2 mouse";
        case 5: return "HP mouse";
        default: return "unknown type";
    }
}

void INIT_GRAPHICS(int resolution) {
    // Read before any mode change, because END puts this mode back.
    VMODE = VIDEOMODEGET();

    // Every check runs, so that the report can name every failure at once.
    if (const char* name = chip_name(WHICHVGA())) {
        BUF.assign(name);
    } else {
        SLUTT1 = 1;
        ERR = 1;
    }
    MOUSE2 = WHICHMOUSE();
    if (MOUSE2 > 0) {
        MOUSEINFO(MJV, MNV, TP, I2);
        BUF2.assign(mouse_type_name(TP));
    } else {
        SLUTT2 = 1;
        ERR = 1;
    }
    CPU = WHICHCPU();
    if (CPU == 86 || CPU == 286 || CPU == 386) {
        SLUTT4 = 1;
        ERR = 1;
    }
    MEM = WHICHMEM();
    WHICHXMS(XMSMEM, HANDLES);
    if (XMSMEM < 1023 || HANDLES < 0) {
        SLUTT6 = 1;
        ERR = 1;
    }
    // Too little video memory is recorded, but does not stop the start by itself.
    if (MEM < 1024) SLUTT3 = 1;
    // ERR may already be 1 on entry, as in info mode, so this exit is also taken when every check
    // passed.
    if (ERR > 0) std::exit(1);

    // Starting at 1 lets a resolution outside the list skip the mode change and still pass the
    // test below; only a RES call that returns 0 ends the program.
    int set = 1;
    switch (resolution) {
        case 320: set = RES320(); break;
        case 640: set = RES640(); break;
        case 800: set = RES800(); break;
        case 1024: set = RES1024(); break;
        default: break;
    }
    if (set == 0) std::exit(1);

    INITPALETTE();
    INITPALETTE2();
    INITPALETTE3();
    INITPALETTE4();
    INITPALETTE5();
    INITPALETTE6();
    INITPALETTE7();
    INITPALETTE8();
    INITPALETTE9();
    INITPALETTE10();
}

void INIT_MOUSE() {
    MOUSECURSORDEFAULT();
    MOUSEENTER();
}

}  // namespace vx::app
