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
  command -v patch >/dev/null || need+=(patch)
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
# qt: qtbase for mingw, with the host's Qt tools (moc, rcc, uic) from Debian. Off: what Kelvorn
# does not use (OpenGL, D-Bus, SQL, printing) and tablet events, whose Windows support needs the
# Wintab header that Debian's source package leaves out.
# Our fixes to Qt's sources, applied once to the unpacked source; a cached Qt built before a
# fix is rebuilt (incrementally, when its build folder is still there).
QT_PATCHES=(qt6-base-regexp-jit-stack)

qt_patches_applied() {
  local name
  for name in "${QT_PATCHES[@]}"; do
    [ -f "$QT_PREFIX/.patched-$name" ] || return 1
  done
}

apply_qt_patches() {
  local src="$1" name
  for name in "${QT_PATCHES[@]}"; do
    [ -f "$src/.patched-$name" ] && continue
    patch -d "$src" -p1 --forward < "$REPO/scripts/windows-patches/$name.patch"
    touch "$src/.patched-$name"
  done
}

step_qt() {
  if [ -f "$QT_PREFIX/lib/cmake/Qt6/Qt6Config.cmake" ] && qt_patches_applied; then
    log "Qt $QT_VERSION for Windows: cached in $QT_PREFIX"; return
  fi
  local src qtbuild="$PREFIX_ROOT/qt-build"
  src="$(fetch_source qt6-base)"
  apply_qt_patches "$src"
  if [ -f "$QT_PREFIX/lib/cmake/Qt6/Qt6Config.cmake" ] && [ -f "$qtbuild/build.ninja" ]; then
    log "Qt $QT_VERSION for Windows: rebuilding what the new fixes touch"
  else
    log "Qt $QT_VERSION for Windows into $QT_PREFIX (about 1300 steps)"
    configure_qt "$src" "$qtbuild"
  fi
  build "$qtbuild"
  cmake --install "$qtbuild"
  local name
  for name in "${QT_PATCHES[@]}"; do touch "$QT_PREFIX/.patched-$name"; done
}

configure_qt() {
  local src="$1" qtbuild="$2"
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
    -DFEATURE_tabletevent=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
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

# ---------------------------------------------------------------------------
# kelvorn: the programs and the test suite, built with the same toolchain
step_kelvorn() {
  log "Kelvorn for Windows in $BUILD"
  local wine
  wine="$(command -v wine || command -v wine64 || true)"
  PKG_CONFIG_LIBDIR="$DEPS_PREFIX/lib/pkgconfig" PKG_CONFIG_PATH="" \
  cmake -G Ninja -S "$REPO" -B "$BUILD" \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$QT_PREFIX;$DEPS_PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$QT_PREFIX;$DEPS_PREFIX" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DKELVORN_PACKAGED=ON -DKELVORN_BUILD_BENCH=OFF \
    ${wine:+-DCMAKE_CROSSCOMPILING_EMULATOR="$wine"} \
    $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  build "$BUILD"
}

# ---------------------------------------------------------------------------
# package: the folder a user unzips, laid out as Qt's deployment tool lays it out
MINGW_RUNTIME_DIRS=()
mingw_runtime_dirs() {
  [ ${#MINGW_RUNTIME_DIRS[@]} -gt 0 ] && return
  local gcclib
  gcclib="$(dirname "$($TRIPLE-g++-posix -print-libgcc-file-name)")"
  MINGW_RUNTIME_DIRS=("$QT_PREFIX/bin" "$gcclib" "/usr/$TRIPLE/lib")
}

# Copies into $2 every DLL that $1 loads and that is not part of Windows itself, recursively.
copy_dll_closure() {
  local file="$1" dest="$2" dll dir
  mingw_runtime_dirs
  for dll in $($TRIPLE-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
    [ -e "$dest/$dll" ] && continue
    for dir in "${MINGW_RUNTIME_DIRS[@]}"; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$dest/$dll"
        copy_dll_closure "$dest/$dll" "$dest"
        break
      fi
    done
  done
}

step_package() {
  local stage="$BUILD/package/$PACKAGE_NAME" bin="$BUILD/bin"
  log "Package $ZIP"
  rm -rf "$stage" "$ZIP"
  mkdir -p "$stage"
  cp "$bin/Kelvorn.exe" "$bin/kelvorn-cli.exe" "$stage/"
  local plugins="$QT_PREFIX/plugins" kind
  for kind in platforms styles imageformats tls networkinformation; do
    [ -d "$plugins/$kind" ] || continue
    mkdir -p "$stage/$kind"
    # Release plugins only; the offscreen and minimal platforms are for tests, not users.
    find "$plugins/$kind" -maxdepth 1 -name '*.dll' ! -name 'qoffscreen.dll' ! -name 'qminimal.dll' \
      ! -name 'qdirect2d.dll' -exec cp {} "$stage/$kind/" \;
  done
  [ -f "$stage/platforms/qwindows.dll" ] || { echo "error: no platforms/qwindows.dll in $plugins" >&2; exit 1; }
  local file
  for file in "$stage"/*.exe "$stage"/*/*.dll; do
    copy_dll_closure "$file" "$stage"
  done
  $TRIPLE-strip --strip-unneeded "$stage"/*.exe
  cp -r "$bin/Resources" "$stage/Resources"
  mkdir -p "$stage/Quillane" "$stage/ToolUpdate" "$stage/logs"
  cp -r "$bin/Quillane/Resources" "$stage/Quillane/Resources"
  cp "$bin/ToolUpdate/list.json" "$stage/ToolUpdate/list.json"
  (cd "$BUILD/package" && zip -q -r -X "$ZIP" "$PACKAGE_NAME")
  echo "$ZIP: $(du -h "$ZIP" | cut -f1)"
  (cd "$stage" && find . -maxdepth 2 \( -name '*.exe' -o -name '*.dll' \) | sort)
}

# ---------------------------------------------------------------------------
# test: the whole CTest suite of the Windows build, each test program run by Wine
# Wine passes no QT_ variables from Linux to Windows programs, so the test prefix keeps them in
# its registry: the offscreen platform, and Qt Test's output on standard output.
wine_env() {
  local kind="${1:-tests}"
  export WINEPREFIX="${KELVORN_WINEPREFIX:-$CACHE_ROOT/wine-$kind}" WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe=d}"
  mingw_runtime_dirs
  local dir path=""
  for dir in "${MINGW_RUNTIME_DIRS[@]}"; do path+="${path:+;}Z:${dir//\//\\}"; done
  export WINEPATH="$path"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
    if [ "$kind" = tests ]; then
      wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null
      wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null
      wineserver -w || true
    fi
  fi
}

# Tests left out of the Wine run (a CTest regular expression; none today).
WINE_EXCLUDED_TESTS="${WINE_EXCLUDED_TESTS:-}"

step_test() {
  log "Test suite under Wine"
  wine_env
  # Wine's server and its system processes, started by the first test, would hold that test's
  # output pipe open, so that CTest waits for it until the last test ends: start them first.
  wineserver -p 10 </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  local status=0 exclude=()
  [ -n "$WINE_EXCLUDED_TESTS" ] && exclude=(-E "$WINE_EXCLUDED_TESTS")
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD" --output-on-failure -j"${TEST_JOBS:-2}" --timeout 600 \
    "${exclude[@]}" ${CTEST_ARGS:-} || status=$?
  wineserver -k 2>/dev/null || true
  return "$status"
}

# ---------------------------------------------------------------------------
# compare: kelvorn-cli on Windows prints and writes the same bytes as on Linux for a
# monster file, a kernel file and a field archive (synthetic, from the test fixtures)
step_compare() {
  log "kelvorn-cli: Windows against Linux"
  local linux="${KELVORN_LINUX_BUILD:-$REPO/build}"
  if [ ! -x "$linux/bin/kelvorn-cli" ] || [ ! -x "$linux/bin/kelvorn-fuzz-seeds" ]; then
    [ -f "$linux/build.ninja" ] || cmake -G Ninja -S "$REPO" -B "$linux"
    build "$linux" --target kelvorn-cli kelvorn-fuzz-seeds kelvorn_stage
  fi
  wine_env
  local work
  work="$(mktemp -d)"
  (cd "$linux/bin" && ./kelvorn-fuzz-seeds "$work/seeds")
  mkdir -p "$work/input"
  cp "$work/seeds/monster_file/ai" "$work/input/c0m001.dat"
  cp "$work/seeds/kernel/standard" "$work/input/kernel.bin"
  python3 - "$work/seeds/fs_archive/field" "$work/input/field" <<'PY'
import sys
parts = open(sys.argv[1], "rb").read().split(b"\n--kelvorn-part--\n", 2)
for suffix, data in zip(("fi", "fl", "fs"), parts):
    open(sys.argv[2] + "." + suffix, "wb").write(data)
PY
  local commands=(
    "dat dump c0m001.dat"
    "dat roundtrip c0m001.dat out/c0m001.dat"
    "ai export-md c0m001.dat out/c0m001.md"
    "seq export-xml c0m001.dat out/c0m001.xml"
    "translate dump kernel.bin"
    "translate export-csv kernel.bin out/kernel.csv"
    "fs list field.fs -r"
    "fs export-texts field.fs out/field.csv"
    "fs unpack field.fs out/field"
  )
  local side cli i=0 cmd
  for side in linux windows; do
    rm -rf "$work/$side" && cp -r "$work/input" "$work/$side" && mkdir -p "$work/$side/out"
  done
  for cmd in "${commands[@]}"; do
    i=$((i + 1))
    # shellcheck disable=SC2086
    (cd "$work/linux" && "$linux/bin/kelvorn-cli" --quillane_path "$linux/bin/Quillane" \
       --resource_path "$linux/bin/Resources" $cmd > "out/stdout.$i" 2> "out/stderr.$i") || true
    # shellcheck disable=SC2086
    (cd "$work/windows" && wine "$BUILD/package/$PACKAGE_NAME/kelvorn-cli.exe" \
       --quillane_path "$BUILD/package/$PACKAGE_NAME/Quillane" \
       --resource_path "$BUILD/package/$PACKAGE_NAME/Resources" $cmd > "out/stdout.$i" 2> "out/stderr.$i") || true
  done
  local failed=0
  if ! diff -r "$work/linux/out" "$work/windows/out" > "$work/diff.txt"; then failed=1; fi
  i=0
  for cmd in "${commands[@]}"; do
    i=$((i + 1))
    if [ ! -s "$work/linux/out/stdout.$i" ] && [ ! -s "$work/linux/out/stderr.$i" ] && [[ "$cmd" != *out/* ]]; then
      echo "  no output from Linux for '$cmd'"; failed=1
    fi
  done
  if [ "$failed" = 0 ]; then
    echo "OK: ${#commands[@]} commands, output and written files byte-identical"
    rm -rf "$work"
  else
    echo "FAILED: kelvorn-cli differs between Windows and Linux (see $work/diff.txt):"
    head -40 "$work/diff.txt"
    return 1
  fi
}

main() {
  local steps=("$@")
  [ ${#steps[@]} -gt 0 ] || steps=(tools qt libs kelvorn package test compare)
  for s in "${steps[@]}"; do
    "step_$s"
  done
}
main "$@"
