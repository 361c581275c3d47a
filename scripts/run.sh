#!/usr/bin/env bash
# Set up, build, and start the hub from the staged build folder.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
"$here/scripts/setup.sh" "$build"
cd "$build/bin"
exec ./Kelvorn "$@"
