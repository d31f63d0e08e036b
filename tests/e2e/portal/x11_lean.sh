#!/usr/bin/env bash
# On an X server the program reads the root and loads none of the Wayland
# routes' libraries (libdbus-1, libpipewire, libwayland-client), even when
# WAYLAND_DISPLAY is set as well (an X11 session started from a Wayland one);
# nor libpng, which is loaded only when a PNG is made or read, nor libXext,
# loaded at the first use of shared memory with the server. Nor, once the
# pipette has been dragged and its cursors shown, the cursor-theme library
# and the extensions it brings: our cursors are exact bitmaps.
#   tests/e2e/portal/x11_lean.sh build/tintwell
set -euo pipefail
exe=$(realpath "${1:?usage: tests/e2e/portal/x11_lean.sh path/to/tintwell}")
here=$(cd "$(dirname "$0")/../../.." && pwd)
# shellcheck source=../lib/xsession.sh
. "$here/tests/e2e/lib/xsession.sh"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

start_xvfb 1024x768
for wayland in "" wayland-9; do
  env WAYLAND_DISPLAY="$wayland" "$exe" >/dev/null 2>&1 &
  TW_APP_PID=$!
  wait_for_window Tintwell
  libs=$(grep -oE 'lib(dbus-1|pipewire-0\.3|wayland-client|png16|Xext)\.so[^ ]*' "/proc/$TW_APP_PID/maps" | sort -u | xargs || true)
  [ -z "$libs" ] || die "WAYLAND_DISPLAY='$wayland': an X11 start maps $libs"
  echo "ok   WAYLAND_DISPLAY='$wayland': no Wayland route library, libpng nor libXext mapped"
  # The pipette button is at client (170,6), 18 pixels square.
  read -r px py < <(client 179 15)
  drag "$px" "$py" 500 300
  libs=$(grep -oE 'lib(Xcursor|Xrender|Xfixes)\.so[^ ]*' "/proc/$TW_APP_PID/maps" | sort -u | xargs || true)
  kill "$TW_APP_PID"
  wait "$TW_APP_PID" 2>/dev/null || true
  TW_APP_PID=
  [ -z "$libs" ] || die "WAYLAND_DISPLAY='$wayland': the pipette's drag maps $libs"
  echo "ok   WAYLAND_DISPLAY='$wayland': the pipette's cursors shown without the cursor-theme library"
done
