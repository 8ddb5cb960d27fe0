#!/usr/bin/env python3
"""Writes particle_reference.txt: an emitter's particles after a re-seed and its instance records after
four steps, computed here from the emitter's rules, independently of the engine.

Every arithmetic step is rounded to 32-bit floats as the engine computes it; the random numbers come from
a 32-bit xorshift (shifts 13, 17, 5) seeded with SEED. Run it again after changing the scenario:
python3 make_particle_reference.py > particle_reference.txt
"""
import struct


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


SEED = 0x12345678
DEG = f(0.017453292)
UNIT = f(5.9604645e-8)


class Random:
    def __init__(self, seed):
        self.x = seed

    def next(self):
        x = self.x
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.x = x
        return x

    def unit(self):
        return f((self.next() & 0xFFFFFF) * UNIT)

    def jitter(self, r):
        return f(r * f(f(2.0 * self.unit()) - 1.0))


# The scenario; the test sets the same values on the component.
MAX = 8
COUNT = 6
POS = (10.0, -5.0)
SPAWN = (4.0, 2.0)
VEL = (3.0, 50.0)
VEL_RANGE = (5.0, 10.0)
FORCE = (0.0, -20.0)
DRAG = f(0.5)
ROT, ROT_RANGE = f(10.0 * DEG), f(20.0 * DEG)
SPIN, SPIN_RANGE = f(90.0 * DEG), f(30.0 * DEG)
SCALE, SCALE_RANGE, SCALE_RATE = f(1.0), f(0.25), f(0.1)
LIFE, LIFE_RANGE = f(0.3), f(0.1)
STOPS = [(1.0, 0.0, 0.0, 1.0), (0.0, 1.0, 0.0, 1.0), (0.0, 0.0, 1.0, 0.0)]
DT = f(0.1)
STEPS = 4

rng = Random(SEED)


def spawn(x, y):
    p = {'px': x, 'py': y}
    p['vx'] = f(VEL[0] + rng.jitter(VEL_RANGE[0]))
    p['vy'] = f(VEL[1] + rng.jitter(VEL_RANGE[1]))
    p['rot'] = f(ROT + rng.jitter(ROT_RANGE))
    p['spin'] = f(SPIN + rng.jitter(SPIN_RANGE))
    p['scale'] = max(f(SCALE + rng.jitter(SCALE_RANGE)), f(0.01))
    p['rate'] = SCALE_RATE
    p['age'] = 0.0
    p['life'] = max(f(LIFE + rng.jitter(LIFE_RANGE)), f(0.01))
    p['inv'] = f(1.0 / p['life'])
    return p


def dead():
    return {'px': 0.0, 'py': 0.0, 'vx': 0.0, 'vy': 0.0, 'rot': 0.0, 'scale': 0.0, 'age': f(0.01), 'life': f(0.01),
            'inv': f(100.0), 'spin': 0.0, 'rate': 0.0}


def birth_point():
    x = f(POS[0] + rng.jitter(SPAWN[0]))
    y = f(POS[1] + rng.jitter(SPAWN[1]))
    return x, y


FIELDS = ['px', 'py', 'vx', 'vy', 'rot', 'scale', 'age', 'life', 'inv', 'spin', 'rate']

pool = []
for i in range(MAX):
    if i >= COUNT:
        pool.append(dead())
        continue
    p = spawn(*birth_point())
    t = f(p['life'] * rng.unit())
    p['px'] = f(p['px'] + f(f(p['vx'] * t) + f(f(f(0.5 * FORCE[0]) * t) * t)))
    p['py'] = f(p['py'] + f(f(p['vy'] * t) + f(f(f(0.5 * FORCE[1]) * t) * t)))
    p['vx'] = f(p['vx'] + f(FORCE[0] * t))
    p['vy'] = f(p['vy'] + f(FORCE[1] * t))
    p['rot'] = f(p['rot'] + f(p['spin'] * t))
    p['scale'] = f(p['scale'] + f(p['rate'] * t))
    p['age'] = t
    pool.append(p)

print('# seed %d; after the re-seed: one line per particle, its eleven floats' % SEED)
print('reseed %d' % MAX)
for p in pool:
    print(' '.join('%.9g' % p[k] for k in FIELDS))

high_water = COUNT
keep = f(1.0 - f(DT * DRAG))
last = len(STOPS) - 1
for step in range(STEPS):
    n = min(max(COUNT, high_water), MAX)
    new_high = COUNT
    records = []
    for i in range(n):
        p = pool[i]
        old = p['age']
        p['age'] = f(p['age'] + DT)
        if p['life'] <= p['age']:
            if i < COUNT:
                pool[i] = p = spawn(*birth_point())
            else:
                p['age'] = p['life']
                continue
        else:
            p['vx'] = f(p['vx'] + f(FORCE[0] * DT))
            p['vy'] = f(p['vy'] + f(FORCE[1] * DT))
            p['vx'] = f(p['vx'] * keep)
            p['vy'] = f(p['vy'] * keep)
            p['px'] = f(p['px'] + f(p['vx'] * DT))
            p['py'] = f(p['py'] + f(p['vy'] * DT))
            p['rot'] = f(p['rot'] + f(p['spin'] * DT))
            p['scale'] = f(p['scale'] + f(p['rate'] * DT))
        new_high = max(new_high, i + 1)
        fr = f(f(p['age'] * p['inv']) * last)
        k = min(max(int(fr), 0), last - 1)
        w = f(fr - k)
        a, b = STOPS[k], STOPS[k + 1]
        colour = [f(a[c] + f(w * f(b[c] - a[c]))) for c in range(4)]
        records.append([p['px'], p['py'], p['rot'], p['scale']] + colour)
    high_water = new_high
    print('# step %d: the instance records written, eight floats each' % (step + 1))
    print('advance %d' % len(records))
    for r in records:
        print(' '.join('%.9g' % v for v in r))
