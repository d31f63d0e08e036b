#!/usr/bin/env bash
# The Windows build under Wine: the shared end-to-end scenario.
#   tests/e2e/wine/run.sh build/win/tintwell.exe
set -euo pipefail
exe=${1:?usage: tests/e2e/wine/run.sh path/to/tintwell.exe}
case "$exe" in *.exe) ;; *) echo "not a Windows executable: $exe" >&2; exit 2 ;; esac
exec "$(dirname "$0")/../scenario.sh" "$exe"
