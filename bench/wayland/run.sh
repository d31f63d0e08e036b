#!/usr/bin/env bash
# Runs bench_wayland on a headless sway session of its own: an animated
# native window at (0,0) 100x100 (a new colour every frame), the still
# desktop elsewhere.
#   bench/wayland/run.sh build [benchmark options]
set -euo pipefail
build=$(realpath "${1:?usage: bench/wayland/run.sh BUILD_DIR}")
shift
export TW_WAYLAND_TOOLS=$build/tests/e2e/wayland
# shellcheck source=../../tests/e2e/wayland/session.sh
. "$(dirname "$0")/../../tests/e2e/wayland/session.sh"
start_sway_session
show_native_window tw-animated 202020 0 0 100 100 animate
sleep 0.5
"$build/bench/wayland/bench_wayland" "$@"
