#!/usr/bin/env bash
# Capture sources made, destroyed and made again in one process, on a
# headless sway session: each reads a native window's colour and the bare
# desktop's.
#   source_lifetimes.sh build/tests/e2e/wayland/tw_source_lifetimes build/tests/e2e/wayland
name=wayland_source_lifetimes
. "$(dirname "$0")/common.sh"

start_sway_session
show_native_window tw-native FF0000 100 100 200 150
"$exe" 200 175 FF0000 500 600 "$TW_DESKTOP_COLOR" || die "the sources did not read the screen (exit $?)"
echo "all checks passed"
