#!/usr/bin/env python3
"""An animation run of the built program, checked by an independent reader.

Runs the program headless with an input script that renders the shipped 25-frame
animation at 320*200 with the frame files named anim\\frame, then opens frames 1 and
25 with Pillow and compares a sample of their pixels with the colours the reference
formula gives, computed here in Python's own double arithmetic along the renderer's
four interlaced passes.

    check_animation_with_pillow.py VORBELIX_EXE DATA_DIR WORK_DIR
"""
import math
import os
import shutil
import subprocess
import sys

from PIL import Image

WIDTH, HEIGHT = 320, 200


def frame_values(step, frames=25):
    """P, Q, ITER, ZOOM of frame `step` of the shipped animation."""
    p0, q0, zoom0, iter0 = -1.626665, 0.0, 2.0, 58.0
    p1, q1, zoom1, iter1 = -1.626665, 0.0, 64.0, 147.0
    factor = math.pow(zoom1 / zoom0, 1.0 / frames)
    zoom = zoom0
    for _ in range(step):
        zoom = zoom * factor
    k = float(step)
    return (((p1 - p0) / frames) * k + p0, ((q1 - q0) / frames) * k + q0,
            ((iter1 - iter0) / frames) * k + iter0, zoom)


def count(p1, q1, cap):
    x = y = 0.0
    k = 0.0
    while True:
        a = x * x - y * y + p1
        b = 2.0 * x * y + q1
        x, y = a, b
        k = k + 1
        m = x * x + y * y
        if not (m < 4.0 and k < cap):
            break
    return 0.0 if k >= cap else k


def colour(k):
    c = k - math.trunc(k / 255.0) * 255
    if c == 0 and k != 0:
        c = 1
    return int(c)


def reference(p, q, cap, zoom, sample):
    """Colours of the sampled pixels, through the passes' additions."""
    maxx, maxy = WIDTH - 1, HEIGHT - 1
    rangex, rangey = (1 / zoom) * 5.4, (1 / zoom) * 4.0
    left, top = p - rangex / 2, q - rangey / 2
    left_odd, top_odd = p - rangex / 2 + rangex / maxx, q - rangey / 2 + rangey / maxy
    dx, dy = 2 * rangex / maxx, 2 * rangey / maxy
    starts = {(0, 0): (left, top), (1, 1): (left_odd, top_odd), (0, 1): (left, top_odd), (1, 0): (left_odd, top)}
    columns, rows = {}, {}
    for (fc, fr), (sp, sq) in starts.items():
        v = sp
        for x in range(fc, maxx + 1, 2):
            columns[(fc, fr, x)] = v
            v = v + dx
        v = sq
        for y in range(fr, maxy + 1, 2):
            rows[(fc, fr, y)] = v
            v = v + dy
    out = {}
    for x, y in sample:
        key = (x % 2, y % 2)
        out[(x, y)] = colour(count(columns[key + (x,)], rows[key + (y,)], cap))
    return out


def main():
    exe, data, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(data, work)
    os.mkdir(os.path.join(work, "anim"))
    menu = lambda n: "idle 30\nclick 80 %d\n" % (36 * n + 17)
    animation = lambda n: menu(5) + "idle 30\nclick 240 %d\n" % (180 + 36 * n + 17)
    script = ("idle 5\nkey space\n" + menu(1) + "idle 30\nclick 200 53\n" + animation(3) +
              "type anim\\frame\nkey enter\n" + animation(5) + menu(11) + "idle 30\nkey y\nwait 1000000\n")
    with open(os.path.join(work, "run.txt"), "w") as f:
        f.write(script)
    env = dict(os.environ, VORBELIX_VIDEO="headless", VORBELIX_SCRIPT="run.txt",
               VORBELIX_MACHINE="vga=16 mouse=3 cpu=586 mem=1024 xms=30000 handles=32")
    result = subprocess.run([exe], cwd=work, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
    failures = 0
    if result.returncode != 0:
        print("the program ended with status %d: %s" % (result.returncode, result.stderr.decode(errors="replace")))
        failures += 1
    names = sorted(os.listdir(os.path.join(work, "anim")))
    expected = ["frame%02d.pcx" % n for n in range(1, 26)]
    if names != expected:
        print("frames written: %s" % names)
        failures += 1
    # Every 7th pixel, away from the frame label and the corner copy.
    sample = [(x, y) for y in range(0, HEIGHT, 3) for x in range(0, WIDTH, 7)
              if not (y >= HEIGHT - 16 and x < 100) and not (x == WIDTH - 1 and y == HEIGHT - 2)]
    for step in (1, 25):
        path = os.path.join(work, "anim", "frame%02d.pcx" % step)
        if not os.path.exists(path):
            failures += 1
            continue
        image = Image.open(path)
        if image.mode != "P" or image.size != (WIDTH, HEIGHT):
            print("frame %d: mode %s size %s" % (step, image.mode, image.size))
            failures += 1
            continue
        p, q, cap, zoom = frame_values(step)
        want = reference(p, q, cap, zoom, sample)
        wrong = [(xy, image.getpixel(xy), c) for xy, c in want.items() if image.getpixel(xy) != c]
        print("frame %d: %d pixels checked, %d differ" % (step, len(want), len(wrong)))
        if wrong:
            print("  first: %s" % (wrong[:5],))
            failures += 1
    print("%d passed, %d failed" % (2 - min(failures, 2), min(failures, 2)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
