#!/usr/bin/env python3
"""Checks the script test runner itself, with the built program and a scratch golden folder:

    script_test_selftest.py --program EXE --data DATA_DIR --scratch DIR

- a golden that does not exist is written from the run, and the test fails;
- the next run against it passes;
- a golden that differs (in a pixel, or only in a palette entry) fails the test and
  leaves NAME-ACTUAL.pcx (this run's picture) and NAME-DIFF.png beside it, which the next
  passing run removes;
- VORBELIX_UPDATE_GOLDENS=1 rewrites a differing golden and passes;
- a `saved:` picture without a view record in its header fails the test.
"""
import argparse
import os
import shutil
import subprocess
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = """# The main screen, for the runner's own test.
idle 5
key space
idle 30
shot selftest.pcx
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--scratch", required=True)
    options = parser.parse_args()
    shutil.rmtree(options.scratch, ignore_errors=True)
    golden = os.path.join(options.scratch, "golden")
    os.makedirs(golden)
    script = os.path.join(options.scratch, "selftest.script")
    with open(script, "w", encoding="utf-8") as file:
        file.write(SCRIPT)
    picture = os.path.join(golden, "selftest.pcx")
    actual = os.path.join(golden, "selftest-ACTUAL.pcx")
    diff = os.path.join(golden, "selftest-DIFF.png")
    failures = []

    def run(update=False):
        env = dict(os.environ)
        env.pop("VORBELIX_UPDATE_GOLDENS", None)
        if update:
            env["VORBELIX_UPDATE_GOLDENS"] = "1"
        result = subprocess.run([sys.executable, os.path.join(HERE, "script_test.py"), "--program", options.program,
                                 "--data", options.data, "--golden", golden,
                                 "--work", os.path.join(options.scratch, "work"), script],
                                capture_output=True, text=True, env=env)
        return result.returncode, result.stdout

    def expect(condition, what, output=""):
        if not condition:
            failures.append(what + ("\n" + output if output else ""))

    status, out = run()
    expect(status != 0, "a missing golden must fail the test", out)
    expect("no golden yet" in out, "a missing golden must be reported as such", out)
    expect(os.path.exists(picture), "a missing golden must be written from the run")
    if not os.path.exists(picture):
        print("\n".join(failures))
        return 1
    written = open(picture, "rb").read()

    status, out = run()
    expect(status == 0, "the run against the golden it wrote must pass", out)

    def tampered(change):
        image = Image.open(picture)
        change(image)
        image.save(picture)

    for what, change in (("a pixel", lambda image: image.putpixel((400, 300), (image.getpixel((400, 300)) + 1) % 256)),
                         ("a palette entry", lambda image: image.putpalette(
                             image.getpalette()[:3 * 255] + [1, 2, 3]))):
        with open(picture, "wb") as file:
            file.write(written)
        tampered(change)
        status, out = run()
        expect(status != 0, f"a golden with {what} changed must fail the test", out)
        expect("differs from" in out, f"a golden with {what} changed must be reported as differing", out)
        expect(os.path.exists(actual) and open(actual, "rb").read() == written,
               f"with {what} changed, NAME-ACTUAL.pcx must hold this run's picture")
        expect(os.path.exists(diff), f"with {what} changed, NAME-DIFF.png must be written", out)
        if os.path.exists(diff):
            red = sum(1 for rgb in Image.open(diff).convert("RGB").getdata() if rgb == (255, 0, 0))
            expect(red > 0, f"with {what} changed, the difference picture must mark pixels in red")

    status, out = run(update=True)
    expect(status == 0, "VORBELIX_UPDATE_GOLDENS=1 must pass", out)
    expect(open(picture, "rb").read() == written, "VORBELIX_UPDATE_GOLDENS=1 must rewrite the golden from the run")
    status, out = run()
    expect(status == 0, "the run after the update must pass", out)
    expect(not os.path.exists(actual) and not os.path.exists(diff), "a passing run must remove NAME-ACTUAL and NAME-DIFF")

    # A shot holds no view record: as the `saved:` picture of a pair it must fail.
    unsaved = os.path.join(options.scratch, "unsaved.script")
    with open(unsaved, "w", encoding="utf-8") as file:
        file.write("# saved: unsaved.pcx unsaved.pcx\n" + SCRIPT.split("\n", 1)[1].replace("selftest.pcx", "unsaved.pcx"))
    for attempt in range(2):  # the first run writes the missing golden
        result = subprocess.run([sys.executable, os.path.join(HERE, "script_test.py"), "--program", options.program,
                                 "--data", options.data, "--golden", golden,
                                 "--work", os.path.join(options.scratch, "work"), unsaved],
                                capture_output=True, text=True)
    expect(result.returncode != 0 and "unsaved.pcx has no view record" in result.stdout,
           "a saved picture without its view record must fail the test", result.stdout)

    if failures:
        print("the script test runner misbehaves:")
        for failure in failures:
            print("  " + failure)
        return 1
    print("the script test runner writes missing goldens, reports differences and updates on request")
    return 0


if __name__ == "__main__":
    sys.exit(main())
