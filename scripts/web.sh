#!/usr/bin/env bash
# Sets up, builds the game as a web page (build/web/site/) and serves it on http://127.0.0.1:PORT/.
#   usage: scripts/web.sh [--lan] [--port N] [--no-serve]
#   --lan: serve on every network interface, so a phone on the same network can open the page.
set -euo pipefail
cd "$(dirname "$0")/.."
bind=127.0.0.1 port=8080 serve=1
while [ $# -gt 0 ]; do
    case "$1" in
    --lan) bind=0.0.0.0 ;;
    --port) port=$2 && shift ;;
    --no-serve) serve=0 ;;
    *) echo "usage: scripts/web.sh [--lan] [--port N] [--no-serve]" >&2 && exit 2 ;;
    esac
    shift
done
./scripts/setup.sh --web
libs=$(./scripts/web_libs.sh | tail -1)
export NODE_PATH=/usr/share/nodejs # emscripten's optimiser needs Debian's acorn
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release "-DTB_WEB_LIBS=$libs" >/dev/null
cmake --build build/web -j "${JOBS:-6}"
[ $serve = 1 ] || exit 0
if [ $bind = 0.0.0.0 ]; then
    for ip in $(hostname -I 2>/dev/null); do echo "web: on your phone (same network): http://$ip:$port/"; done
fi
echo "web: http://127.0.0.1:$port/ (Ctrl-C stops it)"
exec python3 -m http.server "$port" --bind "$bind" --directory build/web/site
