#!/usr/bin/env python3
"""Reference for the loopback bus's simulator: prints the payload numbers of unreliable packets in the
order they arrive. Arguments: seed, count, latency, jitter, drop chance."""
import struct
import sys

seed, count, latency, jitter = (int(v) for v in sys.argv[1:5])
drop = struct.unpack("<f", struct.pack("<f", float(sys.argv[5])))[0]
state = seed if seed != 0 else 1


def next_u32():
    global state
    x = state
    x ^= (x << 13) & 0xFFFFFFFF
    x ^= x >> 17
    x ^= (x << 5) & 0xFFFFFFFF
    state = x
    return x


arrivals = []
for sequence in range(count):
    if drop > 0 and (next_u32() >> 8) * 2.0**-24 < drop:
        continue
    delay = latency
    if jitter > 0:
        delay = max(latency + next_u32() % (2 * jitter + 1) - jitter, 0)
    arrivals.append((delay, sequence))
print(" ".join(str(sequence) for _, sequence in sorted(arrivals)))
