#!/usr/bin/env python3
"""What a player owns after each win, from an autoplayed run: the economy table of docs/balance.md.

The built-in player (`tossbrawl --headless --autoplay`) plays from a fresh install as a player who
watches no adverts (the data directory's services serve none): it takes what the reward screens and
the gift window give for nothing and declines the rest. A run is a pure function of content, seed and
data directory, so the state after win w is read from a rerun that stops at the end of the level after
it, when the win's reward screens are done. The built-in player never opens the shop; this script
spends the run's diamonds as they come on the shop's random unlock, at the price ladder the level
scene ships (the only thing diamonds buy).

    tools/economy_run.py [--tossbrawl build/release/tossbrawl] [--wins 30] [--seed 1] [--jobs 4]
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

import content_files

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
CHECKPOINTS = (5, 10, 20, 30)
# What the shop's constructor gives when the scene leaves a field out.
SHOP_DEFAULTS = {"unlockPrices": [150, 300, 500], "numAddRewardAdMoney": 150}


def components(obj, found):
    for c in obj.get("components", []):
        found.setdefault(c["type"], []).append(c)
    for ch in obj.get("children", []):
        components(ch, found)
    return found


def scene_objects(name):
    """The root objects of a scene with those of the scenes it extends; a later scene's object
    replaces a base's of the same name."""
    objects, seen = [], set()
    while name:
        with open(content_files.find("scenes/%s.json" % name)) as f:
            scene = json.load(f)
        objects += [o for o in scene["objects"] if o["name"] not in seen]
        seen.update(o["name"] for o in scene["objects"])
        name = scene.get("extends")
    return objects


def shipped_values(scene):
    found = {}
    for o in scene_objects(scene):
        components(o, found)
    shop = dict(SHOP_DEFAULTS, **found["Shop"][0])
    slots = found["Slot"]
    return {
        "settings": found["GameSettings"][0],
        "prices": shop["unlockPrices"],
        "advert": shop["numAddRewardAdMoney"],
        "levelLocks": {s["itemName"]: s["lockLevel"] for s in slots if s.get("lockLevel", 0) > 0},
        "gift": found["GiftWindow"][0],
        "shopDefaults": shop.get("defaultUnlockedItems", []),
    }


def play(binary, seed, levels, workdir):
    """One autoplayed run from a fresh install for `levels` level ends; its report."""
    data = os.path.join(workdir, "data")
    os.makedirs(data)
    with open(os.path.join(data, "services.json"), "w") as f:
        json.dump({"ads.rewarded.fill": False}, f)
    report = os.path.join(workdir, "report.json")
    subprocess.run([binary, "--headless", "--autoplay", "--levels", str(levels), "--seed", str(seed),
                    "--data-dir", data, "--report", report], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with open(report) as f:
        return json.load(f)


def ended(report):
    return [e for e in report["levels"] if e["result"] is not None]


def owned_after(report, wins, values):
    """Diamonds and items won once `wins` wins are behind the player (defaults left out)."""
    store = report["store"]
    defaults = set(values["shopDefaults"])
    # A name is saved again when a reward screen unlocks an item that is owned already.
    items = list(dict.fromkeys(n for n in store.get("ShopUnlockedSlots", "").split(";") if n and n not in defaults))
    # A level-locked item is owned once its level is won, without being saved.
    items += [n for n, level in sorted(values["levelLocks"].items(), key=lambda kv: kv[1]) if level <= wins]
    return {"diamonds": store.get("NumDiamonds", 0), "items": items}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tossbrawl", default=os.path.join(ROOT, "build", "release", "tossbrawl"))
    ap.add_argument("--wins", type=int, default=30)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()

    values = shipped_values("Level")

    with tempfile.TemporaryDirectory() as tmp:
        # Enough level ends for the wins, losses included; then each win's state from its own rerun.
        first = play(args.tossbrawl, args.seed, 3 * args.wins + 10, os.path.join(tmp, "all"))
        ends = ended(first)
        win_at = [i + 1 for i, e in enumerate(ends) if e["result"] == "win"]
        if len(win_at) < args.wins or win_at[args.wins - 1] >= len(ends):
            sys.exit("economy_run: the run won only %d levels" % len(win_at))

        def after(w):
            return w, play(args.tossbrawl, args.seed, win_at[w - 1] + 1, os.path.join(tmp, "w%d" % w))

        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            reports = dict(pool.map(after, range(1, args.wins + 1)))

    # Spent as they come: each random unlock at the next price of the ladder.
    prices = values["prices"]
    free_gifts = [n.strip() for n in values["gift"].get("freeGiftsItems", "").split(",")]

    def source(item):
        if item in values["levelLocks"]:
            return "level %d" % values["levelLocks"][item]
        return "gift" if item in free_gifts else "reward screen"

    rows, bought, spent, timeline = [], [], 0, []
    known = []
    for w in range(1, args.wins + 1):
        o = owned_after(reports[w], w, values)
        got = ["%s (%s)" % (n, source(n)) for n in o["items"] if n not in known]
        known = o["items"]
        while o["diamonds"] - spent >= prices[min(len(bought), len(prices) - 1)]:
            price = prices[min(len(bought), len(prices) - 1)]
            spent += price
            bought.append(w)
            got.append("a skin bought for %d" % price)
        if got:
            timeline.append((w, got))
        rows.append({"wins": w, "played": win_at[w - 1], "earned": o["diamonds"], "left": o["diamonds"] - spent,
                     "bought": len(bought), "won": o["items"]})

    per_win = rows[-1]["earned"] / args.wins
    got_at = [w for w, _ in timeline]
    gaps = [b - a for a, b in zip([0] + got_at, got_at)]
    print("Seed %d: %d wins in %d levels played (losses and restarts included)." %
          (args.seed, args.wins, win_at[args.wins - 1]))
    print("Diamonds per win: %.1f on average (LEVELS_NUM_DIAMONDS %d to %d); the shop's diamonds-for-an-advert "
          "pays %d, %.1f wins' worth." % (per_win, values["settings"]["LEVELS_NUM_DIAMONDS"]["min"],
                                          values["settings"]["LEVELS_NUM_DIAMONDS"]["max"], values["advert"],
                                          values["advert"] / per_win))
    print("Random unlock prices: %s." % ", ".join(str(p) for p in prices))
    print("Longest wait for something new: %d wins; the last came %d win(s) before the end." %
          (max(gaps), args.wins - got_at[-1]))
    print()
    print("| wins | levels played | diamonds earned | skins bought | diamonds left | skins won |")
    print("|---:|---:|---:|---:|---:|---|")
    for r in rows:
        if r["wins"] in CHECKPOINTS or r["wins"] == args.wins:
            print("| %d | %d | %d | %d | %d | %d: %s |" % (r["wins"], r["played"], r["earned"], r["bought"], r["left"],
                                                          len(r["won"]), ", ".join(r["won"]) or "none"))
    print()
    print("| after win | new |")
    print("|---:|---|")
    for w, got in timeline:
        print("| %d | %s |" % (w, "; ".join(got)))


if __name__ == "__main__":
    main()
