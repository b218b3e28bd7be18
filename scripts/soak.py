#!/usr/bin/env python3
"""Soak: N seeds x M levels of the autoplayed game under AddressSanitizer and UndefinedBehaviorSanitizer.

    scripts/soak.py [--seeds N] [--levels M] [--player build/dev/tossbrawl] [--out DIR]

Runs the seeds side by side (one headless player each, its own data directory under DIR) and prints,
for each seed, the resident memory every 100 ended levels, then a line with levels ended, wins,
losses, levels left unfinished and sanitizer reports. A level that never ends stops its run at the
player's time limit (180 simulated seconds per level) and shows as unfinished. Exits 1 when any run
had a sanitizer report, an unfinished level or a bad exit status.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import time

SANITIZER = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:")


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def ended_levels(events_path):
    try:
        with open(events_path) as f:
            return sum(1 for line in f if '"event":"level_finish"' in line)
    except OSError:
        return 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seeds", type=int, default=4)
    ap.add_argument("--levels", type=int, default=300)
    ap.add_argument("--player", default=os.path.join(here, "..", "build", "dev", "tossbrawl"))
    ap.add_argument("--out", default="/tmp/tossbrawl-soak")
    a = ap.parse_args()

    os.makedirs(a.out, exist_ok=True)
    runs = []
    for seed in range(1, a.seeds + 1):
        data = os.path.join(a.out, f"seed{seed}")
        subprocess.run(["rm", "-rf", data], check=True)
        err = open(os.path.join(a.out, f"seed{seed}.stderr"), "w")
        cmd = [a.player, "--headless", "--autoplay", "--levels", str(a.levels), "--seed", str(seed),
               "--data-dir", data, "--report", os.path.join(a.out, f"seed{seed}.json")]
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:halt_on_error=0",
                   UBSAN_OPTIONS="print_stacktrace=1")
        p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=err, env=env)
        runs.append({"seed": seed, "proc": p, "events": os.path.join(data, "analytics", "events.ndjson"),
                     "next": 100, "rss": []})

    while any(r["proc"].poll() is None for r in runs):
        for r in runs:
            if r["proc"].poll() is not None:
                continue
            n = ended_levels(r["events"])
            while n >= r["next"]:
                kib = rss_kib(r["proc"].pid)
                r["rss"].append((r["next"], kib))
                print(f"seed {r['seed']}: {r['next']} levels ended, resident {kib // 1024 if kib else '?'} MiB",
                      flush=True)
                r["next"] += 100
        time.sleep(1)

    bad = False
    for r in runs:
        seed = r["seed"]
        try:
            with open(os.path.join(a.out, f"seed{seed}.json")) as f:
                levels = json.load(f).get("levels", [])
        except (OSError, ValueError):
            levels = []
        results = [l.get("result") for l in levels]
        with open(os.path.join(a.out, f"seed{seed}.stderr"), errors="replace") as f:
            reports = sum(1 for line in f if SANITIZER.search(line))
        unfinished = results.count(None)
        status = r["proc"].returncode
        print(f"seed {seed}: {len(results) - unfinished} levels ended, {results.count('win')} wins, "
              f"{results.count('lose')} losses, {unfinished} unfinished, {reports} sanitizer reports, "
              f"exit {status}")
        bad |= reports > 0 or unfinished > 0 or status != 0
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
