#!/usr/bin/env python3
"""Checks our PCX writer against an independent reader (Pillow).

Usage: check_pcx_with_pillow.py WRITE_SAMPLE_PICTURES OUTPUT_DIRECTORY

Runs the sample writer into OUTPUT_DIRECTORY, opens every picture with Pillow and
compares mode, size, every pixel and every palette entry with the same formulas the
writer used. Exits non-zero on any difference.
"""
import os
import subprocess
import sys

from PIL import Image

# Keep in step with samples[] in write_sample_pictures.cpp.
SAMPLES = [
    ("one_by_one.pcx", 1, 1, lambda x, y: 200),
    ("odd_7x5.pcx", 7, 5, lambda x, y: (x * 37 + y * 91) % 256),
    ("runs_320x200.pcx", 320, 200,
     lambda x, y: (x + y) % 256 if y < 100 else ((x // 70) * 61 + y) % 256),
    ("blocks_640x480.pcx", 640, 480, lambda x, y: ((x // 8) + (y // 4) * 5) % 256),
]


def sample_palette(k):
    out = []
    for i in range(256):
        out += [(i + k) % 64 * 4, (i * 5 + k) % 64 * 4, (255 - i + 2 * k) % 64 * 4]
    return out


def check(path, width, height, pixel, k):
    problems = []
    with Image.open(path) as im:
        if im.format != "PCX":
            problems.append(f"format {im.format}")
        if im.mode != "P":
            problems.append(f"mode {im.mode}, want P")
        if im.size != (width, height):
            return problems + [f"size {im.size}, want {(width, height)}"]
        want = bytes(pixel(x, y) for y in range(height) for x in range(width))
        got = im.tobytes()
        if got != want:
            first = next(i for i in range(len(want)) if got[i] != want[i])
            x, y = first % width, first // width
            problems.append(f"pixel ({x},{y}) is {got[first]}, want {want[first]}")
        palette = im.getpalette()
        want_palette = sample_palette(k)
        if palette is None or list(palette) != want_palette:
            if palette is None or len(palette) != len(want_palette):
                problems.append(f"palette has {0 if palette is None else len(palette)} values, want 768")
            else:
                first = next(i for i in range(768) if palette[i] != want_palette[i])
                problems.append(f"palette entry {first // 3} component {first % 3} is "
                                f"{palette[first]}, want {want_palette[first]}")
    return problems


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    writer, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    subprocess.run([writer, outdir], check=True)
    failed = 0
    for k, (name, width, height, pixel) in enumerate(SAMPLES):
        try:
            problems = check(os.path.join(outdir, name), width, height, pixel, k)
        except Exception as error:  # a file Pillow cannot read at all is a failure too
            problems = [f"{type(error).__name__}: {error}"]
        if problems:
            failed += 1
            print(f"FAIL {name}: " + "; ".join(problems))
        else:
            print(f"ok   {name}: {width}x{height}, every pixel and palette entry as written")
    print(f"{len(SAMPLES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
