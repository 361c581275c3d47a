#!/usr/bin/env bash
# Builds the Windows package (kelvorn-windows-x64.zip) on Debian with mingw-w64.
#
#   scripts/windows.sh [step...]     steps: tools qt libs kelvorn package test compare
#                                    (no step = all of them, in that order)
#
# Qt, zlib, libzip and libxlsxwriter are built once from Debian's own source packages
# into ~/.cache/kelvorn-windows/<versions>/ (KELVORN_WINDOWS_CACHE overrides the folder);
# a second run only rebuilds Kelvorn. The Kelvorn build goes to build-windows/.
#
# Environment: JOBS (parallel build jobs, default 3), KELVORN_WINDOWS_CACHE,
# KELVORN_WINDOWS_BUILD (default <repo>/build-windows).
set -euo pipefail

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TOOLCHAIN="$REPO/cmake/mingw-w64-x86_64.cmake"
TRIPLE=x86_64-w64-mingw32
JOBS="${JOBS:-3}"

CACHE_ROOT="${KELVORN_WINDOWS_CACHE:-$HOME/.cache/kelvorn-windows}"
SRC="$CACHE_ROOT/src"
QT_VERSION=6.4.2
GCC_MAJOR=12
if command -v $TRIPLE-gcc-posix >/dev/null 2>&1; then
  GCC_MAJOR="$($TRIPLE-gcc-posix -dumpversion | cut -d. -f1)"
fi
PREFIX_ROOT="$CACHE_ROOT/gcc$GCC_MAJOR-qt$QT_VERSION"
QT_PREFIX="$PREFIX_ROOT/qt"
DEPS_PREFIX="$PREFIX_ROOT/deps"
BUILD="${KELVORN_WINDOWS_BUILD:-$REPO/build-windows}"
PACKAGE_NAME=kelvorn-windows-x64
ZIP="$BUILD/$PACKAGE_NAME.zip"

log() { printf '\n== %s\n' "$*"; }
# Long builds stay out of the way of everything else on the machine.
build() { nice -n 19 cmake --build "$@" --parallel "$JOBS"; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# ---------------------------------------------------------------------------
# tools: the cross compiler, Wine and a deb-src entry for the machine's own archive
step_tools() {
  log "mingw-w64, Wine and source entries"
  local need=()
  command -v $TRIPLE-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)
  command -v dpkg-source >/dev/null || need+=(dpkg-dev)
  command -v ninja >/dev/null || need+=(ninja-build)
  command -v zip >/dev/null || need+=(zip)
  command -v unzip >/dev/null || need+=(unzip)
  command -v wine >/dev/null || command -v wine64 >/dev/null || need+=(wine64)
  local srcfile=/etc/apt/sources.list.d/kelvorn-deb-src.sources
  if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    # The same archive and suites as the machine's first deb entry, for apt-get source.
    local uri suites
    uri="$(grep -h -m1 '^URIs:' /etc/apt/sources.list.d/debian.sources 2>/dev/null | awk '{print $2}')"
    suites="$(grep -h -m1 '^Suites:' /etc/apt/sources.list.d/debian.sources 2>/dev/null | cut -d' ' -f2-)"
    if [ -z "$uri" ]; then
      # One-line format: deb URI SUITE COMPONENTS
      read -r _ uri suites _ < <(grep -h -m1 '^deb ' /etc/apt/sources.list)
    fi
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$uri" "$suites" | as_root tee "$srcfile" >/dev/null
    as_root apt-get update -q
  fi
  if [ ${#need[@]} -gt 0 ]; then
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
  fi
}

# Unpacks Debian's source package $1 (with Debian's patches) into $SRC/$1 once.
fetch_source() {
  local pkg="$1" dir="$SRC/$1"
  if [ -f "$dir/.unpacked" ]; then echo "$dir"; return; fi
  mkdir -p "$SRC"
  (cd "$SRC" && apt-get source -q --download-only "$pkg" >&2)
  local dsc
  dsc="$(ls -t "$SRC/${pkg}"_*.dsc | head -n1)"
  rm -rf "$dir"
  (cd "$SRC" && dpkg-source -x "$dsc" "$dir" >&2)
  touch "$dir/.unpacked"
  echo "$dir"
}

# ---------------------------------------------------------------------------
# qt: qtbase for mingw, with the host's Qt tools (moc, rcc, uic) from Debian
step_qt() {
  if [ -f "$QT_PREFIX/lib/cmake/Qt6/Qt6Config.cmake" ]; then
    log "Qt $QT_VERSION for Windows: cached in $QT_PREFIX"; return
  fi
  log "Qt $QT_VERSION for Windows into $QT_PREFIX (about 1300 steps)"
  local src
  src="$(fetch_source qt6-base)"
  local qtbuild="$PREFIX_ROOT/qt-build"
  cmake -G Ninja -S "$src" -B "$qtbuild" \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$QT_PREFIX" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_pkg_config=OFF \
    -DFEATURE_opengl=OFF -DINPUT_opengl=no \
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_zstd=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
  build "$qtbuild"
  cmake --install "$qtbuild"
}

# ---------------------------------------------------------------------------
# libs: zlib, lz4, libzip and libxlsxwriter for mingw, static, from Debian's sources
cross_cmake() {
  local src="$1" bld="$2"; shift 2
  cmake -G Ninja -S "$src" -B "$bld" \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$DEPS_PREFIX" \
    -DCMAKE_PREFIX_PATH="$DEPS_PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@"
}

step_libs() {
  if [ -f "$DEPS_PREFIX/.complete" ]; then
    log "zlib, lz4, libzip, libxlsxwriter for Windows: cached in $DEPS_PREFIX"; return
  fi
  local work="$PREFIX_ROOT/deps-build" src
  mkdir -p "$DEPS_PREFIX/lib/pkgconfig" "$DEPS_PREFIX/include"

  log "zlib"
  src="$(fetch_source zlib)"
  cross_cmake "$src" "$work/zlib"
  build "$work/zlib" --target zlibstatic
  cp "$work/zlib/libzlibstatic.a" "$DEPS_PREFIX/lib/libz.a"
  cp "$src/zlib.h" "$work/zlib/zconf.h" "$DEPS_PREFIX/include/"
  local zver
  zver="$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$src/zlib.h")"
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: zlib\nDescription: zlib compression library\nVersion: %s\nLibs: -L${libdir} -lz\nCflags: -I${includedir}\n' \
    "$DEPS_PREFIX" "$zver" > "$DEPS_PREFIX/lib/pkgconfig/zlib.pc"
  local zlib_args=(-DZLIB_INCLUDE_DIR="$DEPS_PREFIX/include" -DZLIB_LIBRARY="$DEPS_PREFIX/lib/libz.a")

  log "lz4"
  src="$(fetch_source lz4)"
  cross_cmake "$src/build/cmake" "$work/lz4" -DBUILD_STATIC_LIBS=ON \
    -DLZ4_BUILD_CLI=OFF -DLZ4_BUILD_LEGACY_LZ4C=OFF
  build "$work/lz4"
  cmake --install "$work/lz4"

  log "libzip"
  src="$(fetch_source libzip)"
  cross_cmake "$src" "$work/libzip" "${zlib_args[@]}" \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  build "$work/libzip"
  cmake --install "$work/libzip"

  log "libxlsxwriter"
  src="$(fetch_source libxlsxwriter)"
  # Its Windows branch (UTF-8 file names opened as UTF-16) is kept from MinGW for no reason
  # that applies to mingw-w64; without it a file name outside the ANSI code page cannot be written.
  sed -i 's/^#undef _WIN32$/\/\* kept for mingw-w64 \*\//' "$src/src/packager.c" "$src/src/utility.c"
  python3 - "$src/CMakeLists.txt" <<'PY'
import sys
p = sys.argv[1]
s = open(p).read()
s = s.replace("    if(MSVC)\n        list(APPEND LXW_SOURCES third_party/minizip/iowin32.c)",
              "    if(WIN32)\n        list(APPEND LXW_SOURCES third_party/minizip/iowin32.c)")
open(p, "w").write(s)
PY
  cross_cmake "$src" "$work/libxlsxwriter" "${zlib_args[@]}" \
    -DUSE_SYSTEM_MINIZIP=OFF -DUSE_OPENSSL_MD5=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
  build "$work/libxlsxwriter"
  cmake --install "$work/libxlsxwriter"

  # Static libraries: pkg-config's plain (not --static) answer must name what they need, and
  # libzip's header must not expect a DLL.
  local pc
  for pc in "$DEPS_PREFIX"/lib/pkgconfig/*.pc; do
    python3 - "$pc" <<'PY'
import re, sys
p = sys.argv[1]
s = open(p).read()
private = re.search(r"^Libs\.private:(.*)$", s, re.M)
if private and private.group(1).strip():
    s = re.sub(r"^(Libs:.*)$", lambda m: m.group(1) + " " + private.group(1).strip(), s, count=1, flags=re.M)
if "libzip" in p and "-DZIP_STATIC" not in s:
    s = re.sub(r"^(Cflags:.*)$", r"\1 -DZIP_STATIC", s, count=1, flags=re.M)
open(p, "w").write(s)
PY
  done
  touch "$DEPS_PREFIX/.complete"
}

main() {
  local steps=("$@")
  [ ${#steps[@]} -gt 0 ] || steps=(tools qt libs kelvorn package test compare)
  for s in "${steps[@]}"; do
    "step_$s"
  done
}
main "$@"
