#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into tests/fuzz/corpus/<target>/.

Seeds are small, valid (or deliberately damaged) examples of each input, so a
fuzzer starts from the real formats instead of discovering them byte by byte.
Run it again after a format changes; it only rewrites the files it makes.
"""
import ctypes
import ctypes.util
import math
import os
import re
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CORPUS = os.path.join(ROOT, "tests", "fuzz", "corpus")

# Parameter order and defaults, as the parameter table sets them.
DEFAULTS = [0.0, 0, 0.0, 20.0, 250.0, 0.0, 0, 10.0, 0, 0.0, 0, 0]


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def values_bytes(values):
    return b"".join(struct.pack("<d", float(v)) for v in values)


def compare_section(active, stored, version=1, size=None):
    """The A/B compare section a saved state carries after its values."""
    body = struct.pack("<II", active, len(stored)) + values_bytes(stored)
    return b"CMPR" + struct.pack("<II", version, len(body) if size is None else size) + body


def preset_file(name, values, version=1, count=12):
    n = name.encode("utf-8")
    return b"VTPR" + struct.pack("<HH", version, len(n)) + n + struct.pack("<H", count) + values_bytes(values)


def factory_presets():
    """(name, values) of every factory preset, read from FactoryPresets.cpp."""
    text = open(os.path.join(ROOT, "plugin", "presets", "FactoryPresets.cpp"), encoding="utf-8").read()
    main_block = text[text.index("kMainPresets[] = {"):text.index("};", text.index("kMainPresets[] = {"))]
    guitar_block = text[text.index("kGuitarPresets[] = {"):text.index("};", text.index("kGuitarPresets[] = {"))]
    row = re.compile(r'\{"((?:[^"\\]|\\.)*)",\s*([^}]*)\}')

    def rows(block):
        out = []
        for m in row.finditer(block):
            name = m.group(1).replace('\\"', '"')
            out.append((name, [float(x) for x in m.group(2).split(",")]))
        return out

    main, guitar = rows(main_block), rows(guitar_block)
    assert len(main) == 47 and len(guitar) == 5, (len(main), len(guitar))
    presets = list(main)
    for name, v in main[5:47]:
        hv = list(v)
        hv[6] = 1
        presets.append(("HiRes " + name, hv))
    presets += guitar
    return presets


def state_seeds():
    t = "state_load"
    put(t, "default-state", bytes([0, 255, 0]) + values_bytes(DEFAULTS))
    put(t, "default-state-in-7-byte-reads", bytes([7, 255, 0]) + values_bytes(DEFAULTS))
    put(t, "state-failing-on-third-read", bytes([16, 2, 0]) + values_bytes(DEFAULTS))
    put(t, "state-overclaiming-read", bytes([0, 0, 1]) + values_bytes(DEFAULTS))
    name, v = factory_presets()[2]
    put(t, "push-it-state", bytes([0, 255, 0]) + values_bytes(v))
    put(t, "state-with-nan", bytes([0, 255, 0]) + values_bytes(DEFAULTS[:5] + [math.nan] + DEFAULTS[6:]))
    put(t, "short-state", bytes([0, 255, 0]) + values_bytes(DEFAULTS)[:95])
    put(t, "long-state", bytes([0, 255, 0]) + values_bytes(DEFAULTS) + b"\0")
    # The A/B compare section after the values: both settings, either live,
    # and sections damaged in each of their fields.
    _, other = factory_presets()[5]
    put(t, "compare-b-live", bytes([0, 255, 0]) + values_bytes(v) + compare_section(1, other))
    put(t, "compare-a-live-in-5-byte-reads", bytes([5, 255, 0]) + values_bytes(v) + compare_section(0, other))
    put(t, "compare-cut-short", bytes([0, 255, 0]) + values_bytes(v) + compare_section(1, other)[:-3])
    put(t, "compare-cut-in-header", bytes([0, 255, 0]) + values_bytes(v) + compare_section(1, other)[:9])
    put(t, "compare-version-2", bytes([0, 255, 0]) + values_bytes(v) + compare_section(1, other, version=2))
    put(t, "compare-eleven-values", bytes([0, 255, 0]) + values_bytes(v) + compare_section(1, other[:11]))
    put(t, "compare-slot-c", bytes([0, 255, 0]) + values_bytes(v) + compare_section(2, other))
    put(t, "compare-nan", bytes([0, 255, 0]) + values_bytes(v) + compare_section(1, other[:3] + [math.nan] + other[4:]))
    put(t, "compare-oversized-claim", bytes([0, 255, 0]) + values_bytes(v) + compare_section(1, other, size=1 << 30))
    put(t, "compare-without-tag", bytes([0, 255, 0]) + values_bytes(v) + b"XMPR" + compare_section(1, other)[4:])
    put(t, "compare-after-nan-values", bytes([0, 255, 0]) + values_bytes(DEFAULTS[:5] + [math.nan] + DEFAULTS[6:]) +
        compare_section(0, other))


def preset_seeds():
    for i, (name, v) in enumerate(factory_presets()):
        put("preset_file", "factory-%02d.vantorpreset" % (i + 1), preset_file(name, v))
        if i % 10 == 0:
            put("user_preset_file", "factory-%02d.vantorpreset" % (i + 1), preset_file(name, v))
    for t in ["preset_file", "user_preset_file"]:
        damaged_preset_seeds(t)


def damaged_preset_seeds(t):
    good = preset_file("My Preset", DEFAULTS)
    put(t, "damaged-truncated", good[:-1])
    put(t, "damaged-trailing-byte", good + b"\0")
    put(t, "damaged-magic", b"VTPX" + good[4:])
    put(t, "damaged-version-2", preset_file("My Preset", DEFAULTS, version=2))
    put(t, "damaged-value-count", preset_file("My Preset", DEFAULTS, count=11))
    put(t, "damaged-infinite-value", preset_file("My Preset", [math.inf] + DEFAULTS[1:]))
    put(t, "damaged-name-not-utf8", preset_file("My Preset", DEFAULTS).replace(b"My", b"\xc3\x28"))
    put(t, "damaged-name-control", preset_file("My\tPreset", DEFAULTS))
    put(t, "out-of-range-values", preset_file("Loud", [9.0, 7, 99, 1, 1e6, -5, 3, 0, 2, 150, 1, 9]))
    put(t, "name-255-bytes", preset_file("\u00e9" * 127 + "x", DEFAULTS))


def display_scale_seeds():
    t = "display_scale"
    for i, text in enumerate([b"1.5000\n", b"2", b"  1.25  \n", b"0.5\r\n", b"4.0000\nleft over\n", b"abc\n",
                              b"nan\n", b"inf\n", b"1e39\n", b"-1\n", b"0\n", b"0x1p1\n", b"", b"\n1.5\n",
                              b"1.5 x\n", b"1e-45\n", b"\x00\x31\n"]):
        put(t, "scale-%02d" % i, text)


def value_text_seeds():
    t = "value_text"
    for i, text in enumerate(["-18", "-18 dB", "0.15 ms", "150 uS", "150 \u00b5s", "8", "8:1", "All In", "on",
                              "OFF", "12.5 %", "0.2 kHz", "+5", "abc", "nan", "-inf", "1e999", "1e-320", "-0",
                              "Gain Red.", "250", " 3 : 1 "]):
        host_value = [0.25, -1.0, 2.0, 1e308, 3.0][i % 5]
        put(t, "text-%02d" % i, struct.pack("<d", host_value) + bytes([[0, 4, 8, 64, 255][i % 5]]) +
            text.encode("utf-8"))


def event_seeds():
    t = "event_list"

    def value_event(param, selector, payload, time):
        # kind 0 (param value), param id, value selector and its bytes, shape, time
        return bytes([0, param, selector]) + payload + bytes([0, time])

    plain = bytes([32, 0])
    put(t, "one-value", plain + value_event(0, 5, bytes([128]), 10))
    put(t, "values-in-order", plain + b"".join(value_event(p, 5, bytes([40 * p % 256]), 5 * p) for p in range(12)))
    put(t, "nan-and-infinities", plain + value_event(0, 0, b"", 3) + value_event(4, 1, b"", 2) +
        value_event(5, 2, b"", 70) + value_event(9, 3, bytes([7]), 1))
    put(t, "notes-midi-sysex", bytes([64, 1]) + bytes([2, 0, 0, 0, 0, 1, 0, 0, 0, 60, 0, 5, 200, 0, 5]) +
        bytes([4, 0, 0, 0x90, 60, 100, 0, 9]) + bytes([5, 3, 0xF0, 1, 0xF7, 0, 12]))
    put(t, "wrong-sizes", plain + bytes([0, 1, 5, 128, 0x10, 3, 8, 0]) + bytes([9, 7, 0, 40, 0x50, 2, 9, 0, 200, 0]))
    put(t, "long-block-with-transport", bytes([200, 2]) + struct.pack("<IIIqqdd", 0, 0, 0, 0, 0, 120.0, 0.0) +
        value_event(2, 5, bytes([200]), 250))


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)


def png(width, height, color_type, depth, rows, extra=b"", interlace=0):
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0,
                                                                   interlace)) +
            extra + png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))


def png_seeds():
    t = "png_decode"
    w, h = 7, 5
    rgba = [b"".join(bytes((x * 30 % 256, y * 50 % 256, (x + y) * 20 % 256, (x * 40) % 256)) for x in range(w))
            for y in range(h)]
    put(t, "rgba8.png", png(w, h, 6, 8, rgba))
    put(t, "rgb8.png", png(w, h, 2, 8, [b"".join(bytes((x * 30, y * 50, 9)) for x in range(w)) for y in range(h)]))
    put(t, "gray1.png", png(9, 3, 0, 1, [bytes([0b10101010, 0b10000000])] * 3))
    put(t, "gray-alpha8.png", png(w, h, 4, 8, [b"".join(bytes((x * 30, 128)) for x in range(w)) for y in range(h)]))
    put(t, "palette4.png", png(4, 2, 3, 4, [bytes([0x01, 0x23])] * 2, png_chunk(b"PLTE", bytes(range(12))) +
                                                                     png_chunk(b"tRNS", bytes([0, 128]))))
    put(t, "rgba16.png", png(2, 2, 6, 16, [bytes(range(16))] * 2))
    put(t, "rgba8-interlaced.png", png(1, 1, 6, 8, [bytes([1, 2, 3, 4])], interlace=1))
    good = png(w, h, 6, 8, rgba)
    put(t, "truncated.png", good[:len(good) - 20])
    put(t, "bad-crc.png", good[:40] + bytes([good[40] ^ 0xff]) + good[41:])


def render_args_seeds():
    t = "render_args"
    for i, args in enumerate([["in.wav", "out.wav"], ["--preset", "Push It", "in.wav", "out.flac"],
                              ["--set", "Threshold=-20", "--set=Ratio=8:1", "a.wav", "b.wav"],
                              ["--block=64", "--offline", "-q", "in.aiff", "out.aiff"], ["--demo"],
                              ["--demo", "folder"], ["--help"], ["--list-presets"],
                              ["--", "-in.wav", "-out.wav"], ["--block", "0", "a", "b"], ["--quiet=1", "a", "b"],
                              ["--format", "ogg", "--bits", "24", "--plot", "p.png", "--state", "s", "--save-state",
                               "t", "--sidechain", "sc.wav", "--plugin", "V.clap", "a", "b"]]):
        put(t, "args-%02d" % i, b"\0".join(a.encode() for a in args))


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def audio_seeds():
    t = "audio_file"
    lib = ctypes.CDLL(ctypes.util.find_library("sndfile"))
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    lib.sf_writef_double.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_double), ctypes.c_int64]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    SFM_WRITE = 0x20
    formats = {"pcm16.wav": (0x010000 | 0x0002, 2), "float.wav": (0x010000 | 0x0006, 1),
               "pcm24.flac": (0x170000 | 0x0003, 2), "pcm16.aiff": (0x020000 | 0x0002, 1)}
    folder = os.path.join(CORPUS, t)
    os.makedirs(folder, exist_ok=True)
    frames = 64
    for name, (fmt, channels) in formats.items():
        info = SfInfo(0, 48000, channels, fmt, 0, 0)
        path = os.path.join(folder, name)
        handle = lib.sf_open(path.encode(), SFM_WRITE, ctypes.byref(info))
        assert handle, name
        samples = (ctypes.c_double * (frames * channels))(
            *[0.5 * math.sin(0.2 * i) for i in range(frames * channels)])
        lib.sf_writef_double(handle, samples, frames)
        lib.sf_close(handle)
    put(t, "truncated.wav", open(os.path.join(folder, "pcm16.wav"), "rb").read()[:50])


def font_seeds():
    t = "font_header"
    for candidate in ["/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"]:
        if os.path.exists(candidate):
            # The header and table directory are all the parser reads.
            put(t, "roboto-regular-head", open(candidate, "rb").read()[:4096])


if __name__ == "__main__":
    state_seeds()
    preset_seeds()
    display_scale_seeds()
    value_text_seeds()
    event_seeds()
    png_seeds()
    render_args_seeds()
    audio_seeds()
    font_seeds()
    sys.exit(0)
