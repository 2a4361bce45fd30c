#!/usr/bin/env python3
"""Turns golden screens (256-colour PCX) into PNG pictures for looking at them.

    golden_png.py OUT_DIR [PICTURE.pcx ...]

Without pictures it converts every tests/golden/*.pcx. Optional --crop X0,Y0,X1,Y1 and
--scale N cut out a part and enlarge it with sharp pixels, for checking single pixels.
"""
import argparse
import glob
import os

from PIL import Image


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("pictures", nargs="*")
    parser.add_argument("--crop", help="X0,Y0,X1,Y1, corners included")
    parser.add_argument("--scale", type=int, default=1)
    options = parser.parse_intermixed_args()
    pictures = options.pictures or sorted(glob.glob(os.path.join(os.path.dirname(__file__), "..", "golden", "*.pcx")))
    os.makedirs(options.out, exist_ok=True)
    for path in pictures:
        picture = Image.open(path).convert("RGB")
        suffix = ""
        if options.crop:
            x0, y0, x1, y1 = (int(v) for v in options.crop.split(","))
            picture = picture.crop((x0, y0, x1 + 1, y1 + 1))
            suffix = f"-{x0}-{y0}"
        if options.scale > 1:
            picture = picture.resize((picture.width * options.scale, picture.height * options.scale), Image.NEAREST)
        target = os.path.join(options.out, os.path.basename(path).rsplit(".", 1)[0] + suffix + ".png")
        picture.save(target)
        print(target)


if __name__ == "__main__":
    main()
