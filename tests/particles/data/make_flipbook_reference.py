#!/usr/bin/env python3
"""Writes flipbook_reference.txt: the frames of a small flipbook, each a run-length stream deflated with
Python's zlib, and the pixels expected after each frame is applied to the one before.

The streams follow the run-length table (little-endian words; the top byte of a control word is the
code, the low 24 bits a count): 0x01 literal (that many pixels follow), 0x02 repeat (one pixel follows),
0x04 skip (pixels keep the previous frame), 0x08 end of row. The flipbook is 10 x 1 pixels: frame 0
fills every pixel, frame k (k >= 1) only writes pixel k, so the pixels show which frames were applied.
Run it again after changing the frames: python3 make_flipbook_reference.py > flipbook_reference.txt
"""
import struct
import zlib

WIDTH, HEIGHT, FRAMES = 10, 1, 10
LITERAL, REPEAT, SKIP, END_OF_ROW = 0x01, 0x02, 0x04, 0x08


def control(code, count):
    return struct.pack('<I', (code << 24) | count)


def pixel(value):
    return struct.pack('<I', value)


def frame_stream(k):
    if k == 0:
        return (control(LITERAL, 3) + pixel(0xFF000010) + pixel(0xFF000020) + pixel(0xFF000030) +
                control(REPEAT, 7) + pixel(0xFF0000AA) + control(END_OF_ROW, 0))
    return (control(SKIP, k) + control(LITERAL, 1) + pixel(0xFF00FF00 | k) + control(SKIP, WIDTH - k - 1) +
            control(END_OF_ROW, 0))


def apply(stream, pixels):
    """The run-length table, applied to the previous frame's pixels (a list of words)."""
    words = [struct.unpack_from('<I', stream, i)[0] for i in range(0, len(stream), 4)]
    i = p = 0
    while i < len(words) and p < len(pixels):
        code, count = words[i] >> 24, words[i] & 0xFFFFFF
        if code == SKIP:
            p += count
            i += 1
        elif code == REPEAT:
            for _ in range(min(count, len(pixels) - p)):
                pixels[p] = words[i + 1]
                p += 1
            i += 2
        elif code == LITERAL:
            for n in range(count):
                if p < len(pixels):
                    pixels[p] = words[i + 1 + n]
                    p += 1
            i += 1 + count
        else:
            i += 1


print('# width height frames largest-stream; then per frame: deflated stream (hex), pixels after it (hex words)')
streams = [frame_stream(k) for k in range(FRAMES)]
print(WIDTH, HEIGHT, FRAMES, max(len(s) for s in streams))
pixels = [0] * (WIDTH * HEIGHT)
for stream in streams:
    apply(stream, pixels)
    print(zlib.compress(stream).hex(), ' '.join('%08x' % v for v in pixels))
