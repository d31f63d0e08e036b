#!/usr/bin/env bash
# The program against an X server that answers wrongly or slowly: a proxy
# before Xvfb damages what the server says (damage_proxy.cpp has the modes).
# Whatever the damage, the program neither dies by a signal nor hangs: it
# goes on, or it ends with one line on stderr and exit code 1; where the
# damage leaves the pixels alone, the colour it copies is the screen's.
#
#   damage.sh path/to/tintwell path/to/damage_proxy [MODE...]
set -euo pipefail
exe=$(realpath "${1:?usage: $0 path/to/tintwell path/to/damage_proxy [MODE...]}")
proxy=$(realpath "${2:?usage: $0 path/to/tintwell path/to/damage_proxy [MODE...]}")
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../lib/xsession.sh
. "$here/../lib/xsession.sh"
# shellcheck source=../lib/checks.sh
. "$here/../lib/checks.sh"
for tool in Xvfb xdotool xclip convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
out=${TINTWELL_E2E_DIR:-$(mktemp -d)}/damage
rm -rf "$out"
mkdir -p "$out"

start_xvfb 1024x768
server_socket=/tmp/.X11-unix/X${DISPLAY#:}
screen="#3A7FC4"
convert -size 1024x768 "xc:$screen" "$out/screen.png"
show_picture "$out/screen.png"

# A display number nobody uses, for the proxy.
proxied=
for n in $(seq 300 399); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then proxied=$n; break; fi
done
[ -n "$proxied" ] || die "no free display number for the proxy"
proxy_pid=
stop_proxy() {
  if [ -n "$proxy_pid" ]; then
    kill "$proxy_pid" 2>/dev/null || true
    wait "$proxy_pid" 2>/dev/null || true
  fi
  proxy_pid=
  rm -f "/tmp/.X11-unix/X$proxied"
}
trap 'stop_proxy; tw_end_session' EXIT

# mode | what is copied: "screen", the screen's colour; "ends": the program
# ends with exit code 1 and one line, at whatever point it finds the damage.
cases=(
  "none|screen"
  "slow|screen"
  "shm-image-extra|screen"
  "property-overlong|screen"
  "xkb-keycodes-swapped|screen"
  "core-keymap-255|screen"
  "error-unsent|ends"
  "no-property-notify|screen"
  "image-depth|screen"
  "length-out-of-step|ends"
  "cut|ends"
)
[ $# -gt 0 ] && cases=($(for m in "$@"; do printf '%s\n' "${cases[@]}" | grep "^$m|"; done))

for row in "${cases[@]}"; do
  IFS='|' read -r mode want <<<"$row"
  "$proxy" "$mode" "$proxied" "$server_socket" >"$out/$mode.proxy" 2>&1 &
  proxy_pid=$!
  for i in $(seq 1 50); do grep -q ready "$out/$mode.proxy" && break; sleep 0.1; done
  launch env "$out/$mode.code" DISPLAY=":$proxied" "$exe" 2>"$out/$mode.err"
  app=$TW_LAUNCHED_PID
  if [ "$want" = ends ]; then
    code=$(await_exit "$out/$mode.code" 30)
    stop_proxy
    check "$mode: the program ends with exit code 1" 1 "$code"
    check "$mode: and says why in one line" 1 "$(wc -l <"$out/$mode.err")"
    continue
  fi
  wait_for_window Tintwell "$app"
  sleep 1
  # The pipette to a point of the screen, then Copy of #RRGGBB.
  drag $(client 179 15) 500 100
  sleep 0.5
  xdotool mousemove --sync $(client 78 74) click 1
  sleep 0.5
  copied=$(clipboard 2>/dev/null || true)
  # Ctrl+X ends it; where the keys cannot be read, the close box.
  xdotool mousemove --sync $(client 95 100)
  xdotool key ctrl+x
  code=$(await_exit "$out/$mode.code" 5)
  if [ "$code" = none ]; then
    xdotool mousemove --sync 483 311 click 1
    code=$(await_exit "$out/$mode.code" 10)
  fi
  if [ "$code" = none ]; then
    pkill -P "$app" 2>/dev/null || true
    stop_proxy
    die "$mode: the program still runs after Ctrl+X and the close box"
  fi
  stop_proxy
  [ "$code" -lt 128 ] || die "$mode: the program died by signal $((code - 128)): $(cat "$out/$mode.err")"
  if [ "$code" = 1 ]; then
    check "$mode: exit 1 says why in one line" 1 "$(wc -l <"$out/$mode.err")"
  else
    check "$mode: exit code" 0 "$code"
  fi
  check "$mode: the copied colour" "$screen" "$copied"
done
echo "all $pass checks passed; output in $out"
