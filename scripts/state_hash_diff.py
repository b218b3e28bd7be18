#!/usr/bin/env python3
"""First frame where two runs part, from their `--state-hash` files.

    scripts/state_hash_diff.py A.txt B.txt

Prints "identical (N frames)" and exits 0 when the files agree line for line; otherwise prints the
first frame that differs, which hashes differ on it (random, bodies, poses, game) and both lines,
and exits 1. A run that stopped early differs at the first frame the other has and it lacks.
"""
import itertools
import sys


def fields(line):
    frame, *parts = line.split()
    return frame, dict(p.split("=", 1) for p in parts)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    n = 0
    with open(sys.argv[1]) as a, open(sys.argv[2]) as b:
        for n, (la, lb) in enumerate(itertools.zip_longest(a, b), 1):
            if la == lb:
                continue
            if la is None or lb is None:
                longer, line = (sys.argv[2], lb) if la is None else (sys.argv[1], la)
                print(f"line {n}: only {longer} goes on, with frame {line.split()[0]}")
                return 1
            (fa, ha), (fb, hb) = fields(la), fields(lb)
            parted = [k for k in ha if ha.get(k) != hb.get(k)] if fa == fb else ["frame"]
            print(f"line {n}, frame {fa}: {', '.join(parted)} differ")
            print(f"  {sys.argv[1]}: {la.rstrip()}")
            print(f"  {sys.argv[2]}: {lb.rstrip()}")
            return 1
    print(f"identical ({n} frames)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
