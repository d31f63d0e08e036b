#!/usr/bin/env bash
# The Windows executable needs nothing but the system: it imports kernel32,
# user32, gdi32 and comdlg32 only (HTML Help is loaded at run time), carries
# no C runtime, and starts at the program's own entry routine.
#   tests/e2e/wine/check_imports.sh build/win/tintwell.exe
set -euo pipefail
exe=${1:?usage: check_imports.sh path/to/tintwell.exe}
objdump=$(command -v i686-w64-mingw32-objdump || true)
[ -n "$objdump" ] || { echo "SKIP: no i686-w64-mingw32-objdump"; exit 77; }
[ -f "$exe" ] || { echo "FAIL: no $exe"; exit 1; }

dump=$("$objdump" -p "$exe")
dlls=$(grep -E '^\s*DLL Name:' <<<"$dump" | awk '{print tolower($3)}' | sort | xargs)
if [ "$dlls" != "comdlg32.dll gdi32.dll kernel32.dll user32.dll" ]; then
  echo "FAIL: imports $dlls"
  exit 1
fi
# A C runtime would bring msvcrt's start-up and its own imports; the entry
# point must be the program's.
if grep -qiE 'msvcrt|ucrt|api-ms-win-crt|libgcc|__getmainargs' <<<"$dump"; then
  echo "FAIL: the C runtime is linked in"
  exit 1
fi
for name in HtmlHelpA hhctrl; do
  if grep -q "$name" <<<"$dump"; then
    echo "FAIL: $name is linked at load time"
    exit 1
  fi
done
echo "ok: imports $dlls; $(stat -c %s "$exe") bytes"
