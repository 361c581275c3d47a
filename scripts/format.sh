#!/usr/bin/env bash
# Formats the C++ sources (every folder but the build folders) with the project's .clang-format.
# Usage: scripts/format.sh [--check] [FILE...]
#   --check   change nothing; list the files that are not formatted and fail if there is any.
# CI checks with the same clang-format version as this script uses (Debian 12's clang-format-14).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
clang_format="${CLANG_FORMAT:-clang-format-14}"
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
case "${1:-}" in
  -*) echo "usage: scripts/format.sh [--check] [FILE...]" >&2; exit 2 ;;
esac
command -v "$clang_format" >/dev/null || "$here/scripts/install-packages.sh" clang-format-14

cd "$here"
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h' ':!:tests/fuzz-corpus/**')
  else
    mapfile -t files < <(find . -path './build*' -prune -o -path ./tests/fuzz-corpus -prune -o \
                                -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
  fi
fi
[ ${#files[@]} -eq 0 ] && exit 0

if [ $check -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$clang_format" -i --style=file
  exit 0
fi
unformatted=()
for file in "${files[@]}"; do
  "$clang_format" --style=file --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "Not formatted (run scripts/format.sh):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
