#!/usr/bin/env python3
"""Write the shipped palettes data/palettes/*.map and the configuration data/vorbelix.cfg.

    make_palettes.py [--out DIR]

DIR (default: the repository's data/ folder) receives vorbelix.cfg and palettes/*.map.

Entry 0 is black: points that never escape are drawn with it. Entries 1..255 are one
closed loop, because colour cycling rotates exactly those, so every palette is a
periodic gradient over them: entry 255 flows into entry 1 as smoothly as any
neighbours do. Escape counts near the set are small, so each loop holds the colour
cycle a few times over and low counts already pass through clearly different colours.

Components are written as multiples of 4 because the program divides them by 4 for
the display's 0..63 range; 252 is full brightness.
"""

import argparse
import os
import sys

ENTRIES = 256
LOOP = ENTRIES - 1          # entries 1..255
MAX_NAME = 13               # the program compares 13 characters of the file name
CDROM_DRIVE = "D"

# (file name, cycles per loop, stops). A stop is (position in one cycle 0..1, (r, g, b));
# the cycle closes from the last stop back to the first.
PALETTES = [
    # The program starts with the first one and needs palettes\lava.map to exist.
    ("lava.map", 4, [
        (0.00, (40, 0, 0)),
        (0.20, (200, 12, 0)),
        (0.42, (252, 112, 0)),
        (0.58, (252, 220, 40)),
        (0.66, (252, 252, 188)),
        (0.80, (252, 128, 0)),
        (0.92, (148, 4, 0)),
    ]),
    ("ice.map", 4, [
        (0.00, (112, 220, 252)),
        (0.16, (0, 150, 232)),
        (0.34, (0, 48, 168)),
        (0.46, (0, 12, 72)),
        (0.62, (32, 104, 208)),
        (0.80, (176, 228, 252)),
        (0.90, (252, 252, 252)),
    ]),
    ("ocean.map", 4, [
        (0.00, (0, 8, 48)),
        (0.22, (0, 60, 140)),
        (0.45, (0, 144, 160)),
        (0.62, (64, 212, 180)),
        (0.72, (200, 248, 232)),
        (0.84, (0, 120, 128)),
    ]),
    ("forest.map", 4, [
        (0.00, (0, 28, 8)),
        (0.16, (24, 120, 28)),
        (0.42, (120, 196, 40)),
        (0.58, (216, 232, 96)),
        (0.72, (140, 96, 32)),
        (0.86, (60, 40, 12)),
    ]),
    ("neon.map", 4, [
        (0.000, (20, 0, 40)),
        (0.110, (252, 0, 220)),
        (0.222, (20, 0, 40)),
        (0.333, (20, 0, 40)),
        (0.444, (0, 240, 252)),
        (0.556, (20, 0, 40)),
        (0.667, (20, 0, 40)),
        (0.778, (140, 252, 0)),
        (0.889, (20, 0, 40)),
    ]),
    ("sunset.map", 4, [
        (0.00, (32, 0, 72)),
        (0.22, (148, 16, 120)),
        (0.40, (232, 48, 76)),
        (0.56, (252, 136, 32)),
        (0.66, (252, 216, 112)),
        (0.80, (236, 88, 96)),
        (0.90, (96, 8, 100)),
    ]),
    ("rainbow.map", 4, [
        (0 / 6, (252, 0, 0)),
        (1 / 6, (252, 240, 0)),
        (2 / 6, (0, 220, 0)),
        (3 / 6, (0, 220, 252)),
        (4 / 6, (0, 40, 252)),
        (5 / 6, (220, 0, 252)),
    ]),
    ("steel.map", 4, [
        (0.00, (16, 20, 28)),
        (0.35, (112, 124, 144)),
        (0.55, (252, 252, 252)),
        (0.75, (92, 104, 124)),
    ]),
    ("aurora.map", 4, [
        (0.00, (0, 12, 32)),
        (0.20, (0, 120, 80)),
        (0.36, (40, 252, 120)),
        (0.50, (0, 180, 176)),
        (0.66, (120, 48, 220)),
        (0.80, (200, 80, 220)),
        (0.90, (40, 12, 100)),
    ]),
    ("candy.map", 4, [
        (0.00, (252, 100, 168)),
        (0.14, (252, 212, 232)),
        (0.28, (236, 72, 140)),
        (0.42, (120, 72, 220)),
        (0.56, (112, 232, 208)),
        (0.70, (252, 240, 140)),
        (0.84, (252, 140, 100)),
    ]),
]


def check_palettes():
    names = set()
    for name, cycles, stops in PALETTES:
        if not name.endswith(".map") or len(name) > MAX_NAME or name in names:
            sys.exit(f"bad palette file name {name!r}")
        if "\\" in name or "=" in name:
            sys.exit(f"{name}: backslash or '=' would move the program's scans")
        names.add(name)
        if cycles < 1:
            sys.exit(f"{name}: needs at least one cycle")
        positions = [pos for pos, _ in stops]
        if positions[0] != 0 or positions != sorted(set(positions)) or positions[-1] >= 1:
            sys.exit(f"{name}: stops must start at 0 and rise strictly below 1")
        for _, rgb in stops:
            if len(rgb) != 3 or any(not 0 <= c <= 255 for c in rgb):
                sys.exit(f"{name}: bad colour {rgb}")
    if PALETTES[0][0] != "lava.map":
        sys.exit("lava.map must come first")


def cycle_colour(stops, t):
    """Colour at t in [0, 1) of a closed cycle of stops, linear between neighbours."""
    for k, (pos, rgb) in enumerate(stops):
        next_pos, next_rgb = stops[k + 1] if k + 1 < len(stops) else (1.0, stops[0][1])
        if pos <= t < next_pos:
            f = (t - pos) / (next_pos - pos)
            return tuple(a + (b - a) * f for a, b in zip(rgb, next_rgb))
    return stops[0][1]


def to_component(value):
    # Nearest multiple of 4, so that nothing is lost in the program's division by 4.
    return max(0, min(252, int(value / 4 + 0.5) * 4))


def palette_entries(cycles, stops):
    entries = [(0, 0, 0)]
    for i in range(1, ENTRIES):
        t = ((i - 1) * cycles / LOOP) % 1.0
        entries.append(tuple(to_component(c) for c in cycle_colour(stops, t)))
    return entries


def map_text(entries):
    return "".join(f"{r:3d} {g:3d} {b:3d}\n" for r, g, b in entries)


def cfg_text():
    lines = [f"palette{n}=palettes\\{name}" for n, (name, _, _) in enumerate(PALETTES, 1)]
    lines.append(f"cdrom={CDROM_DRIVE}")
    return "".join(line + "\n" for line in lines)


def write_file(path, text):
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", metavar="DIR", default=os.path.join(repo, "data"),
                        help="folder for vorbelix.cfg and palettes/ (default: the repository's data/)")
    args = parser.parse_args()

    check_palettes()
    palette_dir = os.path.join(args.out, "palettes")
    os.makedirs(palette_dir, exist_ok=True)
    for name, cycles, stops in PALETTES:
        write_file(os.path.join(palette_dir, name), map_text(palette_entries(cycles, stops)))
    write_file(os.path.join(args.out, "vorbelix.cfg"), cfg_text())
    print(f"wrote {len(PALETTES)} palettes and vorbelix.cfg to {args.out}")


if __name__ == "__main__":
    main()
