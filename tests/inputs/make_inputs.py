#!/usr/bin/env python3
"""Writes the malformed (and a few good) inputs for the readers, and expected.tsv.

Run it from anywhere; it writes beside itself. The files and this script are kept
together, so a changed case is one edit here and one run.

Answers in expected.tsv (kind, file, answer):
  pcx      "refused", or "WxH ROWS I=r,g,b J=r,g,b": ROWS are the decoded rows in hex,
           joined by "/"; I and J are palette entries as the file stores them (0..255).
  palette  "I=r,g,b ..." for a few entries, read over a palette filled with 5,6,7.
  config   "unreadable", or "names=N|.. paths=P|.. drive=D": the ten shown names, the
           ten palette paths and the drive entry; bytes outside "!".."~" and the
           characters "%" and "|" are written as %XX.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

rows = []  # (kind, file, answer, why)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


def case(kind, name, data, answer, why):
    write(name, data)
    rows.append((kind, name, answer, why))


# ---- PCX -----------------------------------------------------------------------------

# The file's palette: entry i is (i, 255 - i, 7i mod 256), so entries 0 and 255 show
# whether the right 768 bytes were taken.
PALETTE = bytes(v for i in range(256) for v in (i, 255 - i, (7 * i) & 255))
OTHER_PALETTE = bytes([1, 2, 3] * 256)
PALETTE_ANSWER = "0=0,255,0 255=255,0,249"


def header(width, height, bytes_per_line=None, xmin=0, ymin=0, maker=10, version=5,
           encoding=1, bits=8, planes=1, xmax=None, ymax=None):
    if bytes_per_line is None:
        bytes_per_line = width + (width & 1)
    if xmax is None:
        xmax = xmin + width - 1
    if ymax is None:
        ymax = ymin + height - 1
    h = bytearray(128)
    h[0], h[1], h[2], h[3] = maker, version, encoding, bits
    for at, value in ((4, xmin), (6, ymin), (8, xmax), (10, ymax), (12, 72), (14, 72),
                      (66, bytes_per_line), (68, 1)):
        h[at:at + 2] = value.to_bytes(2, "little")
    h[65] = planes
    return bytes(h)


def rle_row(row):
    out = bytearray()
    x = 0
    while x < len(row):
        n = 1
        while n < 63 and x + n < len(row) and row[x + n] == row[x]:
            n += 1
        if n == 1 and row[x] < 0xC0:
            out.append(row[x])
        else:
            out += bytes([0xC0 | n, row[x]])
        x += n
    return bytes(out)


def encode(pixels, bytes_per_line=None, pad=0):
    width = len(pixels[0])
    if bytes_per_line is None:
        bytes_per_line = width + (width & 1)
    return b"".join(rle_row(list(r) + [pad] * (bytes_per_line - width)) for r in pixels)


def picture_answer(pixels, palette_answer=PALETTE_ANSWER):
    rows_hex = "/".join(bytes(r).hex() for r in pixels)
    return f"{len(pixels[0])}x{len(pixels)} {rows_hex} {palette_answer}"


# 4x3 with values that must be run-coded (0xC0 and above) and a run.
GOOD = [[0x00, 0x01, 0xC0, 0xFF], [0x05, 0x05, 0x05, 0x05], [0x10, 0x20, 0x30, 0xFE]]
GOOD_DATA = encode(GOOD)
GOOD_HEAD = header(4, 3)


def pcx(name, data, answer, why):
    case("pcx", name, data, answer, why)


def refused(name, data, why):
    pcx(name, data, "refused", why)


pcx("pcx_good.pcx", GOOD_HEAD + GOOD_DATA + b"\x0c" + PALETTE, picture_answer(GOOD),
    "a plain good picture")
offset = [[0x11, 0x22, 0x33], [0x44, 0x55, 0x66]]
pcx("pcx_offset_corners.pcx",
    header(3, 2, xmin=100, ymin=200) + encode(offset) + b"\x0c" + PALETTE,
    picture_answer(offset), "corners away from 0,0: the size is the difference plus one")
refused("pcx_empty.pcx", b"", "an empty file")
refused("pcx_short_header.pcx", GOOD_HEAD[:100], "a header shorter than 128 bytes")
refused("pcx_wrong_maker.pcx", header(4, 3, maker=11) + GOOD_DATA + b"\x0c" + PALETTE,
        "maker byte 11")
refused("pcx_wrong_version.pcx", header(4, 3, version=3) + GOOD_DATA + b"\x0c" + PALETTE,
        "version 3 (no palette at the end)")
refused("pcx_wrong_encoding.pcx", header(4, 3, encoding=0) + GOOD_DATA + b"\x0c" + PALETTE,
        "encoding 0")
refused("pcx_xmax_before_xmin.pcx",
        header(4, 3, xmin=10, xmax=3, bytes_per_line=4) + GOOD_DATA + b"\x0c" + PALETTE,
        "xmax < xmin")
refused("pcx_ymax_before_ymin.pcx",
        header(4, 3, ymin=10, ymax=7) + GOOD_DATA + b"\x0c" + PALETTE, "ymax < ymin")
refused("pcx_65535x65535.pcx",
        header(65535, 65535, bytes_per_line=65535) + GOOD_DATA + b"\x0c" + PALETTE,
        "65535x65535 in a tiny file: the data ends long before the picture")
refused("pcx_65536_wide.pcx",
        header(0, 0, xmax=65535, ymax=65535, bytes_per_line=65535) + GOOD_DATA + b"\x0c" + PALETTE,
        "xmax = ymax = 65535: wider than any bytes-per-line can hold")
refused("pcx_bytes_per_line_below_width.pcx",
        header(4, 3, bytes_per_line=3) + GOOD_DATA + b"\x0c" + PALETTE,
        "bytes per line 3 for a width of 4")
refused("pcx_bytes_per_line_zero.pcx",
        header(4, 3, bytes_per_line=0) + GOOD_DATA + b"\x0c" + PALETTE, "bytes per line 0")
# Width 4 in 5 bytes a line; the pad byte 0xEE is run-coded in the first row and part
# of a run of five in the second.
pcx("pcx_odd_bytes_per_line.pcx",
    header(4, 2, bytes_per_line=5) + bytes([0x01, 0x02, 0x03, 0x04, 0xC1, 0xEE, 0xC5, 0x07])
    + b"\x0c" + PALETTE,
    "4x2 01020304/07070707 " + PALETTE_ANSWER,
    "bytes per line 5 for a width of 4: rows stepped by 5, the pad byte dropped")
for bits, planes in ((1, 1), (4, 1), (24, 1), (8, 3), (8, 4)):
    refused(f"pcx_bits{bits}_planes{planes}.pcx",
            header(4, 3, bits=bits, planes=planes) + GOOD_DATA + b"\x0c" + PALETTE,
            f"bits per pixel {bits}, planes {planes}")
# The last row starts with a run of 63 in a row of 4.
refused("pcx_run_past_row_end.pcx",
        GOOD_HEAD + GOOD_DATA[:-len(rle_row(GOOD[2]))] + bytes([0xFF, 0x07]) + b"\x0c" + PALETTE,
        "a run of 63 in the last row of 4 pixels")
# Row 0 ends with a run of 4 from x = 2, so 2 of it would land in row 1.
refused("pcx_run_into_next_row.pcx",
        header(4, 2) + bytes([0x01, 0x02, 0xC4, 0x03, 0x04, 0x05]) + b"\x0c" + PALETTE,
        "a run that crosses into the next row")
refused("pcx_ends_in_run.pcx", GOOD_HEAD + bytes([0x01, 0x02, 0xC3]),
        "the data ends between a run's count and its value")
refused("pcx_ends_in_row.pcx", GOOD_HEAD + rle_row(GOOD[0]) + bytes([0x05, 0x05]),
        "the data ends two pixels into the second row")
refused("pcx_palette_cut_short.pcx", GOOD_HEAD + GOOD_DATA + b"\x0c" + PALETTE[:100],
        "the file ends 668 bytes into the palette")
refused("pcx_palette_marker_11.pcx", GOOD_HEAD + GOOD_DATA + b"\x0b" + PALETTE,
        "the palette's marker is 11, not 12")
pcx("pcx_junk_after_palette.pcx",
    GOOD_HEAD + GOOD_DATA + b"\x0c" + PALETTE + b"\x0c" + OTHER_PALETTE + b"junk",
    picture_answer(GOOD),
    "another marker and palette and junk after the palette: the one right after the data counts")
pcx("pcx_padding_before_palette.pcx",
    GOOD_HEAD + GOOD_DATA + bytes(64) + b"\x0c" + PALETTE, picture_answer(GOOD),
    "64 zero bytes between the data and the palette: the last 769 bytes count")
pcx("pcx_zero_length_run.pcx",
    header(2, 1) + bytes([0x09, 0xC0, 0x55, 0xC1, 0x0A]) + b"\x0c" + PALETTE,
    "2x1 090a " + PALETTE_ANSWER, "a run of length 0 gives no pixel")

# ---- palette files --------------------------------------------------------------------


def palette(name, text, answer, why):
    case("palette", name, text, answer, why)


palette("palette_empty.map", b"", "0=5,6,7 128=5,6,7 255=5,6,7",
        "an empty file keeps the colours already there")
palette("palette_short.map", b"  4   8  12\n 16  20  24\n252 248 244\n",
        "0=1,2,3 1=4,5,6 2=63,62,61 3=63,62,61 255=63,62,61",
        "three lines: the last repeats to the end")
palette("palette_300_lines.map",
        b"".join(b"%3d %3d %3d\n" % (i, 255 - i, 8) for i in range(256)) + b"252 252 252\n" * 44,
        "0=0,63,2 100=25,38,2 255=63,0,2",
        "300 lines: the 44 after the 256th are ignored")
palette("palette_out_of_range.map", b"256  -1 abc\n -4 -40 999\n",
        "0=63,0,0 1=0,0,63 255=0,0,63",
        "256, -1, abc, negative and beyond 255: kept within 0..63, abc is 0")
palette("palette_20_digits.map",
        b"99999999999999999999\n-99999999999999999999\n  0   0 99999999999999999999\n",
        "0=63,63,63 1=0,63,63 2=0,0,63",
        "20-digit numbers saturate: the brightest (or 0 when negative); columns 4 and 8 "
        "start inside the first number")
palette("palette_two_numbers.map", b"100 200\n  8  16\n4 8 12\n",
        "0=25,50,0 1=2,4,0 2=1,3,0",
        "lines with two numbers give 0 in the third column; \"4 8 12\" has 12 in column 4")
palette("palette_crlf.map", b"  4   8  12\r\n 16  20  24\r\n  4   8\r\n",
        "0=1,2,3 1=4,5,6 2=1,2,0", "CR LF line ends read as LF ones")
palette("palette_bom.map", b"\xef\xbb\xbf  4   8  12\n 16  20  24\n",
        "0=0,1,2 1=4,5,6",
        "a UTF-8 byte-order mark shifts the first line by 3: column 0 is the mark (0), "
        "columns 4 and 8 read the numbers of columns 0 and 4")
palette("palette_tabs.map", b"4\t8\t12\n252\t128\t64\n",
        "0=1,3,0 1=63,32,16",
        "tabs for blanks: the columns stay at 0, 4, 8, so short numbers shift "
        "(4, 12, nothing) and three-digit ones happen to line up")
palette("palette_nul.map", b"  4\x00  8  12\n\x00 16  20  24\n 16  20  24\n",
        "0=1,0,0 1=0,0,0 2=4,5,6",
        "a NUL ends the line's text there; the next line is read as usual")

# ---- configuration --------------------------------------------------------------------

NAMES = ["lava", "ice", "ocean", "forest", "neon", "sunset", "rainbow", "steel", "aurora", "candy"]


def cfg_lines(eol=b"\n", drive=b"cdrom=D"):
    lines = [b"palette%d=palettes\\%s.map" % (i + 1, n.encode()) for i, n in enumerate(NAMES)]
    return lines, lambda ls: b"".join(line + eol for line in ls) + (drive + eol if drive else b"")


def names_answer(names, paths, drive):
    def esc(text):
        return "".join(c if "!" <= c <= "~" and c not in "%|" else "%%%02X" % ord(c) for c in text)
    return ("names=" + "|".join(esc(n) for n in names) + " paths=" + "|".join(esc(p) for p in paths)
            + " drive=" + esc(drive))


GOOD_NAMES = [n + ".map" for n in NAMES]
GOOD_PATHS = ["palettes\\" + n for n in GOOD_NAMES]


def config(name, data, answer, why):
    case("config", name, data, answer, why)


lines, join = cfg_lines()
config("config_good.cfg", join(lines), names_answer(GOOD_NAMES, GOOD_PATHS, "D\n"),
       "a well-formed file: the drive keeps its newline")
lines_crlf, join_crlf = cfg_lines(eol=b"\r\n")
config("config_crlf.cfg", join_crlf(lines_crlf), names_answer(GOOD_NAMES, GOOD_PATHS, "D\r\n"),
       "DOS line ends: names and paths lose CR LF, the drive keeps it")
config("config_nine_backslashes.cfg", join(lines[:9] + [lines[9].replace(b"\\", b"/")]),
       "unreadable", "the tenth name has a / instead of a backslash")
config("config_two_lines_without_equals.cfg",
       join([line.replace(b"=", b" ") if i in (3, 7) else line for i, line in enumerate(lines)]),
       "unreadable", "two palette lines without \"=\": nine in the file with the drive's")
config("config_one_line_without_equals.cfg",
       join([line.replace(b"=", b" ") if i == 4 else line for i, line in enumerate(lines)]),
       names_answer(GOOD_NAMES, GOOD_PATHS[:4] + GOOD_PATHS[5:] + ["D"], "D\n"),
       "one palette line without \"=\": still ten in all, so the paths shift and the "
       "drive letter is taken as the tenth path")
config("config_no_equals_after_tenth.cfg", join(lines).replace(b"cdrom=D", b"cdrom D"),
       "unreadable", "the drive line has no \"=\"")
config("config_no_drive.cfg", cfg_lines(drive=b"")[1](lines), "unreadable",
       "no drive line")
junk = bytearray()
state = 12345
while len(junk) < 512:
    state = (state * 1103515245 + 12345) & 0x7FFFFFFF
    byte = state >> 23
    if byte not in (0x5C, 0x3D):  # no backslash, no "=": junk with no structure at all
        junk.append(byte)
config("config_binary.cfg", bytes(junk), "unreadable", "512 bytes of binary junk")
binary_names = list(lines)
binary_names[1] = b"palette2=palettes\\\xff\x01ice.map"
config("config_binary_names.cfg", join(binary_names),
       names_answer(GOOD_NAMES[:1] + ["\xff\x01ice.map"] + GOOD_NAMES[2:],
                    GOOD_PATHS[:1] + ["palettes\\\xff\x01ice.map"] + GOOD_PATHS[2:], "D\n"),
       "control bytes and bytes above 127 are kept")
nul_names = list(lines)
nul_names[0] = b"palette1=palettes\\la\x00va.map"
config("config_nul.cfg", join(nul_names), "unreadable", "a NUL byte: no text this program can read")
text = join(lines).decode("ascii")
config("config_utf16le_bom.cfg", b"\xff\xfe" + text.encode("utf-16-le"), "unreadable",
       "UTF-16 with its byte-order mark, as a \"Unicode\" editor saves it")
config("config_utf16be_bom.cfg", b"\xfe\xff" + text.encode("utf-16-be"), "unreadable",
       "UTF-16, big-endian, with its byte-order mark")
config("config_utf16le.cfg", text.encode("utf-16-le"), "unreadable",
       "UTF-16 without a byte-order mark: every other byte is a NUL")
config("config_utf8_bom.cfg", b"\xef\xbb\xbf" + join(lines), names_answer(GOOD_NAMES, GOOD_PATHS, "D\n"),
       "a UTF-8 byte-order mark at the start is skipped")
config("config_utf8_bom_only.cfg", b"\xef\xbb\xbf", "unreadable", "a UTF-8 byte-order mark and nothing else")

with open(os.path.join(HERE, "expected.tsv"), "w", encoding="ascii", newline="\n") as out:
    out.write("# Written by make_inputs.py; the format of the answers is described there.\n")
    out.write("kind\tfile\tanswer\n")
    for kind, name, answer, why in rows:
        out.write(f"# {why}\n{kind}\t{name}\t{answer}\n")
