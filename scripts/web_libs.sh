#!/usr/bin/env bash
# Builds the web build's libraries (SDL2, Bullet, SQLite, FreeType) from Debian's own source packages
# with emscripten, side by side, into a cache folder outside the repository keyed by each package's
# version; a library already there is not built again. Prints the four library folders last, as one
# CMake list (each holds include/ and lib/).
#   TB_WEB_CACHE overrides the cache folder (default ~/.cache/tossbrawl-web); JOBS the parallel jobs
#   each library's build may use (default 2: four libraries build at once).
set -euo pipefail
cache=${TB_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tossbrawl-web}
jobs=${JOBS:-2}
export NODE_PATH=/usr/share/nodejs # emscripten's optimiser needs Debian's acorn
# What every library compiles with, as the game does (cmake/web.cmake): WebAssembly's 128-bit SIMD,
# which the compiler's vectoriser uses where it can (Chromium and phones' browsers run it).
cflags="-msimd128"
mkdir -p "$cache"

# package -> its source version, as apt would fetch it
src_version() { apt-get source --print-uris "$1" 2>/dev/null | sed -n "s/^'[^']*' $1_\(.*\)\.dsc .*/\1/p" | head -1; }

lib_dir() { # package function -> its folder in the cache: the source version and the recipe's hash (its flags too)
    local version recipe
    version=$(src_version "$1")
    [ -n "$version" ] || { echo "web_libs: no source for $1 (is the deb-src entry there? scripts/setup.sh --web)" >&2; return 1; }
    recipe=$( (declare -f "$2" && echo "$cflags") | md5sum | cut -c1-8)
    echo "$cache/${1}_${version}_$recipe"
}

# Fetches and unpacks one source package into $dir/src (once), then runs the build function.
build_one() { # package function dir
    local pkg=$1 fn=$2 dir=$3 version
    version=$(src_version "$pkg")
    [ -e "$dir/done" ] && return 0
    rm -rf "$dir" && mkdir -p "$dir/fetch"
    (cd "$dir/fetch" && apt-get source -qq "$pkg" >/dev/null 2>&1) ||
        { echo "web_libs: apt-get source $pkg failed" >&2; return 1; }
    mv "$(find "$dir/fetch" -mindepth 1 -maxdepth 1 -type d | head -1)" "$dir/src" && rm -rf "$dir/fetch"
    if "$fn" "$dir" >"$dir/build.log" 2>&1; then
        touch "$dir/done"
        echo "web_libs: $pkg $version built"
    else
        echo "web_libs: $pkg $version FAILED; its log: $dir/build.log" >&2
        tail -20 "$dir/build.log" >&2
        return 1
    fi
}

sdl2() {
    emcmake cmake -S "$1/src" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$1" \
        -DCMAKE_C_FLAGS="$cflags" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
    cmake --build "$1/build" -j "$jobs" && cmake --install "$1/build"
}
bullet() {
    emcmake cmake -S "$1/src" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_CXX_FLAGS="$cflags" -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
        -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_GLUT=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
    cmake --build "$1/build" -j "$jobs" --target BulletDynamics BulletCollision LinearMath
    mkdir -p "$1/lib" "$1/include/bullet"
    cp "$1"/build/src/*/lib*.a "$1/lib/"
    (cd "$1/src/src" && find . -name '*.h' -exec cp --parents {} "$1/include/bullet/" \;)
}
sqlite3() {
    # The source package has no amalgamation: configure makes the rule that writes it (with tclsh).
    (cd "$1/src" && ./configure >/dev/null && make sqlite3.c)
    mkdir -p "$1/lib" "$1/include"
    # One thread, no extensions, no WAL (it needs shared memory, which the web has not): the store's
    # request for WAL leaves it on the rollback journal there.
    emcc -O2 $cflags -c "$1/src/sqlite3.c" -o "$1/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
        -DSQLITE_OMIT_WAL
    emar rcs "$1/lib/libsqlite3.a" "$1/sqlite3.o"
    cp "$1/src/sqlite3.h" "$1/include/"
}
freetype() {
    emcmake cmake -S "$1/src" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$1" \
        -DCMAKE_C_FLAGS="$cflags" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    cmake --build "$1/build" -j "$jobs" && cmake --install "$1/build"
}

dirs=() pids=()
for lib in libsdl2:sdl2 bullet:bullet sqlite3:sqlite3 freetype:freetype; do
    dir=$(lib_dir "${lib%%:*}" "${lib##*:}")
    dirs+=("$dir")
    build_one "${lib%%:*}" "${lib##*:}" "$dir" &
    pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
[ $failed = 0 ] || exit 1
(IFS=';' && echo "${dirs[*]}")
