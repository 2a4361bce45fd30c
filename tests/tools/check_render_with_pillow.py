#!/usr/bin/env python3
"""vorbelix-render's pictures, checked by an independent reader.

Renders a few views at the explorer's sizes and at sizes of its own, each as PNG and as
PCX, opens both with Pillow and checks that they hold the same RGB pixels, that the
PNG is 8-bit indexed and carries its location text, that the colours are the palette
file's numbers as the explorer keeps them (each 0..255 value divided by 4, times 4),
and that the PCX header holds the view record.

    check_render_with_pillow.py VORBELIX_RENDER_EXE DATA_DIR WORK_DIR
"""
import os
import shutil
import subprocess
import sys

from PIL import Image

VIEWS = [
    (["--size", "320x200"], "lava"),
    (["--formula", "Mandelbrot zX", "--x", "3", "--size", "640x480"], "ice"),
    (["--formula", "3", "--p", "-0.1", "--q", "0.6", "--zoom", "3", "--size", "257x131", "--square"], "rainbow"),
    (["--formula", "Mandelbrot fun", "--iter", "500", "--size", "2x2"], "lava"),
    (["--formula", "Mandelbrot cos", "--zoom", "0.5", "--size", "31x400"], "lava"),
]


def palette_of(path):
    """The RGB colours the explorer shows for a .map file: columns 0, 4 and 8, each // 4 * 4."""
    colours = []
    with open(path) as f:
        for line in f.read().splitlines()[:256]:
            colours.append(tuple(int(line[i:i + 4].split()[0]) // 4 * 4 for i in (0, 4, 8)))
    return colours


def main():
    exe, data, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(data, work)
    passed = failed = 0
    for n, (args, palette) in enumerate(VIEWS):
        problems = []
        outputs = {}
        for ext in ("png", "pcx"):
            out = "view%d.%s" % (n, ext)
            run = subprocess.run([exe, *args, "--palette", "palettes/%s.map" % palette, "-o", out], cwd=work,
                                 stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
            if run.returncode != 0:
                problems.append("%s: status %d %s" % (out, run.returncode, run.stderr.decode(errors="replace")))
            outputs[ext] = os.path.join(work, out)
        if not problems:
            png = Image.open(outputs["png"])
            pcx = Image.open(outputs["pcx"])
            size = tuple(int(v) for v in args[args.index("--size") + 1].split("x"))
            if png.mode != "P" or pcx.mode != "P":
                problems.append("modes %s and %s, not indexed" % (png.mode, pcx.mode))
            if png.size != size or pcx.size != size:
                problems.append("sizes %s and %s, not %s" % (png.size, pcx.size, size))
            text = png.text.get("vorbelix", "")
            if not text.startswith("formula = ") or "palette = " not in text:
                problems.append("no location text in the PNG: %r" % text[:80])
            png_rgb = png.convert("RGB")
            pcx_rgb = pcx.convert("RGB")
            if png_rgb.tobytes() != pcx_rgb.tobytes():
                problems.append("the PNG and the PCX differ in their RGB pixels")
            allowed = set(palette_of(os.path.join(work, "palettes", palette + ".map")))
            seen = set(png_rgb.getdata())
            if not seen <= allowed:
                problems.append("colours outside the palette: %s" % sorted(seen - allowed)[:4])
            if size[0] * size[1] > 100 and len(seen) < 3:
                problems.append("only %d colours" % len(seen))
            with open(outputs["pcx"], "rb") as f:
                if f.read(128)[74:78] != b"VRBX":
                    problems.append("no view record in the PCX header")
        print("view %d %s: %s" % (n, " ".join(args), "; ".join(problems) or "same RGB"))
        if problems:
            failed += 1
        else:
            passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
