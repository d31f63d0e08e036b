#!/usr/bin/env bash
# Runs bench_routes inside a headless sway session with the desktop portal
# and PipeWire (the end-to-end tests' session), as the session's user.
#   bench/portal/run.sh BUILD_DIR [benchmark options...]
set -euo pipefail
build=$(realpath "${1:?usage: bench/portal/run.sh BUILD_DIR [options]}")
shift
here=$(cd "$(dirname "$0")/../.." && pwd)
export TW_WAYLAND_TOOLS=$build/tests/e2e/wayland
export TW_PORTAL_SHIM=$build/tests/e2e/portal/tw_xdpw_shm_shim.so
die() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=../../tests/e2e/wayland/session.sh
. "$here/tests/e2e/wayland/session.sh"
# shellcheck source=../../tests/e2e/portal/portal_session.sh
. "$here/tests/e2e/portal/portal_session.sh"
start_sway_session 1024x768
start_portal_stack
bench=$(stage "$build/bench/portal/bench_routes")
out=$TW_SESSION_DIR/bench.txt
spawn "$out" ${TW_BENCH_WRAP:-} "$bench" "$@"
TW_APP_PID=$spawned
wait "$TW_APP_PID" || true
TW_APP_PID=
cat "$out"
