#!/usr/bin/env bash
# The portal routes of the real program against hostile peers on its session
# bus (tw_hostile_bus): a portal that answers with the user's own files and
# with values of the wrong shape or beyond limits, and four other clients
# that find the program's connections and forge Responses on the request
# paths a portal would use, forge the end of its session, and flood it with
# signals. The program runs on a private X server with its screen forced
# onto each portal route; it must go on (picks), end at Ctrl+X with exit
# code 0 and leave every file of the user's as it was, with nothing from
# the sanitizers and no abort in libdbus.
#   hostile_bus.sh build/tintwell build/tests/e2e/hostile-bus/tw_hostile_bus
set -euo pipefail
exe=$(realpath "${1:?usage: hostile_bus.sh path/to/tintwell path/to/tw_hostile_bus}")
peer=$(realpath "${2:?usage: hostile_bus.sh path/to/tintwell path/to/tw_hostile_bus}")
here=$(cd "$(dirname "$0")/../../.." && pwd)
out=${TINTWELL_E2E_DIR:-$(mktemp -d)}/hostile_bus
rm -rf "$out"
mkdir -p "$out"
for tool in Xvfb xdotool xclip dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# shellcheck source=../lib/xsession.sh
. "$here/tests/e2e/lib/xsession.sh"
# shellcheck source=../lib/checks.sh
. "$here/tests/e2e/lib/checks.sh"

start_xvfb 1024x768
pids=()
stop_peers() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; pids=(); }
daemon_pid=
trap 'stop_peers; [ -z "$daemon_pid" ] || kill "$daemon_pid" 2>/dev/null; tw_end_session' EXIT

# A session bus that starts nothing by activation: only our peers answer.
config=$TW_SESSION_DIR/bus.conf
cat >"$config" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=$TW_SESSION_DIR</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
CONF
dbus-daemon --config-file="$config" --nofork --nopidfile --print-address=3 3>"$TW_SESSION_DIR/bus" >/dev/null 2>&1 &
daemon_pid=$!
for _ in $(seq 1 50); do [ -s "$TW_SESSION_DIR/bus" ] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(head -1 "$TW_SESSION_DIR/bus")
export DBUS_SESSION_BUS_ADDRESS
[ -n "$DBUS_SESSION_BUS_ADDRESS" ] || die "no session bus"

# The user's files, which no answer may delete or change: notes, an old
# photo, a link to the notes, a photo with two names, a FIFO.
files=$TW_SESSION_DIR/files
mkdir -p "$files"
echo "the user's notes" >"$files/notes.txt"
printf '\x89PNG\r\n\x1a\nnot really a photo' >"$files/photo.png"
ln -s notes.txt "$files/link.png"
cp "$files/photo.png" "$files/second-src.png"
ln "$files/second-src.png" "$files/second.png"
mkfifo "$files/fifo.png"
export TW_HOSTILE_NOTES=$files/notes.txt
sleep 1.1  # older than any shot asked for from now on
inventory() { (cd "$files" && find . -maxdepth 1 ! -name 'shot-*' -printf '%p %y %n %s\n' | sort && md5sum notes.txt photo.png second.png); }
before=$(inventory)

read -r pick_x pick_y < <(client 179 15)
picks() { # picks N: N pipette drags to points of the screen
  local i
  for i in $(seq 1 "$1"); do
    drag "$pick_x" "$pick_y" $((100 + 31 * i)) $((80 + 19 * i))
    sleep 0.2  # a user's pace: each pick asks for its own shot
    kill -0 "$TW_APP_PID" 2>/dev/null || die "$run: the program died at pick $i: $(tail -5 "$out/$run.stderr")"
  done
}
# dismiss_box: Enter on the program's message box, when one shows.
dismiss_box() {
  local id box=""
  for id in $(xdotool search --onlyvisible --name '^Tintwell$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" = 196 ] && [ "$HEIGHT" = 150 ] || box=$id
  done
  [ -n "$box" ] || return 0
  eval "$(xdotool getwindowgeometry --shell "$box")"
  xdotool mousemove --sync $((X + 20)) $((Y + 40)) click 1
  sleep 0.2
  xdotool key Return
  sleep 0.3
}

for run in screenshot screencast:bad-handle screencast:long-handle screencast:bad-streams \
           screencast:bad-fd screencast:no-fd; do
  route=${run%%:*}
  cast=${run#*:}
  [ "$cast" = "$run" ] && cast=""
  "$peer" portal "$files" $cast >"$out/${run/:/-}-portal.log" 2>&1 &
  portal_pid=$!
  pids+=("$portal_pid")
  for _ in $(seq 1 50); do grep -q owned "$out/${run/:/-}-portal.log" && break; sleep 0.1; done
  grep -q owned "$out/${run/:/-}-portal.log" || die "$run: the hostile portal did not start"
  env TINTWELL_SCREEN="$route" "$exe" 2>"$out/$run.stderr" &
  TW_APP_PID=$!
  for f in 1 2 3 4; do
    "$peer" forge "$TW_APP_PID" 12 >"$out/${run/:/-}-forger$f.log" 2>&1 &
    pids+=($!)
  done
  wait_for_window Tintwell "$TW_APP_PID"
  sleep 1
  if [ "$route" = screencast ]; then
    # The route fails: its reason on stderr within a bounded time.
    for _ in $(seq 1 100); do grep -q "gives no screen" "$out/$run.stderr" && break; sleep 0.1; done
    grep -q "gives no screen" "$out/$run.stderr" || die "$run: the route neither worked nor failed"
    pass=$((pass + 1)); echo "ok   $run: $(grep -m1 "gives no screen" "$out/$run.stderr" | sed 's/.*gives no screen: //')"
    sleep 0.5
    dismiss_box
    picks 3
  else
    picks 24
    shots=$(grep -c '^shot' "$out/${run/:/-}-portal.log" || true)
    [ "$shots" -ge 12 ] || die "$run: only $shots shots asked for in 24 picks"
    pass=$((pass + 1)); echo "ok   $run: $shots shots answered, two of every three hostile"
  fi
  dismiss_box
  xdotool mousemove --sync 400 360 click 1 key ctrl+x
  for _ in $(seq 1 200); do kill -0 "$TW_APP_PID" 2>/dev/null || break; sleep 0.1; done
  code=0
  if kill -0 "$TW_APP_PID" 2>/dev/null; then
    kill "$TW_APP_PID"
    code="still running"
  fi
  wait "$TW_APP_PID" 2>/dev/null || { [ "$code" != 0 ] || code=$?; }
  check "$run: Ctrl+X: exit code" 0 "$code"
  TW_APP_PID=
  if grep -E "AddressSanitizer|LeakSanitizer|runtime error:|dbus\[[0-9]+\]" "$out/$run.stderr"; then
    die "$run: a fault on the program's stderr"
  fi
  check "$run: the user's files as they were" "$before" "$(inventory)"
  stop_peers
done
# The forgers' own account: a short run may end them before their summary.
grep -h "forged\|found" "$out"/*forger*.log | head -3 || true
echo "PASS: $pass checks; logs in $out"
