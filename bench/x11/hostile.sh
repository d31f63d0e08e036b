#!/usr/bin/env bash
# The real program against hostile X clients on a private Xvfb, with the
# figures the tests only bound: how long it takes to answer again, its peak
# memory, its CPU and the restacks a self-raising window gets out of it.
# Each figure comes with its peer, measured in the same run: the same step
# with a well-behaved client (an ordinary paste, an idle desktop).
#
#   bench/x11/hostile.sh path/to/tintwell path/to/tw_hostile_x [SECONDS]
#
# SECONDS (default 10) is how long the storm and the self-raiser run.
set -euo pipefail
exe=$(realpath "${1:?usage: $0 path/to/tintwell path/to/tw_hostile_x [SECONDS]}")
hostile=$(realpath "${2:?usage: $0 path/to/tintwell path/to/tw_hostile_x [SECONDS]}")
seconds=${3:-10}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../tests/e2e/lib/xsession.sh
. "$here/../../tests/e2e/lib/xsession.sh"
for tool in Xvfb xdotool xclip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
start_xvfb 1024x768

now_ms() { date +%s%3N; }
hwm_kb() { awk '/^VmHWM/ {print $2}' "/proc/$1/status" 2>/dev/null || true; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

app=0
start_app() {
  "$exe" >/dev/null 2>&1 &
  app=$!
  wait_for_window Tintwell
  xdotool mousemove --sync 340 420 >/dev/null
}
# finish: Alt+F4 to the panel (the pointer is over it: keys go there
# without a window manager); prints the milliseconds until the program is
# gone and its peak memory in KB, read until then.
finish() {
  local t0 hwm h
  hwm=$(hwm_kb "$app")
  t0=$(now_ms)
  xdotool key alt+F4
  while :; do
    h=$(hwm_kb "$app")
    [ -n "$h" ] || break
    hwm=$h
    sleep 0.02
  done
  wait "$app" 2>/dev/null || true
  echo "$(( $(now_ms) - t0 )) $hwm"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }'; }

# paste NAME COMMAND...: a click into the hex field, Ctrl+V while COMMAND
# owns the clipboard, then the close.
paste() {
  local name=$1 owner t0 t1 got
  shift
  start_app
  "$@" >/dev/null 2>&1 &
  owner=$!
  sleep 0.3
  t0=$(now_ms)
  xdotool mousemove --sync 335 415 click 1 key ctrl+v
  got=$(finish)
  t1=$(now_ms)
  kill "$owner" 2>/dev/null || true
  wait "$owner" 2>/dev/null || true
  echo "$name $((t1 - t0)) ${got#* }"
}

printf '%-28s %10s %12s\n' "paste from" "answer ms" "peak KB"
# Ctrl+V to the program gone after the close that follows it.
read -r _ peer_ms peer_kb < <(paste peer sh -c 'printf "#ABCDEF" | xclip -selection clipboard -i -quiet')
printf '%-28s %10s %12s\n' "xclip, 7 bytes (peer)" "$peer_ms" "$peer_kb"
for c in "incr-slow:1 byte each 300 ms" "incr-huge:512 MB, claims 4" "incr-huge 536870912:512 MB, said"; do
  read -r _ ms kb < <(paste x "$hostile" ${c%%:*})
  printf '%-28s %10s %12s   x%s time, x%s memory of the peer\n' "${c#*:}" "$ms" "$kb" "$(ratio "$ms" "$peer_ms")" \
    "$(ratio "$kb" "$peer_kb")"
done

echo
# The storm: windows mapped and unmapped over the panel, then the close.
start_app
read -r idle_ms _ < <(finish)
start_app
maps=$("$hostile" storm 290 330 120 120 "$seconds" | awk '/^maps/ {print $2}')
read -r storm_ms _ < <(finish)
echo "storm of $maps maps and unmaps in ${seconds}s: answered ${storm_ms} ms after it, idle peer ${idle_ms} ms (x$(ratio "$storm_ms" "$idle_ms"))"

# The self-raiser: the raises it makes, and our CPU meanwhile against our
# CPU on an idle desktop for as long.
hz=$(getconf CLK_TCK)
percent() { awk -v t="$1" -v s="$seconds" -v hz="$hz" 'BEGIN { printf "%.1f", 100 * t / hz / s }'; }
start_app
c0=$(cpu_ticks "$app")
sleep "$seconds"
idle=$(percent $(( $(cpu_ticks "$app") - c0 )))
c0=$(cpu_ticks "$app")
raises=$("$hostile" raiser 250 300 200 200 "$seconds" | awk '/^raises/ {print $2}')
busy=$(percent $(( $(cpu_ticks "$app") - c0 )))
finish >/dev/null
echo "self-raiser for ${seconds}s: $raises raises; our CPU ${busy}%, idle peer ${idle}%"
