#!/usr/bin/env bash
# Compiles every product source for Windows with mingw-w64, syntax only, against Qt's headers,
# so a POSIX-only call outside Quillane/platformfile.cpp fails here before it reaches a Windows
# build. Exits 77 (CTest: skipped) when the cross compiler is not installed.
#
#   scripts/windows-syntax-check.sh [source...]     (no source = all product sources)
#
# Environment: MINGW_CXX (default x86_64-w64-mingw32-g++-posix), QT_HEADERS (default: the host
# Qt's header folder; Qt's headers pick the platform from the compiler, not from the build),
# JOBS (parallel compiles, default: the number of processors, at most 4).
set -euo pipefail

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CXX="${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}"
JOBS="${JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}"

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "SKIPPED: $CXX not found; install g++-mingw-w64-x86-64-posix to check the sources for Windows"
  exit 77
fi

QT_HEADERS="${QT_HEADERS:-$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)}"
if [ ! -f "$QT_HEADERS/QtCore/qglobal.h" ]; then
  echo "FAILED: no Qt headers in '$QT_HEADERS'"
  exit 1
fi

cd "$REPO"
# Product code only: tests, benchmarks, fuzz harnesses and build folders run on Linux.
product_sources() {
  find . \( -path './build*' -o -path ./tests -o -path ./bench -o -path ./fuzz -o -path './.git' \) -prune \
    -o -name '*.cpp' -print | sed 's|^\./||' | sort
}

# The libraries' own headers, without the rest of /usr/include (glibc's would shadow mingw's).
shim="$(mktemp -d)"
trap 'rm -rf "$shim"' EXIT
for header in zip.h zipconf.h lz4.h xlsxwriter.h xlsxwriter; do
  for dir in /usr/include /usr/include/x86_64-linux-gnu; do
    if [ -e "$dir/$header" ]; then ln -s "$dir/$header" "$shim/$header"; break; fi
  done
done

flags=(-std=c++20 -fsyntax-only -w -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB -DQT_NETWORK_LIB
       -I"$QT_HEADERS")
for module in QtCore QtGui QtWidgets QtNetwork QtConcurrent QtXml QtTest; do
  [ -d "$QT_HEADERS/$module" ] && flags+=(-I"$QT_HEADERS/$module")
done
# Every product folder is a public include folder of its library.
while IFS= read -r dir; do flags+=(-I"$REPO/$dir"); done < <(
  find . \( -path './build*' -o -path ./tests -o -path ./bench -o -path ./fuzz -o -path './.git' \) -prune \
    -o -name '*.h' -printf '%h\n' | sed 's|^\./||' | sort -u)
flags+=(-I"$shim")
# The configure-time version header, with stand-in values.
sed 's/@PROJECT_VERSION@/0.0.0/; s/@KELVORN_GIT_COMMIT@//' version/kelvornversion.h.in > "$shim/kelvornversion.h"

# The Qt and standard headers nearly every file includes, parsed once (the build's own precompiled
# header list): a third of the time per source.
for header in algorithm array cstdint functional limits map memory optional stdexcept string utility vector \
              QByteArray QCoreApplication QDateTime QDir QDirIterator QFile QFileInfo QHash QJsonArray \
              QJsonDocument QJsonObject QJsonValue QList QMap QObject QPair QRegularExpression QSet QString \
              QStringList QTemporaryDir QVector QApplication QCheckBox QComboBox QFileDialog QFrame QHBoxLayout \
              QIcon QLabel QLineEdit QMessageBox QPlainTextEdit QPushButton QScrollArea QSpinBox QTextEdit \
              QVBoxLayout QWidget; do
  echo "#include <$header>"
done > "$shim/windowspch.h"
pch_flags=()
for flag in "${flags[@]}"; do [ "$flag" = -fsyntax-only ] || pch_flags+=("$flag"); done
if "$CXX" "${pch_flags[@]}" -x c++-header "$shim/windowspch.h" -o "$shim/windowspch.h.gch"; then
  flags+=(-include "$shim/windowspch.h")
else
  echo "note: the precompiled header did not build; checking without it"
fi

if [ $# -gt 0 ]; then sources=("$@"); else mapfile -t sources < <(product_sources); fi

failed="$shim/failed"
: > "$failed"
export CXX failed
printf '%s\n' "${sources[@]}" | xargs -P "$JOBS" -I{} sh -c '
  if ! out="$("$CXX" "$@" "{}" 2>&1)"; then
    { echo "--- {}"; echo "$out" | grep -m 5 "error"; } >> "$failed"
  fi' sh "${flags[@]}"

if [ -s "$failed" ]; then
  echo "FAILED: these sources do not compile for Windows (a POSIX-only call belongs in Quillane/platformfile.cpp):"
  cat "$failed"
  exit 1
fi
echo "OK: ${#sources[@]} sources compile for Windows"
