#!/usr/bin/env python3
"""Runs one script test: the built program, headless, driven by tests/e2e/NAME.script.

    script_test.py --program EXE --data DATA_DIR --golden GOLDEN_DIR --work WORK_DIR SCRIPT

The program starts in WORK_DIR, a fresh copy of DATA_DIR, with the script as its input
(VORBELIX_SCRIPT) and the settings of the script's header. Afterwards every picture the
script wrote with `shot NAME.pcx` must equal GOLDEN_DIR/NAME.pcx byte for byte, and
standard output must be empty or equal the golden text file the header names.

The header is the run of `# key: value` comment lines at the top of the script (the
program skips them as comments):

    # machine: vga=16 mouse=3 ...   VORBELIX_MACHINE (default: a machine that passes every check)
    # args: info                     words on the command line
    # status: 1                      exit status (default 0)
    # stdout: NAME.txt               standard output equals GOLDEN_DIR/NAME.txt (default: none at all)
    # env: NAME=VALUE                one more setting; may repeat
    # remove: FILE                   deleted from the working folder before the start; may repeat
    # same: FILE1 FILE2              two files of the working folder are identical after the run; may repeat
    # saved: SAVED.pcx SHOT.pcx      a picture the program saved is the shot one but for the view record
                                     it keeps in the spare header bytes 74..127; may repeat
    # absent: FILE                   a file the run must not leave; may repeat (also a shot
                                     that marks a step the program must never reach)

Shots are named after their script: NAME.pcx or NAME-SOMETHING.pcx for NAME.script, so
no two scripts write the same golden.

A golden that does not exist yet is written from the program's picture and the test
fails, so that every new golden is looked at before it is committed. A picture that
differs from its golden is written beside it as NAME-ACTUAL.pcx, with NAME-DIFF.png
showing the differing pixels in red over a dimmed copy of the golden. With
VORBELIX_UPDATE_GOLDENS=1 in the environment, differing and missing goldens are
rewritten from the program's output and the test passes.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys

GOOD_MACHINE = "vga=16 mouse=3 mousetype=4 irq=12 mousever=8.20 cpu=586 mem=1024 xms=30000 handles=32"
TIMEOUT_SECONDS = 240
HEADER_KEYS = {"machine", "args", "status", "stdout", "env", "remove", "same", "saved", "absent"}
REPEATED_KEYS = {"env", "remove", "same", "saved", "absent"}
VIEW_RECORD = slice(74, 128)  # where a saved PCX picture keeps its view, "VRBX" first


class ScriptError(Exception):
    pass


def read_header(lines):
    """The settings of the leading `# key: value` lines."""
    header = {key: [] for key in REPEATED_KEYS}
    for number, line in enumerate(lines, 1):
        text = line.strip()
        if not text:
            continue
        if not text.startswith("#"):
            break
        match = re.fullmatch(r"#\s*([a-z]+):\s*(.*?)\s*", text)
        if match is None:
            continue  # a plain comment
        key, value = match.groups()
        if key not in HEADER_KEYS:
            continue  # a comment that happens to start with a word and a colon
        if key in REPEATED_KEYS:
            header[key].append(value)
        elif key in header:
            raise ScriptError(f"line {number}: '{key}' given twice")
        else:
            header[key] = value
    return header


def named_after(stem, name):
    """Whether a golden's name belongs to the script `name` (and is not a name the runner writes)."""
    return ((stem == name or stem.startswith(name + "-")) and "/" not in stem and "\\" not in stem
            and not stem.endswith(("-ACTUAL", "-DIFF")))


def shots(lines, name):
    """The file names of the script's shot steps, in order."""
    names = []
    for number, line in enumerate(lines, 1):
        words = line.split()
        if len(words) == 2 and words[0] == "shot":
            shot = words[1]
            stem, dot, extension = shot.rpartition(".")
            if extension != "pcx" or not named_after(stem, name):
                raise ScriptError(f"line {number}: shot names are {name}.pcx or {name}-SOMETHING.pcx, not {shot}")
            if shot in names:
                raise ScriptError(f"line {number}: {shot} is shot twice")
            names.append(shot)
    return names


def run_program(program, work, script, header):
    env = {key: value for key, value in os.environ.items() if not key.startswith("VORBELIX_")}
    env["VORBELIX_VIDEO"] = "headless"
    env["VORBELIX_SCRIPT"] = os.path.abspath(script)
    env["VORBELIX_MACHINE"] = header.get("machine", GOOD_MACHINE)
    for setting in header["env"]:
        key, equals, value = setting.partition("=")
        if not equals:
            raise ScriptError(f"env needs NAME=VALUE, not '{setting}'")
        env[key] = value
    args = header.get("args", "").split()
    with open(os.devnull, "rb") as stdin:
        process = subprocess.Popen([os.path.abspath(program)] + args, cwd=work, env=env, stdin=stdin,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        try:
            out, err = process.communicate(timeout=TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            out, err = process.communicate()
            raise ScriptError(f"the program did not end within {TIMEOUT_SECONDS} s; standard error:\n"
                              + err.decode(errors="replace"))
    return process.returncode, out, err


def describe_difference(golden, actual, diff_png):
    """A line on how two PCX pictures differ; writes the difference picture when it can."""
    try:
        from PIL import Image
    except ImportError:
        return "pictures differ (install Pillow for details)"
    want = Image.open(golden)
    have = Image.open(actual)
    if want.size != have.size:
        return f"size {have.size[0]}*{have.size[1]}, golden {want.size[0]}*{want.size[1]}"
    notes = []
    want_palette, have_palette = want.getpalette(), have.getpalette()
    if want_palette != have_palette:
        entries = sorted({i // 3 for i in range(min(len(want_palette), len(have_palette)))
                          if want_palette[i] != have_palette[i]})
        notes.append(f"{len(entries)} palette entries differ (first {entries[:8]})")
    # A pixel differs when it shows another colour: another index, or its index's colour changed.
    want_shown = want.convert("RGB").tobytes()
    have_shown = have.convert("RGB").tobytes()
    want_pixels = want.tobytes()
    have_pixels = have.tobytes()
    width, height = want.size
    differing = [i for i in range(len(want_pixels))
                 if want_pixels[i] != have_pixels[i] or want_shown[3 * i:3 * i + 3] != have_shown[3 * i:3 * i + 3]]
    if differing:
        xs = [i % width for i in differing]
        ys = [i // width for i in differing]
        notes.append(f"{len(differing)} pixels differ, within ({min(xs)}, {min(ys)})-({max(xs)}, {max(ys)})")
        picture = want.convert("L").point(lambda v: 40 + v // 3).convert("RGB")
        red = (255, 0, 0)
        pixels = picture.load()
        for i in differing:
            pixels[i % width, i // width] = red
        picture.save(diff_png)
        notes.append(f"see {diff_png}")
    elif notes:
        notes.append("no pixel shows another colour")
    if not notes:
        notes.append("the files differ in their bytes but decode alike")
    return "; ".join(notes)


def compare(golden, actual, update, failures, label):
    """Compares one output file with its golden; notes a failure and writes what helps."""
    stem, extension = os.path.splitext(golden)
    actual_copy = f"{stem}-ACTUAL{extension}"
    diff_png = f"{stem}-DIFF.png"
    for leftover in (actual_copy, diff_png):
        if os.path.exists(leftover):
            os.remove(leftover)
    with open(actual, "rb") as file:
        have = file.read()
    if not os.path.exists(golden):
        shutil.copyfile(actual, golden)
        if not update:
            failures.append(f"{label}: no golden yet; wrote {golden} from this run: look at it, then commit it")
        return
    with open(golden, "rb") as file:
        want = file.read()
    if have == want:
        return
    if update:
        shutil.copyfile(actual, golden)
        print(f"{label}: golden updated")
        return
    shutil.copyfile(actual, actual_copy)
    if extension == ".pcx":
        detail = describe_difference(golden, actual, diff_png)
    else:
        detail = "see the difference below"
    failures.append(f"{label}: differs from {golden}: {detail}; this run's output is in {actual_copy}")
    if extension != ".pcx":
        import difflib
        failures.append("".join(difflib.unified_diff(want.decode(errors="replace").splitlines(True),
                                                     have.decode(errors="replace").splitlines(True),
                                                     "golden", "actual")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--golden", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("script")
    options = parser.parse_args()
    name = os.path.basename(options.script).rsplit(".", 1)[0]
    update = os.environ.get("VORBELIX_UPDATE_GOLDENS") == "1"

    with open(options.script, encoding="utf-8") as file:
        lines = file.read().splitlines()
    header = read_header(lines)
    shot_names = shots(lines, name)
    if "stdout" in header:
        stem, _, extension = header["stdout"].rpartition(".")
        if extension != "txt" or not named_after(stem, name):
            raise ScriptError(f"the stdout golden is {name}.txt or {name}-SOMETHING.txt, not {header['stdout']}")

    shutil.rmtree(options.work, ignore_errors=True)
    shutil.copytree(options.data, options.work)
    for removed in header["remove"]:
        os.remove(os.path.join(options.work, removed))
    status, out, err = run_program(options.program, options.work, options.script, header)

    failures = []
    want_status = int(header.get("status", "0"))
    if status != want_status:
        failures.append(f"exit status {status}, expected {want_status}")
    if "stdout" in header:
        written = os.path.join(options.work, ".stdout")
        with open(written, "wb") as file:
            file.write(out)
        compare(os.path.join(options.golden, header["stdout"]), written, update, failures, "standard output")
    elif out:
        failures.append("standard output, expected none:\n" + out.decode(errors="replace"))
    for shot in shot_names:
        if shot in header["absent"]:
            continue  # a step the program must never reach
        picture = os.path.join(options.work, shot)
        if not os.path.exists(picture):
            failures.append(f"{shot}: not written; the script never reached its shot step")
            continue
        compare(os.path.join(options.golden, shot), picture, update, failures, shot)
    for pair in header["same"]:
        first, second = pair.split()
        paths = [os.path.join(options.work, f) for f in (first, second)]
        if not all(os.path.exists(p) for p in paths):
            failures.append(f"same: {first} or {second} was not written")
        elif open(paths[0], "rb").read() != open(paths[1], "rb").read():
            failures.append(f"same: {first} and {second} differ")
    for pair in header["saved"]:
        first, second = pair.split()
        paths = [os.path.join(options.work, f) for f in (first, second)]
        if not all(os.path.exists(p) for p in paths):
            failures.append(f"saved: {first} or {second} was not written")
            continue
        saved, shown = (bytearray(open(p, "rb").read()) for p in paths)
        if len(saved) < 128 or saved[VIEW_RECORD][:4] != b"VRBX":
            failures.append(f"saved: {first} has no view record")
            continue
        saved[VIEW_RECORD] = shown[VIEW_RECORD]
        if saved != shown:
            failures.append(f"saved: {first} and {second} differ beyond the view record")
    for absent in header["absent"]:
        if os.path.exists(os.path.join(options.work, absent)):
            failures.append(f"absent: {absent} was written")

    if failures:
        print(f"{name}: FAILED")
        for failure in failures:
            print("  " + failure)
        if err:
            print("standard error of the program:\n" + err.decode(errors="replace"))
        return 1
    print(f"{name}: {len(shot_names)} screens as their goldens")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except ScriptError as error:
        print(f"script test: {error}")
        sys.exit(1)
