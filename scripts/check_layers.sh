#!/usr/bin/env bash
# Fails when an include points the wrong way:
#   - engine/ including game/ or app/, game/ including app/;
#   - an engine folder including a folder of a higher (or the same) rank below, and the same for
#     the game's folders;
#   - a Bullet, OpenGL/EGL/epoxy, SDL, SDL_mixer, SQLite, FreeType or cairo header outside its backend.
# Prints every offending line as file:line: reason.
set -euo pipefail
cd "$(dirname "$0")/.."

# Engine folders from the bottom up. A folder may include its own headers and those of lower
# ranks; folders of one rank are peers and stay out of each other.
declare -A rank=(
    [math]=0
    [core]=1
    [input]=2
    [services]=3
    [scene]=4
    [content]=5
    [shapes]=6
    [physics]=7 [ui]=7
    [render]=8 [audio]=8
    [anim]=9 [tween]=9
    [loop]=10
)

# Game folders from the bottom up, by the same rule. The settings build only on the scene
# helpers; the services read the level number from them.
declare -A game_rank=(
    [core]=0
    [settings]=1
    [services]=2
    [characters]=3
    [objects]=4
    [opponents]=5
    [powerups]=6
    [camera]=7
    [ui]=8
    [level]=9
    [autoplay]=10
)

# Library headers and the only places that may include them.
backend_of() { # header -> $backend
    case "$1" in
    bt*.h | bullet/* | LinearMath/* | BulletCollision/* | BulletDynamics/* | BulletSoftBody/*) backend=bullet ;;
    epoxy/* | GL/* | GLES*/* | EGL/*) backend=gl ;;
    SDL_mixer.h | SDL2/SDL_mixer.h) backend=sdl_mixer ;;
    SDL.h | SDL2/* | SDL_*) backend=sdl ;;
    sqlite3.h) backend=sqlite ;;
    ft2build.h | freetype/*) backend=freetype ;;
    cairo/* | fontconfig/*) backend=cairo ;;
    *) backend="" ;;
    esac
}
backend_allows() { # backend file
    case "$1:$2" in
    bullet:engine/physics/bullet/*) return 0 ;;
    bullet:bench/physics_bench.cpp) return 0 ;; # the bare-library baseline the engine is measured against
    gl:engine/render/gl_backend.cpp | gl:engine/render/egl_offscreen.cpp) return 0 ;;
    sdl:engine/render/window_sdl.cpp | sdl:engine/audio/sdl_mixer_output.cpp | sdl:engine/audio/sdl_audio_output.cpp) return 0 ;;
    sdl_mixer:engine/audio/sdl_mixer_output.cpp) return 0 ;;
    sqlite:engine/services/sqlite_store.cpp) return 0 ;;
    freetype:engine/ui/font_freetype.cpp) return 0 ;;
    cairo:app/balance_chart.cpp) return 0 ;; # the balance report's chart
    sqlite:tests/engine/services/store_test.cpp) return 0 ;; # holds the file as a second connection would
    esac
    return 1
}

failures=0
fail() {
    echo "$1: $2"
    failures=$((failures + 1))
}

# The include of $header by $file, both under $1/, against the ranks in the array named $2.
check_rank() {
    local top=$1 from to from_rank to_rank
    local -n ranks=$2
    from=${file#"$top"/}
    from=${from%%/*}
    to=${header#"$top"/}
    to=${to%%/*}
    [[ $from == "$to" ]] && return 0
    from_rank=${ranks[$from]:-}
    to_rank=${ranks[$to]:-}
    if [[ -z $from_rank ]]; then
        fail "$file:$line" "$top/$from has no layer: add it to the order in scripts/check_layers.sh"
    elif [[ -z $to_rank ]]; then
        fail "$file:$line" "$top/$to has no layer: add it to the order in scripts/check_layers.sh"
    elif ((to_rank >= from_rank)); then
        fail "$file:$line" "$top/$from includes $top/$to, which is not below it"
    fi
}

while IFS= read -r file; do
    while IFS=: read -r line header; do
        backend_of "$header"
        if [[ -n $backend ]] && ! backend_allows "$backend" "$file"; then
            fail "$file:$line" "<$header> belongs to the $backend backend only"
        fi
        case "$file" in
        engine/*)
            case "$header" in
            game/* | app/*)
                fail "$file:$line" "the engine includes $header (the engine never names the game or the app)"
                continue
                ;;
            engine/*) ;;
            *) continue ;;
            esac
            check_rank engine rank
            ;;
        game/*)
            [[ $header == app/* ]] && fail "$file:$line" "the game includes $header (the app sits above the game)"
            [[ $header == game/* ]] && check_rank game game_rank
            ;;
        esac
    done < <(awk 'match($0, /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]+[>"]/) {
                     h = substr($0, RSTART, RLENGTH); sub(/^[^<"]*[<"]/, "", h); sub(/[>"]$/, "", h)
                     print FNR ":" h }' "$file")
done < <(find engine game app tests bench -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) | sort)

if ((failures > 0)); then
    echo "check_layers: $failures include(s) point the wrong way"
    exit 1
fi
echo "check_layers: every include points down"
