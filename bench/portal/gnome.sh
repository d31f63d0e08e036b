#!/usr/bin/env bash
# The portal routes on a headless GNOME session (tests/e2e/gnome's), as the
# session's user:
#   1. the compositor's CPU over 30 s, on a screen where a small window
#      changes every frame: with no Tintwell, then with Tintwell idle past
#      its idle spell (and, given a second program, with that one idle: a
#      build to compare with), each as a share of one core;
#   2. bench_routes (TW_BENCH_DESKTOP=gnome), after a first start of the
#      program has answered the desktop's "Screen Share" chooser, so that
#      the routes restore the share without asking.
#   bench/portal/gnome.sh BUILD_DIR [OTHER_TINTWELL] [benchmark options...]
# The harness's clients come from TW_WAYLAND_TOOLS (default: the build's
# tests/e2e/wayland).
set -euo pipefail
build=$(realpath "${1:?usage: bench/portal/gnome.sh BUILD_DIR [OTHER_TINTWELL] [options]}")
shift
other=
if [ $# -gt 0 ] && [ -x "$1" ]; then other=$(realpath "$1"); shift; fi
here=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
die() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=../../tests/e2e/gnome/session.sh
. "$here/tests/e2e/gnome/session.sh"
start_gnome_session
tools=${TW_WAYLAND_TOOLS:-$build/tests/e2e/wayland}
# GNOME asks once whether programs may take screenshots: answered yes.
in_session gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
  --object-path /org/freedesktop/impl/portal/PermissionStore \
  --method org.freedesktop.impl.portal.PermissionStore.SetPermission \
  screenshot true screenshot '' "['yes']" >/dev/null

# shell_cpu SECONDS: the shell's CPU time over that long, in % of a core.
shell_cpu() {
  local hz t0 t1
  hz=$(getconf CLK_TCK)
  t0=$(awk '{print $14 + $15}' "/proc/$TW_SHELL_PID/stat")
  sleep "$1"
  t1=$(awk '{print $14 + $15}' "/proc/$TW_SHELL_PID/stat")
  echo "$(( (t1 - t0) * 1000 / hz / $1 ))" | sed 's/\(.\)$/.\1/'
}
# idle_with PROGRAM: the program started, left alone past its idle spell,
# then the shell's CPU; the program's PipeWire streams are counted too.
idle_with() {
  spawn "$out/idle.log" "$(stage "$1")"
  local pid=$spawned streams
  sleep 8
  streams=$(in_session pw-dump 2>/dev/null | grep -c "\"application.process.id\": \"\?$pid\"\?" || true)
  echo "  streams of its own: $streams"
  echo "  shell CPU over 30 s: $(shell_cpu 30)% of a core"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

# The first start answers the chooser: its monitor row, then Share.
spawn "$out/first.log" "$(stage "$build/tintwell")"
first=$spawned
for _ in $(seq 1 100); do d=$(drive box FAFAFA) && [ "$d" != none ] && break; sleep 0.1; done
[ "$d" != none ] || die "no chooser"
read -r dl dt dr db <<<"$d"
sleep 1
drive click $(((dl + dr) / 2)) $((dt + 126)) >/dev/null
sleep 0.3
drive click $((dr - 45)) $((dt - 25)) >/dev/null
sleep 1
kill "$first"
wait "$first" 2>/dev/null || true
[ -s "$home/.config/tintwell/screencast-restore-token" ] || die "no restore token after Share"

spawn "$out/busy.log" "$(stage "$tools/tw_wl_color_window")" busy FF0000 64 64 animate
busy=$spawned
sleep 1
echo "no Tintwell:"
echo "  shell CPU over 30 s: $(shell_cpu 30)% of a core"
echo "this Tintwell, idle:"
idle_with "$build/tintwell"
if [ -n "$other" ]; then
  # The other build may keep no token of ours: its first start answers again.
  echo "the other Tintwell, idle:"
  idle_with "$other"
fi

kill "$busy"
wait "$busy" 2>/dev/null || true

bench=$(stage "$build/bench/portal/bench_routes")
spawn "$out/bench.txt" env TW_BENCH_DESKTOP=gnome "$bench" "$@"
TW_APP_PID=$spawned
wait "$TW_APP_PID" || true
TW_APP_PID=
cat "$out/bench.txt"
rm -rf "$out"
