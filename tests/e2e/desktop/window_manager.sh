#!/usr/bin/env bash
# The panel under a real window manager (openbox): no decorations of its
# own, kept above another window that is activated and raised, the keyboard
# taken by a click so the arrow keys reach it wherever the pointer is, the
# caption drag moving it through the manager; and, where a clipboard
# manager can be had, a copied colour outliving the program.
name=window_manager
. "$(dirname "$0")/common.sh"
need openbox xprop xwininfo xclock xmessage

start_desktop
start_window_manager "$out/openbox.log" openbox --sm-disable

manager=
if command -v parcellite >/dev/null; then
  # It polls the clipboard and keeps the last text when its owner leaves;
  # its history file shows what it has taken.
  XDG_DATA_HOME="$out/manager" parcellite -n >"$out/parcellite.log" 2>&1 &
  manager=$!
else
  echo "skip the clipboard hand-over: no clipboard manager (Debian's parcellite) installed"
fi

start_panel
panel_id=$(xdotool search --onlyvisible --name '^Tintwell$' | head -1)
geometry() { local X Y WIDTH HEIGHT SCREEN WINDOW; eval "$(xdotool getwindowgeometry --shell "$1")"; echo "$X,$Y $WIDTH"x"$HEIGHT"; }
check "placed where it asks, at its own size" "300,300 196x150" "$(geometry "$panel_id")"
check "no decorations from the manager" "_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0" \
  "$(xprop -id "$panel_id" _NET_FRAME_EXTENTS)"
# The frame the manager wraps it in is no larger than the panel.
parent=$(xwininfo -id "$panel_id" -tree | awk '/Parent window id/ {print $4}')
check "the manager's frame is the panel's size" "196x150" \
  "$(xwininfo -id "$parent" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"
verify "drawn at its place" window "$(shot start)" "$org"

# Another window over the panel's place, activated and raised: the panel
# stays on top.
xclock -geometry 200x200+350+330 >/dev/null 2>&1 &
clock=$!
other=
for _ in $(seq 1 50); do
  other=$(xdotool search --onlyvisible --class xclock 2>/dev/null | head -1) && [ -n "$other" ] && break
  sleep 0.1
done
[ -n "$other" ] || die "xclock did not show"
xdotool windowactivate --sync "$other" windowraise "$other"
sleep 0.5
verify "above an activated, raised window" window "$(shot raised)" "$org"

# A click on the panel takes the keyboard from the clock; the keys then
# reach the panel with the pointer resting on the clock.
pick 700 200
focus_panel
xdotool mousemove --sync 500 500
xdotool key --delay 30 Right Right Down
verify "arrow keys after a click, pointer elsewhere" magnifier "$(shot keys)" "$org" 702 201 1 16

# The caption dragged 200 right and 100 down: the manager moves the panel.
# It takes the pointer when the program's move request reaches it, which
# can be after the first motions and even after a quick release: so the
# pointer moves on, held, until the panel follows, then to the end, and is
# released once the panel is there.
at_least_moved() { [ "$(geometry "$panel_id")" != "300,300 196x150" ]; }
follows() {
  local i
  for i in $(seq 1 50); do
    xdotool mousemove --sync $((370 + i % 2)) $((320 + i % 2))
    at_least_moved && return 0
    sleep 0.1
  done
  return 1
}
xdotool mousemove --sync 360 312 mousedown 1
follows || { xdotool mouseup 1; die "the manager did not move the panel with the pointer"; }
xdotool mousemove --sync 560 412
for _ in $(seq 1 50); do
  [ "$(geometry "$panel_id")" = "500,400 196x150" ] && break
  sleep 0.1
done
xdotool mouseup 1
check "moved by its caption" "500,400 196x150" "$(geometry "$panel_id")"
org="$((500 + TW_CLIENT_X - 300)),$((400 + TW_CLIENT_Y - 300))"
verify "drawn at its new place" window "$(shot moved)" "$org"
verify "the magnifier unchanged by the move" magnifier "$(shot moved)" "$org" 702 201 1 16

hex=$(copied_hex)
check "copied" "$(panel colour 702 201)" "$hex"
# The manager's poll must see the copy before the owner leaves.
if [ -n "$manager" ]; then
  for _ in $(seq 1 50); do
    grep -qF "$hex" "$out/manager/parcellite/history" 2>/dev/null && break
    sleep 0.1
  done
  grep -qF "$hex" "$out/manager/parcellite/history" 2>/dev/null || die "the clipboard manager did not take the copy"
fi
quit
if [ -n "$manager" ]; then
  got=
  for _ in $(seq 1 30); do
    got=$(timeout 2 xclip -selection clipboard -o 2>/dev/null || true)
    [ "$got" = "$hex" ] && break
    sleep 0.1
  done
  check "the copied colour outlives the program" "$hex" "$got"
  kill "$manager" 2>/dev/null || true
fi
kill "$clock" 2>/dev/null || true
echo "all $pass checks passed; pictures in $out"
