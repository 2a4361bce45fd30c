#!/usr/bin/env python3
"""Checks the golden screens against the layout the program is meant to draw, without the
program: texts (drawn here from the font, cell by cell, and compared pixel for pixel with
their foreground and background colours), boxes, buttons and palette entries.

    check_golden_layout.py GOLDEN_DIR FONT_INC

A golden is compared byte for byte with the program's output by the script tests; this
check keeps a golden from being updated to a wrong screen without anyone noticing.
"""
import re
import sys

from PIL import Image

WHITE, BACK, LIGHT, DIM = 255, 235, 253, 5


def read_font(path):
    rows = re.findall(r"^\{([^}]*)\},\s*// (\d+)", open(path, encoding="utf-8").read(), re.M)
    font = {int(code): [int(v, 16) for v in body.split(",")] for body, code in rows}
    if len(font) != 256:
        sys.exit(f"{path}: {len(font)} glyphs, expected 256")
    return font


class Screen:
    def __init__(self, path, font):
        self.name = path.rsplit("/", 1)[-1]
        self.image = Image.open(path)
        self.pixels = self.image.load()
        self.font = font
        self.faults = []

    def text(self, x, y, text, fg=WHITE, bg=BACK):
        """Every pixel of the text's cells is its glyph's foreground or the background."""
        self._cells(x, y, text, {fg}, {bg}, f"in {fg} on {bg}")

    def label(self, x, y, text):
        """A button label: drawn exclusive-or 44 over the face, so in the label entries on face entries."""
        self._cells(x, y, text, set(range(210, 225)), set(range(236, 253)), "as a button label")

    def _cells(self, x, y, text, fg, bg, how):
        wrong = 0
        for i, char in enumerate(text):
            glyph = self.font[ord(char)]
            for row in range(14):
                for column in range(8):
                    want = fg if glyph[row] & (0x80 >> column) else bg
                    if self.pixels[x + 8 * i + column, y + row] not in want:
                        wrong += 1
        if wrong:
            self.faults.append(f'"{text}" at ({x}, {y}) {how}: {wrong} pixels differ')

    def box(self, colour, x0, y0, x1, y1):
        edge = [(x, y) for x in range(x0, x1 + 1) for y in (y0, y1)] + \
               [(x, y) for y in range(y0, y1 + 1) for x in (x0, x1)]
        wrong = sum(1 for p in edge if self.pixels[p] != colour)
        if wrong:
            self.faults.append(f"box ({x0}, {y0})-({x1}, {y1}) in {colour}: {wrong} pixels differ")

    def fill(self, colour, x0, y0, x1, y1, but=None):
        """Every pixel of the rectangle, except those inside `but`, has `colour`."""
        wrong = 0
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if but and but[0] <= x <= but[2] and but[1] <= y <= but[3]:
                    continue
                if self.pixels[x, y] != colour:
                    wrong += 1
        if wrong:
            self.faults.append(f"fill ({x0}, {y0})-({x1}, {y1}) in {colour}: {wrong} pixels differ")

    def buttons(self, x, tops, width):
        """The surround, the top and bottom bands of the face and the two bevels of each button."""
        for y in tops:
            expected = {(x + width + 2, y + 36): 225, (x, y): 236, (x + width, y + 33): 252,
                        (x + 3, y + 2): 254, (x + width - 2, y + 31): 254,
                        (x + 2, y + 3): 253, (x + width - 3, y + 32): 253}
            if x >= 2 and y >= 2:
                expected[(x - 2, y - 2)] = 225
            wrong = [p for p, colour in expected.items() if self.pixels[p] != colour]
            if wrong:
                self.faults.append(f"button at ({x}, {y}) width {width}: wrong at {wrong}")

    def size(self, width, height):
        if self.image.size != (width, height):
            self.faults.append(f"size {self.image.size}, expected ({width}, {height})")


def menu_palette(screen):
    """The interface colours, in components 0..63 as the screen's palette holds them times 4."""
    palette = screen.image.getpalette()
    expected = {0: (0, 0, 0), 5: (40, 40, 40), 9: (0, 0, 0), 15: (63, 63, 63), 225: (0, 0, 0),
                235: (1, 3, 8), 253: (19, 37, 47), 254: (6, 13, 18), 255: (63, 63, 63)}
    for entry in range(10, 26):
        expected[entry] = (63, 63, 63) if entry == 15 else (63 - 4 * (entry - 10),) * 3
    for entry in range(210, 225):
        expected[entry] = (40, 50, 60)
    for k in range(17):
        expected[236 + k] = (7 + k // 2, 15 + k, 22 + (3 * k + 1) // 2)
    for entry, rgb in expected.items():
        have = tuple(v // 4 for v in palette[3 * entry:3 * entry + 3])
        if have != rgb:
            screen.faults.append(f"palette entry {entry} is {have}, expected {rgb}")


MAIN_BUTTONS = [36 * n for n in range(12)]


def main_screen(s, status="Welcome to Vorbelix 3.0!", exponent=DIM):
    s.size(800, 600)
    menu_palette(s)
    s.buttons(0, MAIN_BUTTONS, 160)
    labels = ["Start", "Resolution...", "Fractaltype...", "Precalc", "Palettechange...", "Animation...",
              "Save PCX", "Change Values...", "Switch Screen", "Configuration...", "About", "Quit"]
    for n, label in enumerate(labels):
        s.label(10, 36 * n + 12, label)
    # The animation panel.
    for top in (0, 115):
        s.box(WHITE, 490, top, 799, top + 20)
        s.box(WHITE, 490, top + 20, 799, top + 105)
        s.text(572, top + 25, "P:")
        s.text(572, top + 40, "Q:")
        s.text(500, top + 55, "Iterations:")
        s.text(500, top + 70, "      Zoom:")
        s.text(510, top + 85, "         X:", fg=exponent)
    s.text(520, 4, "Animation startframe values")
    s.text(520, 119, "Animation endframe values")
    s.box(WHITE, 490, 230, 799, 250)
    s.box(WHITE, 490, 250, 799, 310)
    s.text(520, 234, "Animation values")
    s.text(548, 255, "    Frames:")
    s.text(516, 270, "Estimated time:")
    s.text(500, 285, "Calculation time:")
    # "Current Image" and "General Information".
    s.text(520, 327, "Current Image")
    s.text(572, 348, "P:")
    s.text(572, 363, "Q:")
    s.text(500, 378, "Iterations:")
    s.text(500, 393, "      Zoom:")
    s.text(500, 408, "         X:", fg=exponent)
    for box in ((490, 323, 799, 343), (490, 343, 799, 428), (490, 438, 799, 458), (490, 458, 799, 599)):
        s.box(LIGHT, *box)
    s.text(520, 442, "General Information")
    for x, y, label in ((516, 463, "Estimated time:"), (500, 478, "Calculation time:"), (548, 493, "Colorcycle:"),
                        (548, 508, "Resolution:"), (548, 523, "   Fractal:"), (548, 538, "   Palette:"),
                        (548, 553, "Zoomfactor:"), (548, 568, "Iterfactor:"), (548, 583, "     Sound:")):
        s.text(x, y, label)
    s.box(WHITE, 0, 579, 489, 599)
    if status:
        s.text(10, 582, status)
    else:
        s.fill(BACK, 1, 580, 488, 598)  # no message pending


def starting_values(s):
    """The values the main screen shows at the start of the program."""
    for top, iterations, zoom in ((0, "58", "2"), (115, "147", "64")):
        s.text(590, top + 25, "-1.626665000000000")
        s.text(590, top + 40, "0.000000000000000")
        s.text(590, top + 55, iterations)
        s.text(590, top + 70, zoom)
        s.text(600, top + 85, "1.000000", fg=DIM)
    s.text(638, 255, "25")
    s.text(638, 270, "0h 0m 0s")
    s.text(638, 285, "0h 0m 0s")
    s.text(590, 348, "0.000000000000000")
    s.text(590, 363, "0.000000000000000")
    s.text(590, 378, "50")
    s.text(590, 393, "1")
    s.text(590, 408, "1.000000", fg=DIM)
    for y, value in ((463, "0h 0m 0s"), (478, "0h 0m 0s"), (493, "Off"), (508, "640*480 "), (523, "Mandelbrot"),
                     (553, "2.0"), (568, "1.2"), (583, "Off")):
        s.text(638, y, value)


def check_main_screen(s):
    main_screen(s)
    starting_values(s)


def check_dialog(x, tops, width, labels):
    def check(s):
        main_screen(s)
        starting_values(s)
        s.buttons(x, tops, width)
        for y, label in zip(tops, labels):
            s.label(x + 10, y + 12, label)
    return check


def check_prompt(x, y, prompt, status="Welcome to Vorbelix 3.0!"):
    """A prompt over the main screen; `status` is "" when an earlier step showed the welcome."""
    def check(s):
        main_screen(s, status=status)
        s.text(x, y, prompt)
    return check


def check_frames_prompt(s):
    main_screen(s)
    s.text(0, 500, "Enter new value for frames:")
    s.text(218, 500, "120")


def check_status(status):
    """The main screen after an action, with the message it left."""
    def check(s):
        main_screen(s, status=status)
    return check


def check_cd_playing(s):
    main_screen(s, status="CD Audio is on. Playing track")
    s.text(244, 582, "1 ")


def check_chosen(y, value, exponent=DIM, status=""):
    """The main screen after a dialog: the General Information row at `y` shows the new value."""
    def check(s):
        main_screen(s, status=status, exponent=exponent)
        s.text(638, y, value)
    return check


def check_animation_panel(s):
    """A start frame, an end frame and a frame count of the user's, for "Mandelbrot zX"."""
    main_screen(s, status="", exponent=WHITE)
    for top, p, q, iterations, zoom, exponent in ((0, "-0.750000000000000", "0.125000000000000", "80", "4", "3.000000"),
                                                  (115, "-0.743600000000000", "0.131800000000000", "400", "1000",
                                                   "2.000000")):
        s.text(590, top + 25, p)
        s.text(590, top + 40, q)
        s.text(590, top + 55, iterations)
        s.text(590, top + 70, zoom)
        s.text(600, top + 85, exponent)
    s.text(638, 255, "120")
    s.text(590, 408, "2.000000")
    s.text(638, 523, "Mandelbrot zX")


def check_about(s):
    s.size(800, 600)
    s.fill(0, 0, 0, 799, 599, but=(215, 215, 585, 385))
    s.box(WHITE, 215, 215, 585, 385)
    for x, y, text in ((225, 225, "Vorbelix 3.0b"), (225, 255, "Released 15 Feb 1996"), (225, 300, "Video card/chip:"),
                       (225, 315, "Microprocessor:"), (345, 315, "Pentium or 586"), (225, 330, "Video memory:"),
                       (329, 330, "1024 Kb"), (225, 345, "XMS memory:"), (313, 345, "30000 Kb")):
        s.text(x, y, text)
    s.text(225, 360, "Press left mousebutton.", fg=LIGHT)


def check_title_missing(s):
    s.size(640, 480)
    text = "Error: VORBELIX.PCX not found"
    s.text(319 - 112, 239 - 10, text, fg=10, bg=0)
    s.fill(0, 0, 0, 639, 479, but=(207, 229, 207 + 8 * len(text) - 1, 242))


def check_preview(s):
    main_screen(s, status="Please wait while calculating... (ESC to abort)")
    dots, others = set(), 0
    for y in range(0, 123):
        for x in range(240, 415):
            on_dot = 247 <= x <= 405 and 1 <= y <= 119 and (x - 247) % 2 == 0 and (y - 1) % 2 == 0
            if on_dot:
                dots.add(s.pixels[x, y])
            elif s.pixels[x, y] != BACK:
                others += 1
    if not dots <= set(range(9, 25)):
        s.faults.append(f"preview dots in colours {sorted(dots - set(range(9, 25)))}, expected 9 to 24")
    if others:
        s.faults.append(f"{others} pixels beside the preview's dots are not the background")


def check_animation_precalc(s):
    """The first frame's preview: the animation buttons cleared away, the frame's label below."""
    check_preview(s)
    s.fill(BACK, 164, 178, 328, 396)
    s.text(247, 125, "Frame:")
    s.text(295, 125, "1")


def check_frame_label(s):
    s.size(320, 200)
    s.text(0, 184, "Frame:", fg=1, bg=0)
    s.text(60, 184, "1", fg=1, bg=0)
    s.fill(0, 0, 0, 319, 183)


def check_picture(width, height):
    def check(s):
        s.size(width, height)
    return check


# The palette names of data/vorbelix.cfg, which the script tests start with.
PALETTE_NAMES = ["lava.map", "ice.map", "ocean.map", "forest.map", "neon.map", "sunset.map", "rainbow.map",
                 "steel.map", "aurora.map", "candy.map"]

CHECKS = {
    "main-screen.pcx": check_main_screen,
    "resolution.pcx": check_dialog(164, [36, 72, 108, 144], 80, ["320*200 ", "640*480 ", "800*600 ", "1024*768"]),
    "fractal-type.pcx": check_dialog(164, [72, 108, 144, 180, 216], 130,
                                     ["Mandelbrot", "Mandelbrot zX", "Mandelbrot z4", "Mandelbrot fun",
                                      "Mandelbrot cos"]),
    "palette.pcx": check_dialog(164, [36 * n for n in range(10)], 160, PALETTE_NAMES),
    "configuration.pcx": check_dialog(164, [324, 360, 396], 130, ["Zoomfactor", "Iterfactor", "Sound on/off"]),
    "change-values.pcx": check_dialog(164, [180, 216, 252, 288, 324, 360, 396], 110,
                                      ["P", "Q", "Iterations", "Zoom", "X", "Change all", "Reset all"]),
    "animation-menu.pcx": check_dialog(164, [180, 216, 252, 288, 324, 360], 160,
                                       ["Set start", "Set end", "Set frames", "Set basename", "Precalc", "Start!"]),
    "quit.pcx": check_prompt(0, 500, "Are you sure? (y/n)"),
    "save.pcx": check_prompt(0, 500, "Filename:"),
    "change-values-p.pcx": check_prompt(0, 500, "Enter new value for P:"),
    "change-values-q.pcx": check_prompt(0, 500, "Enter new value for Q:", status=""),
    "change-values-iterations.pcx": check_prompt(0, 500, "Enter new value for iterations:", status=""),
    "change-values-zoom.pcx": check_prompt(0, 500, "Enter new value for zoom:", status=""),
    "change-values-x.pcx": check_prompt(0, 500, "   Enter new value for x:", status=""),
    "configuration-zoomfactor.pcx": check_prompt(0, 500, "Enter new value for zoomfactor:"),
    "configuration-iterfactor.pcx": check_prompt(0, 500, "Enter new value for iterfactor:", status=""),
    "animation-menu-frames.pcx": check_frames_prompt,
    "animation-menu-refused.pcx": check_status("Illegal Value! Valid range is 1 to 65535"),
    "change-values-refused.pcx": check_status("Illegal Value! Valid range is -2 to 2"),
    "change-values-aborted.pcx": check_status("Input aborted! Value not changed"),
    "change-values-all-taken.pcx": check_status("Illegal Value! Valid range is 0 to 100"),
    "change-values-reset-taken.pcx": check_status("Values set to default"),
    "configuration-refused.pcx": check_status("Illegal Value! Valid range is 1 to 10000"),
    "save-saved.pcx": check_status("Picture saved!"),
    "save-failed.pcx": check_status("Error while saving picture! (I/O error)"),
    "save-too-long.pcx": check_status("Error while saving picture! (Filename too long)"),
    "cd.pcx": check_cd_playing,
    "cd-off.pcx": check_status("CD Audio is off."),
    "resolution-chosen.pcx": check_chosen(508, "1024*768"),
    "fractal-type-chosen.pcx": check_chosen(523, "Mandelbrot zX", exponent=WHITE),
    "palette-chosen.pcx": check_chosen(538, "forest.map"),
    "configuration-sound.pcx": check_chosen(583, "On "),
    "quit-declined.pcx": check_status(""),
    "animation-panel.pcx": check_animation_panel,
    "about.pcx": check_about,
    "title-missing.pcx": check_title_missing,
    "preview.pcx": check_preview,
    "animation-frame.pcx": check_frame_label,
    "animation-precalc.pcx": check_animation_precalc,
    "picture-320.pcx": check_picture(320, 200),
    "picture-640.pcx": check_picture(640, 480),
    "picture-800.pcx": check_picture(800, 600),
    "picture-1024.pcx": check_picture(1024, 768),
}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    golden, font_path = sys.argv[1], sys.argv[2]
    font = read_font(font_path)
    failed = 0
    for name, check in CHECKS.items():
        screen = Screen(f"{golden}/{name}", font)
        check(screen)
        if screen.faults:
            failed += 1
            print(f"{name}:")
            for fault in screen.faults:
                print("  " + fault)
    if failed:
        print(f"{failed} of {len(CHECKS)} golden screens do not show their layout")
        return 1
    print(f"{len(CHECKS)} golden screens show their layout")
    return 0


if __name__ == "__main__":
    sys.exit(main())
