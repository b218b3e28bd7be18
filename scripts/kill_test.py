#!/usr/bin/env python3
"""The kill test: the headless player killed with SIGKILL at random moments, over and over, on one
data directory. After every kill the store must open cleanly (no file moved aside as damaged) and
the saved level must never go backwards. A long test, outside CI; its figures are in docs/.

    scripts/kill_test.py [--kills 1000] [--player build/release/tossbrawl] [--dir /tmp/tossbrawl-kill]
"""
import argparse
import os
import random
import signal
import subprocess
import sys
import time


def saved(player, data):
    out = subprocess.run([player, "store", "list", "--data-dir", data], capture_output=True, text=True)
    if out.returncode != 0:
        return None, out.stderr.strip()
    values = dict(line.split("\t")[0::2] for line in out.stdout.splitlines() if line.count("\t") == 2)
    return values, ""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--kills", type=int, default=1000)
    ap.add_argument("--player", default=os.path.join(here, "..", "build", "release", "tossbrawl"))
    ap.add_argument("--dir", default="/tmp/tossbrawl-kill")
    ap.add_argument("--seed", type=int, default=20261224)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    subprocess.run(["rm", "-rf", a.dir], check=True)
    os.makedirs(a.dir)

    kills = mid_level = runs = 0
    last_level = 0
    started = time.monotonic()
    while kills < a.kills:
        runs += 1
        p = subprocess.Popen([a.player, "--headless", "--autoplay", "--levels", "5", "--seed", str(runs),
                              "--data-dir", a.dir], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0.02, 1.5))
        if p.poll() is None:
            p.send_signal(signal.SIGKILL)
            kills += 1
        p.wait()
        values, why = saved(a.player, a.dir)
        if values is None:
            print(f"run {runs}: the store does not open after the kill: {why}")
            return 1
        damaged = [n for n in os.listdir(a.dir) if "corrupt" in n]
        if damaged:
            print(f"run {runs}: the store was moved aside: {damaged}")
            return 1
        level = int(values.get("Level", "0"))
        if level < last_level:
            print(f"run {runs}: the level went back from {last_level} to {level}")
            return 1
        mid_level += level == last_level
        last_level = level
    minutes = (time.monotonic() - started) / 60
    print(f"kill test: {kills} kills in {runs} runs ({minutes:.1f} min): the store opened every time, "
          f"no file moved aside, the saved level rose from 0 to {last_level} and never went back")
    return 0


if __name__ == "__main__":
    sys.exit(main())
