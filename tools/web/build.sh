#!/usr/bin/env bash
# Builds the web version of the game (WebAssembly, played in a phone's browser) into build/web:
#   tools/web/build.sh            the libraries (once) and the site
#   tools/web/build.sh --libs     the libraries only
#
# The C libraries the game links (SDL2 and its image, font and mixer libraries, Box2D, SQLite,
# FreeType, HarfBuzz, libpng, zlib) are built from Debian's source packages with emscripten.
# They are fetched with apt-get source through a sources list of our own (the system's apt
# configuration is left alone) and built once into the user's cache folder, in a folder named
# after the versions of emscripten and of every source package, so later builds skip them.
# TS_WEB_CACHE overrides the cache folder; TS_WEB_OUT the site's folder (build/web); TS_JOBS
# caps the parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
jobs="${TS_JOBS:-$(nproc 2>/dev/null || echo 2)}"
libs_only=0
[ "${1:-}" = "--libs" ] && libs_only=1

"$root/tools/install.sh" >/dev/null
# Debian's node finds Debian's JavaScript modules (acorn, which emscripten runs) by itself;
# another node on the PATH needs to be told where they are.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
for tool in emcc emcmake emar apt-get dpkg-source tclsh; do
  command -v "$tool" >/dev/null || { echo "web: $tool not found (tools/install.sh installs it)" >&2; exit 1; }
done

cache="${TS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tiltandsip-web}"
mkdir -p "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial" "$cache/sources"

# --- The source packages: one deb-src line for the archive the system's own packages come from.
apt_src="$cache/apt/sources.list"
mirror="http://deb.debian.org/debian"
suite="bookworm"
if [ -r /etc/os-release ]; then
  # shellcheck disable=SC1091
  suite="$(. /etc/os-release; echo "${VERSION_CODENAME:-bookworm}")"
fi
for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list; do
  [ -r "$f" ] || continue
  uri="$(grep -m1 -oE '(URIs:[[:space:]]*|^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?)https?://[^[:space:]]+/debian/?([[:space:]]|$)' "$f" |
         grep -oE 'https?://[^[:space:]]+' || true)"
  if [ -n "$uri" ]; then mirror="${uri%/}"; break; fi
done
echo "deb-src $mirror $suite main" > "$apt_src.new"
cmp -s "$apt_src.new" "$apt_src" 2>/dev/null && rm "$apt_src.new" || mv "$apt_src.new" "$apt_src"
apt_opts=(-o "Dir::Etc::SourceList=$apt_src" -o Dir::Etc::SourceParts=/dev/null -o "Dir::State::Lists=$cache/apt/lists"
          -o "Dir::Cache=$cache/apt/cache")

packages=(zlib libpng1.6 freetype harfbuzz libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer box2d sqlite3)
if ! apt-get "${apt_opts[@]}" update -qq >/dev/null 2>"$cache/apt/update.err"; then
  if ! ls "$cache/apt/lists/"*Sources* >/dev/null 2>&1; then
    echo "web: cannot read the source package index ($(tail -1 "$cache/apt/update.err"))" >&2; exit 1
  fi
  echo "web: the source package index could not be refreshed; using the one from the last build"
fi
declare -A version
for p in "${packages[@]}"; do
  v="$(apt-cache "${apt_opts[@]}" showsrc "$p" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)"
  [ -n "$v" ] || { echo "web: no source package $p in $mirror $suite" >&2; exit 1; }
  version[$p]="$v"
done
emver="$(emcc --version 2>/dev/null | head -1 | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -1)"
# Bump when a library's build options below change: the libraries are then built afresh.
recipe=2
key="emscripten-$emver-$( (echo "recipe=$recipe"; for p in "${packages[@]}"; do echo "$p=${version[$p]}"; done) | sha1sum | cut -c1-12)"
prefix="$cache/$key/prefix"
work="$cache/$key/build"
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$work"

# Unpacks source package $1 (Debian's patches applied) into $work and echoes the folder.
unpack() {
  local p="$1" v="${version[$1]}" dir="$work/$1-src"
  if [ ! -f "$dir/.unpacked" ]; then
    local v_noepoch="${v#*:}"
    if ! ls "$cache/sources/${p}_${v_noepoch}.dsc" >/dev/null 2>&1; then
      (cd "$cache/sources" && apt-get "${apt_opts[@]}" source --download-only "$p=$v" >"$work/$p.fetch.log" 2>&1) ||
        { echo "web: cannot fetch the source package $p $v; see $work/$p.fetch.log" >&2; return 1; }
    fi
    rm -rf "$dir"
    dpkg-source --no-check -x "$cache/sources/${p}_${v_noepoch}.dsc" "$dir" >/dev/null
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# CMake project of source package $1 with options $2...: configured, built and installed.
cmake_lib() {
  local p="$1"; shift
  local src; src="$(unpack "$p")"
  emcmake cmake -S "$src" -B "$work/$p" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0077=NEW "$@" >"$work/$p.configure.log" 2>&1 ||
    { echo "web: configuring $p failed; see $work/$p.configure.log" >&2; return 1; }
  cmake --build "$work/$p" -j "$jobs" >"$work/$p.build.log" 2>&1 && cmake --install "$work/$p" >>"$work/$p.build.log" 2>&1 ||
    { echo "web: building $p failed; see $work/$p.build.log" >&2; return 1; }
}

build_lib() {
  local p="$1"
  case "$p" in
    zlib)
      # Its own configure script (Debian's source drops the Windows files its CMake build lists).
      local src; src="$(unpack zlib)"
      (cd "$src" && emconfigure ./configure --static --prefix="$prefix" >"$work/zlib.configure.log" 2>&1 &&
       emmake make -j "$jobs" libz.a >"$work/zlib.build.log" 2>&1 && emmake make install >>"$work/zlib.build.log" 2>&1) ||
        { echo "web: building zlib failed; see $work/zlib.build.log" >&2; return 1; } ;;
    libpng1.6) cmake_lib libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
                 -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" ;;
    # FreeType on the zlib above (without it, it compiles a copy of its own, which clashes).
    freetype) cmake_lib freetype -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON \
                -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
                -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" ;;
    harfbuzz) cmake_lib harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_GLIB=OFF \
                -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_TESTS=OFF ;;
    libsdl2) cmake_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF ;;
    libsdl2-image) cmake_lib libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
                     -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_TGA=ON \
                     -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF \
                     -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
                     -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_GIF=OFF ;;
    libsdl2-ttf) cmake_lib libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON ;;
    libsdl2-mixer) cmake_lib libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
                     -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
                     -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF ;;
    box2d) cmake_lib box2d -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_DOCS=OFF ;;
    sqlite3)
      # The single-file form is generated by the source tree's own tools (built for this machine),
      # then compiled for the web on its own.
      local src; src="$(unpack sqlite3)"
      mkdir -p "$work/sqlite3"
      (cd "$work/sqlite3" && { [ -f Makefile ] || "$src/configure" --disable-tcl >"$work/sqlite3.configure.log" 2>&1; } &&
       make -j "$jobs" sqlite3.c >"$work/sqlite3.build.log" 2>&1) ||
        { echo "web: generating sqlite3.c failed; see $work/sqlite3.build.log" >&2; return 1; }
      # One connection per page, and no shared memory between processes: the exclusive locking
      # mode lets the store's write-ahead log work without the shared-memory index.
      emcc -O2 -c "$work/sqlite3/sqlite3.c" -o "$work/sqlite3/sqlite3.o" -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
        -DSQLITE_DEFAULT_LOCKING_MODE=1 >>"$work/sqlite3.build.log" 2>&1 ||
        { echo "web: compiling sqlite3.c failed; see $work/sqlite3.build.log" >&2; return 1; }
      emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3/sqlite3.o"
      cp "$work/sqlite3/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/" ;;
  esac
}

t0=$SECONDS
for p in "${packages[@]}"; do
  stamp="$prefix/.built-$p"
  [ -f "$stamp" ] && continue
  echo "web: building $p ${version[$p]}"
  t=$SECONDS
  build_lib "$p"
  echo "${version[$p]}" > "$stamp"
  echo "web: $p done in $((SECONDS - t)) s"
done
echo "web: libraries ready in $prefix ($((SECONDS - t0)) s)"
[ "$libs_only" = 1 ] && exit 0

# --- The game. The header-only libraries come from their installed Debian packages, seen
# through a folder of their own so that no other host header reaches the web build.
out="${TS_WEB_OUT:-$root/build/web}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
hdr="$out/host-headers"
mkdir -p "$hdr"
for d in glm nlohmann fmt tweeny; do
  [ -d "/usr/include/$d" ] || { echo "web: /usr/include/$d missing (tools/install.sh installs it)" >&2; exit 1; }
  ln -sfn "/usr/include/$d" "$hdr/$d"
done
t=$SECONDS
emcmake cmake -S "$root" -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DTS_WEB=ON \
  -DTS_WEB_PREFIX="$prefix" -DTS_WEB_HEADERS="$hdr" -DTS_WEB_SITE="$out" \
  -DTS_BUILD_TESTS=OFF -DTS_BUILD_BENCH=OFF -DTS_PCH=OFF >"$out/configure.log" 2>&1 ||
  { tail -30 "$out/configure.log" >&2; echo "web: configuring the game failed" >&2; exit 1; }
cmake --build "$out/cmake" -j "$jobs" --target tiltandsip
echo "web: site built in $out ($((SECONDS - t)) s)"
