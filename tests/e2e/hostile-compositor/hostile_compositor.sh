#!/usr/bin/env bash
# The capture route against a hostile compositor: the program reads the
# screen of a headless sway session through tw_hostile_proxy, which passes
# the compositor's messages on and, mode by mode, removes outputs during
# captures (and brings them back), sends output layouts and capture buffers
# of huge, zero and odd sizes, strides and formats, and cuts the capture
# buffer's file short before the frame is ready. In every mode the program
# must go on (picks, magnifier reads) and end at Ctrl+X with exit code 0,
# with nothing from the sanitizers; through the faithful proxy and through
# the one refused its truncation, picks give the real colours.
#   hostile_compositor.sh build/tintwell build/tests/e2e/wayland
# Needs TW_HOSTILE_PROXY (the proxy's binary); TW_HOSTILE_MODES, when set,
# runs only those modes.
name=hostile_compositor
. "$(dirname "$0")/../wayland/common.sh"
proxy=${TW_HOSTILE_PROXY:-}
[ -x "$proxy" ] || skip "no TW_HOSTILE_PROXY"

start_scene
real=$WAYLAND_DISPLAY
proxy_pid=
stop_proxy() {
  [ -z "$proxy_pid" ] || { kill "$proxy_pid" 2>/dev/null; wait "$proxy_pid" 2>/dev/null || true; }
  proxy_pid=
}

picks="native 200 175 #$NATIVE_COLOR|x11 700 175 #$X_COLOR|desktop 500 600 #$TW_DESKTOP_COLOR"
for mode in ${TW_HOSTILE_MODES:-pass output-churn odd-layout odd-buffers truncate-pool}; do
  log=$out/proxy-$mode.log
  WAYLAND_DISPLAY=$real "$proxy" "$mode" wayland-hostile >"$log" 2>&1 &
  proxy_pid=$!
  for _ in $(seq 1 50); do grep -q listening "$log" && break; sleep 0.1; done
  grep -q listening "$log" || die "$mode: the proxy did not start: $(cat "$log")"
  start_wayland_panel TINTWELL_SCREEN=capture WAYLAND_DISPLAY=wayland-hostile
  cp "$out/stderr.txt" "$out/stderr-$mode.txt"
  IFS='|' read -ra rows <<<"$picks"
  for round in 1 2; do
    for row in "${rows[@]}"; do
      read -r what x y want <<<"$row"
      pick "$x" "$y"
      got=$(copied_hex)
      case $mode in
        pass | truncate-pool) check "$mode: pick on the $what (round $round)" "$want" "$got" ;;
        *) kill -0 "$TW_APP_PID" 2>/dev/null || die "$mode: the program died at the pick on the $what" ;;
      esac
    done
  done
  quit
  cp "$out/stderr.txt" "$out/stderr-$mode.txt"
  if grep -E "AddressSanitizer|LeakSanitizer|runtime error:|SIGBUS" "$out/stderr-$mode.txt"; then
    die "$mode: the sanitizers found a fault (stderr-$mode.txt)"
  fi
  stop_proxy
  case $mode in
    output-churn) want="removed output" ;;
    odd-layout) want="rewritten" ;;
    odd-buffers) want="buffer rewritten" ;;
    truncate-pool) want="pool truncation refused" ;;
    *) want="" ;;
  esac
  if [ -n "$want" ]; then
    grep -q "$want" "$log" || die "$mode: the proxy never acted: $(cat "$log")"
    pass=$((pass + 1)); echo "ok   $mode: $(grep -c "$want" "$log") hostile acts, the program went on"
  fi
  if grep -q "pool truncated" "$log"; then die "$mode: the capture buffer's file could be cut short"; fi
done
echo "all $pass checks passed; logs in $out"
