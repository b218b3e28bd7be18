#!/bin/bash
# Takes a screenshot of every screen of the game with the headless player, each from its own run
# on a fresh data directory (prepared with `tossbrawl store set` where the screen needs a level or a
# saved state), at the moment the screen is up:
#     scripts/screens.sh OUT_DIR [WxH ...]        (default sizes: 1080x2340 1080x1920 540x1170)
# Files are OUT_DIR/<screen>_<W>x<H>.png, recompressed at the end. Needs the release build
# (build/release/tossbrawl).
set -euo pipefail
cd "$(dirname "$0")/.."
player=$PWD/build/release/tossbrawl
out=$1
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1080x2340 1080x1920 540x1170)
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Two variants of the level scene: without its reward screens, so that a win shows the plain win
# screen, whose button is renamed so that the built-in player leaves it up; and with the rate-us
# window's close button renamed for the same reason.
cp -r content "$work/content"
cp -r content "$work/content_rate"
python3 - "$work/content" "$work/content_rate" <<'PY'
import json, os, sys
# The hand-written part of the level scene holds the screens; the generated level scene adds the
# reward canvas to it.
base = sys.argv[1] + "/scenes/LevelBase.json"
scene = json.loads(open(base).read().replace("WinScreen/RestartBtn", "WinScreen/KeptOpenRestartBtn"))
for o in scene["objects"]:
    if o["name"] == "Screens":
        for c in [c for w in o["children"] if w["name"] == "WinScreen" for c in w["children"]]:
            if c["name"] == "RestartBtn":
                c["name"] = "KeptOpenRestartBtn"
json.dump(scene, open(base, "w"))
level = sys.argv[1] + "/generated/scenes/Level.json"
scene = json.load(open(level))
scene["objects"] = [o for o in scene["objects"] if o["name"] != "RewardCanvas"]
json.dump(scene, open(level, "w"))
for name in ("LevelMultiplier", "LevelItemProgress"):  # they replace a reward screen: unused here
    os.remove(sys.argv[1] + "/generated/scenes/" + name + ".json")
base = sys.argv[2] + "/scenes/LevelBase.json"
scene = json.loads(open(base).read().replace("RateUsWindow/PopUp/CloseBtn", "RateUsWindow/PopUp/KeptOpenCloseBtn"))
for o in scene["objects"]:
    if o["name"] == "Screens":
        for k in [k for w in o["children"] if w["name"] == "RateUsWindow" for k in w["children"]]:
            for c in k.get("children", []):
                if c["name"] == "CloseBtn":
                    c["name"] = "KeptOpenCloseBtn"
json.dump(scene, open(base, "w"))
PY

cat >"$work/shop.json" <<'JSON'
[
 {"time": 0.5, "tap": {"ui": "ShopBtn"}},
 {"time": 1.0, "tap": {"ui": "ShopBtn"}},
 {"time": 3.0, "tap": {"ui": "TabEnemyStore"}},
 {"time": 4.5, "tap": {"ui": "TabHatStore"}},
 {"time": 6.0, "tap": {"ui": "TabBackgroundStore"}},
 {"time": 7.5, "tap": {"ui": "TabFloatStore"}},
 {"time": 9.0, "tap": {"ui": "TabPrizeStore"}}
]
JSON
no_rewarded='{"ads.rewarded.fill": false}'

# shot SIZE "KEY=VALUE ..." SERVICES "PLAYER ARGS" TIME:NAME ...
# A TIME of the form E+S or E-S is S seconds after or before the end of the run's first level: the
# built-in player plays a little differently on each screen size, so the screens that follow a
# level's end are timed from it (a first run without screenshots finds it).
shot() {
    local size=$1 sets=$2 services=$3 args=$4
    shift 4
    local data="$work/data" shots=() kv t end=""
    prepare() {
        rm -rf "$data"
        mkdir -p "$data"
        [ -z "$services" ] || echo "$services" >"$data/services.json"
        for kv in $sets; do "$player" store set "${kv%%=*}" int "${kv#*=}" --data-dir "$data" >/dev/null; done
    }
    if [[ "$*" == *E[+-]* ]]; then
        prepare
        # shellcheck disable=SC2086 # the arguments are split on purpose
        "$player" --headless --data-dir "$data" $args --screen "$size" --report "$work/report.json" >/dev/null 2>&1
        end=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["levels"][0]["end"])' "$work/report.json")
    fi
    for kv in "$@"; do
        t=${kv%%:*}
        [[ "$t" != E* ]] || t=$(python3 -c "print(round($end ${t#E}, 3))")
        shots+=(--screenshot "$t:$out/${kv#*:}_$size.png")
    done
    prepare
    # shellcheck disable=SC2086
    "$player" --headless --data-dir "$data" $args --screen "$size" "${shots[@]}" >/dev/null 2>&1
}

for size in "${sizes[@]}"; do
    shot "$size" "" "" "--seconds 1.2" 1.0:level_start
    shot "$size" "Level=30" "" "--autoplay --levels 1 --seed 5" 4.5:play_hud
    shot "$size" "" "" "--content $work/content --autoplay --levels 2 --level-seconds 20 --seed 2" E+4.5:win_screen
    shot "$size" "" "" "--autoplay --levels 2 --seed 2" E+4.35:level_complete
    shot "$size" "" "" "--scene LevelMultiplier --autoplay --levels 2 --seed 2" E+6.35:level_complete_multiplier
    shot "$size" "" "" "--scene LevelItemProgress --autoplay --levels 2 --seed 2" E+4.35:item_progress_diamonds \
        E+8.35:item_progress_fill
    shot "$size" "Level=5 ElapsedSublevelLastGiftWindow=4 UsedFreeGift=1" "" "--autoplay --levels 2 --seed 4" \
        E+2.75:gift_window
    shot "$size" "Level=5 ElapsedSublevelLastGiftWindow=4" "" "--autoplay --levels 2 --seed 4" E+4.35:gift_window_free_opened
    shot "$size" "Level=5" "" "--autoplay --levels 2 --seed 15" E-1.05:revive
    shot "$size" "Level=5" "$no_rewarded" "--autoplay --levels 2 --seed 7" E+1.12:fail
    shot "$size" "Level=25" "$no_rewarded" "--autoplay --levels 1 --seed 5" E-0.28:fatality_offer
    shot "$size" "Level=15" "" "--content $work/content_rate --autoplay --levels 2 --seed 2" E+5.0:rate_us
    shot "$size" "" "" "--script $work/shop.json --seconds 10.5" 2.5:shop_heroes 4.0:shop_enemies 5.5:shop_hats \
        7.0:shop_scenes 8.5:shop_floats 10.0:shop_prizes
done

# The player's PNGs are quickly compressed; recompress their image data at zlib's best level.
python3 - "$out" <<'PY'
import glob, os, struct, sys, zlib

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

for path in glob.glob(os.path.join(sys.argv[1], "*.png")):
    data = open(path, "rb").read()
    pos, chunks, image = 8, [], b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            image += body
        else:
            chunks.append((kind, body))
    out = data[:8]
    for kind, body in chunks:
        if kind == b"IEND":
            out += chunk(b"IDAT", zlib.compress(zlib.decompress(image), 9))
        out += chunk(kind, body)
    open(path, "wb").write(out)
PY
