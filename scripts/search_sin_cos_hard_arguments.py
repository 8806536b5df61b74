#!/usr/bin/env python3
"""Searches doubles whose sine or cosine lies very close to a midpoint between
two doubles, where a Taylor polynomial says where they are: sin x = x - x³/6 +
x⁵/120 for x in [2^-26, 2^-16), cos x = 1 - x²/2 + x⁴/24 for x in [2^-26,
2^-20). There the rounding's fraction changes by far less than an ulp from one
double to the next, so the double nearest a solution of "fraction = 1/2" is
a hard case, often within 2^-40 ulp of the midpoint.

  python3 scripts/search_sin_cos_hard_arguments.py

prints lines for tests/host_sin_cos/sin_cos_hard_arguments.txt: x, the
function, and the distance from the midpoint in ulps (from mpmath at 400 bits).
"""
import math

import mpmath
from mpmath import mp, mpf

mp.prec = 400


def distance_to_midpoint(v):
    _, e = mpmath.frexp(v)
    q = int(e) - 53
    scaled = mpmath.ldexp(v, -q)
    return mpf(0.5) - abs(scaled - mpmath.nint(scaled))


def candidates(fn, exponents, targets_per_binade, ulp_of):
    """Doubles x = M·2^E near the solutions of (x - fn(x)) / ulp = k + 1/2."""
    found = []
    for E in exponents:
        ulp = ulp_of(E)  # the result's ulp
        lo, hi = mpf(2) ** 52, mpf(2) ** 53 - 1
        drop = lambda M: (fn(M * mpf(2) ** E)) / ulp
        d_lo, d_hi = drop(lo), drop(hi)
        k_lo, k_hi = int(mpmath.ceil(min(d_lo, d_hi) - 0.5)), int(mpmath.floor(max(d_lo, d_hi) - 0.5))
        ks = range(k_lo, k_hi + 1)
        step = max(1, len(ks) // targets_per_binade)
        for k in list(ks)[::step][:targets_per_binade]:
            target = k + mpf(0.5)
            M = mpmath.findroot(lambda m: drop(m) - target, (lo + hi) / 2 if len(ks) < 3 else
                                lo + (hi - lo) * (target - d_lo) / (d_hi - d_lo))
            for m in (int(mpmath.floor(M)), int(mpmath.ceil(M))):
                if 2**52 <= m < 2**53:
                    found.append(math.ldexp(m, E))
    return found


def main():
    out = []
    # x - sin x in units of sin x's ulp: 2^E for x = M·2^E, M in [2^52, 2^53),
    # sin x staying in x's binade away from its bottom
    sin_gap = lambda x: x - mpmath.sin(x)
    for x in candidates(sin_gap, range(-78, -68), 3, lambda E: mpf(2) ** E):
        if x > 1.001 * 2.0 ** math.floor(math.log2(x)):
            out.append((x, "sin", distance_to_midpoint(mpmath.sin(mpf(x)))))
    # 1 - cos x, in units of 2^-53 (the ulp below 1)
    cos_gap = lambda x: 1 - mpmath.cos(x)
    for x in candidates(cos_gap, range(-78, -73), 3, lambda E: mpf(2) ** -53):
        out.append((x, "cos", distance_to_midpoint(mpmath.cos(mpf(x)))))
    for x, f, d in sorted(out, key=lambda t: t[2]):
        print("%s %s %.3e  # Taylor search" % (float.hex(x), f, d))


if __name__ == "__main__":
    main()
