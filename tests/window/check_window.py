#!/usr/bin/env python3
"""The program in a real window on a virtual X display, seen by screenshots.

Starts Xvfb (once without a window manager, once with openbox), runs the built
program in its window, drives it with xdotool and compares what the screen shows with
the menu screen the same program writes headless (a `shot` of its input script):

- at its own size the window shows the frame pixel for pixel, the pointer aside;
- after the window is covered and uncovered, and after it is unmapped and mapped
  again, it shows the frame again without any input;
- resized to 1200x900 the 800*600 screen fills the window, scaled smoothly from sharp
  pixels; at 1000x900 only the bars the shape needs are black; at 600x450 it is made
  smaller by averaging;
- after every resize the pointer is drawn under the host's pointer at once;
- Alt+Enter fills the screen and comes back to the same window;
- the close button (a WM_DELETE_WINDOW message, Alt+F4 under openbox) ends the
  program with status 0, and nothing was written on standard error (no word about
  sound on a machine without a sound device);
- during an animation of 150 quick frames the window shows the frames, not the
  cleared screen between two of them (at most one look in ten may see it: a frame
  slower than the window is held for shows it while it comes);
- an idle program rests until the user does something: its menu and a finished
  picture wake fewer than 250 times a second and draw nothing (as counted by the window
  itself, VORBELIX_WINDOW_COUNTS; resting a millisecond a poll, it woke some 900 times);
  colour cycling draws its steps with SDL's software renderer, since Xvfb's GL draws on
  the processor too, at several times the cost.

    check_window.py VORBELIX_EXE DATA_DIR WORK_DIR

Exits 77 (skipped) where no virtual X display can be had.
"""
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import time

SKIP = 77
SCREEN = (1280, 1024)
MODE = (800, 600)


def skip(why):
    print(f"SKIP: {why}")
    sys.exit(SKIP)


try:
    from PIL import Image, ImageChops, ImageGrab
except ImportError:
    skip("Pillow is missing")

for tool in ("Xvfb", "xdotool"):
    if shutil.which(tool) is None:
        skip(f"{tool} is missing")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, predicate, timeout=10.0, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(interval)


def settle(attempt, timeout=10.0, interval=0.1):
    """Calls `attempt` until it passes (the window draws in its own time, on a loaded
    machine later); after `timeout` its last failure stands."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            return attempt()
        except Failure:
            if time.monotonic() > deadline:
                raise
        time.sleep(interval)


# ---- Xlib through ctypes: a window to cover ours, and the close button's message ----

class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class XSetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong), ("cursor", ctypes.c_ulong)]


CLIENT_MESSAGE = 33
CW_BACK_PIXEL = 1 << 1
CW_OVERRIDE_REDIRECT = 1 << 9


class X:
    def __init__(self, display):
        name = ctypes.util.find_library("X11")
        if name is None:
            skip("libX11 is missing")
        lib = ctypes.CDLL(name)
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XCreateWindow.restype = ctypes.c_ulong
        lib.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p,
                                      ctypes.c_ulong, ctypes.POINTER(XSetWindowAttributes)]
        for function in ("XMapRaised", "XDestroyWindow"):
            getattr(lib, function).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(XEvent)]
        lib.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                           ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                           ctypes.POINTER(ctypes.c_void_p)]
        lib.XFree.argtypes = [ctypes.c_void_p]
        uint = ctypes.POINTER(ctypes.c_uint)
        lib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), uint, uint, uint,
                                     uint]
        lib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                              ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.lib = lib
        self.display = lib.XOpenDisplay(display.encode())
        if not self.display:
            raise Failure(f"cannot open display {display}")
        self.root = lib.XDefaultRootWindow(self.display)

    def close(self):
        self.lib.XCloseDisplay(self.display)

    def atom(self, name):
        return self.lib.XInternAtom(self.display, name.encode(), 0)

    def cover(self):
        """A white window over the whole screen that no window manager touches."""
        attributes = XSetWindowAttributes()
        attributes.background_pixel = 0xFFFFFF
        attributes.override_redirect = 1
        window = self.lib.XCreateWindow(self.display, self.root, 0, 0, SCREEN[0], SCREEN[1], 0, 0, 1, None,
                                        CW_BACK_PIXEL | CW_OVERRIDE_REDIRECT, ctypes.byref(attributes))
        self.lib.XMapRaised(self.display, window)
        self.lib.XSync(self.display, 0)
        return window

    def uncover(self, window):
        self.lib.XDestroyWindow(self.display, window)
        self.lib.XSync(self.display, 0)

    def geometry(self, window):
        """Where the inside of `window` is on the screen, and its size (whatever frame a
        window manager put round it)."""
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.lib.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(width), ctypes.byref(height), ctypes.byref(border),
                                     ctypes.byref(depth)):
            raise Failure(f"no window {window}")
        child = ctypes.c_ulong()
        self.lib.XTranslateCoordinates(self.display, window, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                       ctypes.byref(child))
        return x.value, y.value, width.value, height.value

    def ask_to_close(self, window):
        """What a window manager's close button sends."""
        event = XEvent()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self.atom("WM_PROTOCOLS")
        event.xclient.format = 32
        event.xclient.data[0] = self.atom("WM_DELETE_WINDOW")
        self.lib.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.lib.XSync(self.display, 0)

    def window_manager_running(self):
        kind = ctypes.c_ulong()
        size = ctypes.c_int()
        items = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        self.lib.XGetWindowProperty(self.display, self.root, self.atom("_NET_SUPPORTING_WM_CHECK"), 0, 1, 0, 0,
                                    ctypes.byref(kind), ctypes.byref(size), ctypes.byref(items),
                                    ctypes.byref(after), ctypes.byref(data))
        if data:
            self.lib.XFree(data)
        return items.value > 0


# ---- the virtual display and the program ----

class Display:
    def __init__(self, with_window_manager):
        read_end, write_end = os.pipe()
        try:
            self.server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                 "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except OSError as error:
            skip(f"Xvfb cannot start: {error}")
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
        while not number.endswith(b"\n") and time.monotonic() < deadline and self.server.poll() is None:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            self.server.kill()
            self.server.wait()
            skip("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.x = X(self.name)
        self.manager = None
        if with_window_manager:
            if shutil.which("openbox") is None:
                self.close()
                skip("openbox is missing")
            self.manager = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for("openbox", self.x.window_manager_running)

    def close(self):
        if hasattr(self, "x"):
            self.x.close()
        for process in (self.manager, self.server):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def xdotool(self, *words):
        result = subprocess.run(["xdotool", *map(str, words)], env=self.env, capture_output=True, text=True,
                                timeout=10)
        return result.stdout

    def grab(self):
        return ImageGrab.grab(xdisplay=self.name).convert("RGB")


def host_pointer(display):
    values = dict(word.split(":") for word in display.xdotool("getmouselocation").split()[:2])
    return int(values["x"]), int(values["y"])


def window_geometry(display, window):
    return display.x.geometry(int(window))


# ---- pictures ----

def expanded(image):
    """The colours of a PCX written by the program (components times 4) as the window
    shows them (each 0..63 component spread over 0..255)."""
    table = [((c // 4) << 2) | ((c // 4) >> 4) for c in range(256)] * 3
    return image.convert("RGB").point(table)


def differing(a, b, threshold):
    """Bounding box of the pixels where a and b differ by more than `threshold`."""
    difference = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v > threshold else 0)
    return difference.getbbox()


def mean_difference(a, b):
    histogram = ImageChops.difference(a, b).convert("L").histogram()
    total = sum(histogram)
    return sum(level * count for level, count in enumerate(histogram)) / total


def area_average(image, size):
    """`image` made smaller by averaging exactly the area each new pixel covers (for
    sizes whose ratio to the image's is a small fraction)."""
    for factor in range(1, 17):
        if all((size[i] * factor) % image.size[i] == 0 for i in (0, 1)):
            upscaled = image.resize((size[0] * factor, size[1] * factor), Image.NEAREST)
            return upscaled.reduce(factor)
    raise Failure(f"no small common multiple of {image.size} and {size}")


def pointer_box(shown, expected):
    """Where the pointer is drawn: the only place the window differs from the frame."""
    return differing(shown, expected, 48)


def pointer_tip(shown, expected, scale):
    """The arrow's tip: its white body starts one pixel right of and two below it."""
    box = pointer_box(shown, expected)
    if box is None:
        return None
    return round(box[0] - 1 * scale), round(box[1] - 2 * scale)


# ---- the checks ----

def reference_menu(exe, data, work):
    """The menu screen as the program draws it, written headless by its input script."""
    folder = os.path.join(work, "reference")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(data, folder)
    script = os.path.join(folder, "menu.script")
    shot = os.path.join(folder, "menu.pcx")
    with open(script, "w") as out:
        out.write(f"idle\nkey space\nidle\nshot {shot}\n")
    env = dict(os.environ, VORBELIX_VIDEO="headless", VORBELIX_SCRIPT=script, VORBELIX_CDROM="none")
    result = subprocess.run([exe], cwd=folder, env=env, capture_output=True, text=True, timeout=60)
    check(result.returncode == 0, f"the headless run ended with {result.returncode}: {result.stderr}")
    return expanded(Image.open(shot))


class Session:
    def __init__(self, display, exe, data, work, name):
        self.display = display
        self.folder = os.path.join(work, name)
        shutil.rmtree(self.folder, ignore_errors=True)
        shutil.copytree(data, self.folder)
        self.stderr = open(os.path.join(self.folder, "stderr.txt"), "w+")
        self.counts_file = os.path.join(self.folder, "window-counts.txt")
        env = dict(display.env, VORBELIX_CDROM="none", VORBELIX_WINDOW_COUNTS=self.counts_file)
        env.pop("VORBELIX_VIDEO", None)
        env.pop("VORBELIX_SCRIPT", None)
        env.pop("SDL_AUDIODRIVER", None)
        self.program = subprocess.Popen([exe], cwd=self.folder, env=env, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr)
        self.window = wait_for("the window", lambda: display.xdotool(
            "search", "--onlyvisible", "--pid", self.program.pid, "--name", "Vorbelix").split())[-1]

    def geometry(self):
        return window_geometry(self.display, self.window)

    def shown(self):
        """What the window shows now."""
        x, y, width, height = self.geometry()
        return self.display.grab().crop((x, y, x + width, y + height))

    def counts(self):
        """What the window says it did so far: its clock, its rests, the frames it drew."""
        def read():
            try:
                with open(self.counts_file) as counts:
                    return dict((line.split(" ", 1) + [""])[:2] for line in counts.read().splitlines())
            except OSError:
                return None
        return wait_for("the window's counts", read)

    def counted(self, seconds):
        """Rests and frames drawn a second on the program's clock, over about `seconds`; and
        the counts at the end."""
        before = self.counts()
        time.sleep(seconds)

        def fresh():
            # Rewritten every tenth of a second while the program polls.
            counts = self.counts()
            return counts if int(counts["clock_us"]) - int(before["clock_us"]) >= seconds * 900000 else None
        after = wait_for("fresh counts", fresh)
        span = (int(after["clock_us"]) - int(before["clock_us"])) / 1e6
        rates = {key: (int(after[key]) - int(before[key])) / span for key in ("rests", "drawn")}
        return rates, after

    def end(self):
        if self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        self.stderr.seek(0)
        return self.stderr.read()


def what_it_is_doing(session):
    """What a program that should have ended is doing: its threads' states and, where gdb
    is at hand, their stacks; and what it wrote on standard error."""
    pid = session.program.pid
    lines = []
    try:
        for task in sorted(os.listdir(f"/proc/{pid}/task"), key=int):
            with open(f"/proc/{pid}/task/{task}/stat") as stat:
                state = stat.read().rsplit(")", 1)[1].split()[0]
            with open(f"/proc/{pid}/task/{task}/comm") as comm, open(f"/proc/{pid}/task/{task}/wchan") as wchan:
                lines.append(f"thread {task} ({comm.read().strip()}): state {state}, waiting in {wchan.read()}")
    except OSError as error:
        lines.append(f"no threads to read: {error}")
    if shutil.which("gdb") is not None:
        try:
            stacks = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt 12"],
                                    capture_output=True, text=True, timeout=60).stdout
            lines.append("\n".join(line for line in stacks.splitlines() if line.startswith(("#", "Thread"))))
        except subprocess.TimeoutExpired:
            lines.append("gdb did not answer")
    session.stderr.flush()
    session.stderr.seek(0)
    lines.append("standard error:\n" + session.stderr.read()[-4000:])
    return "\n".join(lines)


def wait_for_frame(session, expected, what):
    """Waits until the window shows `expected` (at its own size) but for the pointer."""
    def matches():
        shown = session.shown()
        if shown.size != expected.size:
            return None
        box = pointer_box(shown, expected)
        if box is None or (box[2] - box[0] <= 16 and box[3] - box[1] <= 24):
            return shown
        return None
    return wait_for(what, matches)


def check_scaled(session, expected, size, what, host=None):
    """The window at `size`: the frame fills the part its shape allows, as `expected`
    scaled to that part would look; the rest is black; the pointer is drawn under the
    host's pointer at `host` (pixels of the window), when given."""
    session.display.xdotool("windowsize", session.window, *size)
    wait_for(f"the window at {size}", lambda: session.geometry()[2:] == size)

    def attempt():
        shown, tip = compare_scaled(session, expected, size, what)
        check(host is None or (abs(tip[0] - host[0]) <= 2 and abs(tip[1] - host[1]) <= 2),
              f"{what}: the pointer is drawn at {tip}, the host's pointer is at {host}")
        return shown, tip
    return settle(attempt)


def compare_scaled(session, expected, size, what):
    shown = session.shown()
    width, height = size
    scale = min(width / MODE[0], height / MODE[1])
    picture = (round(MODE[0] * scale), round(MODE[1] * scale))
    left, top = (width - picture[0]) // 2, (height - picture[1]) // 2
    inside = shown.crop((left, top, left + picture[0], top + picture[1]))
    if scale >= 1:
        smooth = expected.resize(picture, Image.BILINEAR)
    else:
        smooth = area_average(expected, picture)
    if os.environ.get("CHECK_WINDOW_KEEP"):
        inside.save(os.path.join(session.folder, f"shown-{width}x{height}.png"))
        smooth.save(os.path.join(session.folder, f"expected-{width}x{height}.png"))
    # Away from the pointer the picture is the frame scaled, edges and all.
    box = pointer_box(inside, smooth)
    check(box is not None, f"{what}: no pointer drawn")
    pointer = pointer_tip(inside, smooth, scale)
    for image in (inside, smooth):
        image.paste((0, 0, 0), (box[0] - 2, box[1] - 2, box[2] + 2, box[3] + 2))
    mean = mean_difference(inside, smooth)
    check(mean < 3.0, f"{what}: the picture differs from the frame scaled by {mean:.2f} on average")
    for edge in ((0, 0, picture[0], 1), (0, picture[1] - 1, picture[0], picture[1]),
                 (0, 0, 1, picture[1]), (picture[0] - 1, 0, picture[0], picture[1])):
        edge_mean = mean_difference(inside.crop(edge), smooth.crop(edge))
        check(edge_mean < 8.0, f"{what}: the picture's edge {edge} differs by {edge_mean:.2f}")
    # Black only where the window's shape differs from the picture's.
    bars = [(0, 0, width, top), (0, top + picture[1], width, height),
            (0, 0, left, height), (left + picture[0], 0, width, height)]
    for bar in bars:
        if bar[2] > bar[0] and bar[3] > bar[1]:
            check(shown.crop(bar).getbbox() is None, f"{what}: the bar {bar} is not black")
    return shown, (left + pointer[0], top + pointer[1])


def check_window(display, exe, data, work, name, expected):
    session = Session(display, exe, data, work, name)
    try:
        wait_for("the title picture", lambda: session.shown().getbbox() is not None)
        display.xdotool("mousemove", "--window", session.window, 20, 20)
        display.xdotool("key", "space")
        wait_for_frame(session, expected, "the menu at its own size")
        # The host's pointer rests over the menu's empty middle.
        display.xdotool("mousemove", "--window", session.window, 300, 400)
        time.sleep(0.2)
        shown = wait_for_frame(session, expected, "the menu with the pointer moved")
        tip = pointer_tip(shown, expected, 1.0)
        check(tip is not None and abs(tip[0] - 300) <= 1 and abs(tip[1] - 400) <= 1,
              f"the pointer is drawn at {tip}, not under the host's pointer at (300, 400)")

        cover = display.x.cover()
        time.sleep(0.3)
        check(session.shown().getbbox() is not None and differing(session.shown(), expected, 48) is not None,
              "the cover did not hide the window")
        display.x.uncover(cover)
        wait_for_frame(session, expected, "the menu again after it was uncovered")

        display.xdotool("windowunmap", "--sync", session.window)
        display.xdotool("windowmap", "--sync", session.window)
        wait_for_frame(session, expected, "the menu again after the window was mapped again")

        # Towards the top left corner of the screen, so that larger windows fit on it. The
        # window moves under the host's pointer, which the drawn pointer follows.
        # (A window manager places its frame there, the inside a little lower.)
        display.xdotool("windowmove", "--sync", session.window, 40, 60)
        wait_for("the window moved", lambda: abs(session.geometry()[0] - 40) <= 8 and
                 abs(session.geometry()[1] - 60) <= 40)
        time.sleep(0.2)
        left, top = session.geometry()[:2]
        screen_x, screen_y = host_pointer(display)
        host = (screen_x - left, screen_y - top)
        tip = pointer_tip(wait_for_frame(session, expected, "the menu moved"), expected, 1.0)
        check(tip == host, f"the pointer is drawn at {tip}, the host's pointer is at {host}")
        # Resized under a pointer that stands still inside every size tried.
        display.xdotool("mousemove", "--window", session.window, 400, 300)
        host = (400, 300)
        wait_for("the pointer moved", lambda: pointer_tip(session.shown(), expected, 1.0) == host)
        for size, what in (((1200, 900), "1200x900"), ((1000, 900), "1000x900"), ((600, 450), "600x450")):
            check_scaled(session, expected, size, what, host)

        before = session.geometry()
        display.xdotool("key", "alt+Return")
        try:
            wait_for("full screen", lambda: session.geometry() == (0, 0, *SCREEN))
        except Failure:
            raise Failure(f"Alt+Enter gave {session.geometry()}, not the whole screen")
        def filled():
            full = display.grab()
            scale = SCREEN[0] / MODE[0]
            top = (SCREEN[1] - round(MODE[1] * scale)) // 2
            check(full.crop((0, 0, SCREEN[0], top)).getbbox() is None, "full screen: the bar above is not black")
            check(full.crop((0, top, SCREEN[0], top + 4)).getbbox() is not None,
                  "full screen: the picture is missing")
        settle(filled)
        display.xdotool("key", "alt+Return")
        wait_for(f"the window back at {before}", lambda: session.geometry() == before)
        check_scaled(session, expected, before[2:], "back from full screen")

        if display.manager is not None:
            display.xdotool("key", "alt+F4")
        else:
            display.x.ask_to_close(int(session.window))
        try:
            closing = time.monotonic()
            status = session.program.wait(timeout=20)
            print(f"{name}: ended {time.monotonic() - closing:.2f} s after the close", flush=True)
        except subprocess.TimeoutExpired:
            raise Failure("the close button did not end the program\n" + what_it_is_doing(session))
        check(status == 0, f"closing ended the program with status {status}")
    finally:
        errors = session.end()
    check(errors == "", f"the program wrote on standard error:\n{errors}")


def lit_share(image):
    """The share of an image's pixels that are not black."""
    grey = image.convert("L")
    lit = sum(count for level, count in enumerate(grey.histogram()) if level > 8)
    return lit / (image.size[0] * image.size[1])


def check_animation(display, exe, data, work):
    """An animation's frames follow each other much faster than the window refreshes:
    what the window shows while they are written is one frame or the next."""
    frames = 150
    session = Session(display, exe, data, work, "animation")
    try:
        wait_for("the title picture", lambda: session.shown().getbbox() is not None)
        display.xdotool("key", "space")
        time.sleep(1.0)

        def click(x, y):
            display.xdotool("mousemove", "--window", session.window, x, y, "click", "1")
            time.sleep(0.5)
        click(80, 200)   # Animation...
        click(245, 272)  # Set frames
        display.xdotool("type", str(frames))
        display.xdotool("key", "Return")
        time.sleep(0.5)
        before = set(os.listdir(session.folder))
        click(80, 200)
        display.xdotool("mousemove", "--window", session.window, 245, 380, "click", "1")  # Start!
        written = lambda: sum(1 for name in set(os.listdir(session.folder)) - before if name.endswith(".pcx"))
        shares = []
        until = time.monotonic() + 120
        while written() < frames and time.monotonic() < until:
            share = lit_share(session.shown())
            # A look that the last frame's file overtook may have seen the menu coming.
            if written() < frames:
                shares.append(share)
        check(written() == frames, f"{written()} of {frames} frames were written")
        # From the first frame shown on: the frames are mostly lit, the cleared screen
        # (all black but the frame label) is not. A frame that takes longer than the
        # window is held for (a busy machine, a sanitizer build) shows its cleared screen
        # while it comes, so a few such looks may be; without the hold nearly all were.
        seen = next((i for i, share in enumerate(shares) if share > 0.5), None)
        check(seen is not None, f"no frame was seen in {len(shares)} looks at the window: {shares}")
        looks = len(shares) - seen
        dark = [i - seen for i, share in enumerate(shares) if i >= seen and share < 0.05]
        check(looks >= 3, f"the run was seen only {looks} times")
        check(len(dark) <= looks // 10, f"looks {dark} of {looks} during the run saw a cleared screen")
        print(f"animation: the window showed the frames in {looks - len(dark)} of {looks} looks during the run",
              flush=True)
    finally:
        errors = session.end()
    check(errors == "", f"the program wrote on standard error:\n{errors}")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def check_idle(display, exe, data, work, expected):
    """Idle is idle: the menu and a finished picture rest until the user does something and
    draw nothing; colour cycling draws its steps, cheaply."""
    most_rests = 250  # a second; resting a millisecond a poll gave some 900
    session = Session(display, exe, data, work, "idle")
    try:
        wait_for("the title picture", lambda: session.shown().getbbox() is not None)
        display.xdotool("mousemove", "--window", session.window, 20, 20)
        display.xdotool("key", "space")
        wait_for_frame(session, expected, "the menu")
        time.sleep(0.3)
        menu, _ = session.counted(2.0)
        check(menu["rests"] < most_rests, f"the idle menu woke {menu['rests']:.0f} times a second")
        check(menu["drawn"] == 0, f"the idle menu was drawn {menu['drawn']:.1f} times a second")

        display.xdotool("mousemove", "--window", session.window, 80, 17, "click", "1")  # Start
        # Finished when nothing more is drawn for a while.
        deadline = time.monotonic() + 60
        while True:
            rates, _ = session.counted(1.0)
            if rates["drawn"] == 0:
                break
            check(time.monotonic() < deadline, "the picture was still being drawn after a minute")
        picture, _ = session.counted(2.0)
        check(picture["rests"] < most_rests, f"the finished picture woke {picture['rests']:.0f} times a second")
        check(picture["drawn"] == 0, f"the finished picture was drawn {picture['drawn']:.1f} times a second")

        display.xdotool("key", "f")
        time.sleep(0.3)
        cpu = cpu_seconds(session.program.pid)
        mark = time.monotonic()
        cycling, counts = session.counted(2.0)
        cpu = (cpu_seconds(session.program.pid) - cpu) / (time.monotonic() - mark)
        check(cycling["drawn"] >= 10, f"colour cycling drew {cycling['drawn']:.1f} steps a second")
        # Xvfb has no graphics card: its GL draws on the processor, at several times the cost.
        check(counts["renderer"] == "software",
              f"the window draws with {counts['renderer']} on Xvfb, whose GL is {counts['gl']!r}")
        display.xdotool("key", "f")
        time.sleep(0.3)
        after, _ = session.counted(1.0)
        check(after["rests"] < most_rests and after["drawn"] == 0,
              f"after colour cycling the picture woke {after['rests']:.0f} and was drawn {after['drawn']:.1f} "
              "times a second")
        print(f"idle: the menu woke {menu['rests']:.0f} times a second, the finished picture "
              f"{picture['rests']:.0f}, drawing nothing; colour cycling drew {cycling['drawn']:.0f} steps a second "
              f"with {counts['renderer']} ({100 * cpu:.0f} % of a core; GL {counts['gl']!r})", flush=True)
    finally:
        errors = session.end()
    check(errors == "", f"the program wrote on standard error:\n{errors}")


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    exe, data, work = (os.path.abspath(path) for path in sys.argv[1:])
    os.makedirs(work, exist_ok=True)
    expected = reference_menu(exe, data, work)
    check(expected.size == MODE, f"the menu is {expected.size}")
    for with_manager in (False, True):
        name = "openbox" if with_manager else "bare"
        display = Display(with_manager)
        try:
            check_window(display, exe, data, work, name, expected)
        finally:
            display.close()
        print(f"{name}: the window repaints, scales, follows the pointer, goes full screen and closes")
    display = Display(False)
    try:
        check_animation(display, exe, data, work)
    finally:
        display.close()
    display = Display(False)
    try:
        check_idle(display, exe, data, work, expected)
    finally:
        display.close()
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print(f"FAILED: {failure}")
        sys.exit(1)
