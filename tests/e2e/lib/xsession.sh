# Shell helpers for driving Tintwell on a real X server: a private Xvfb, a
# test picture on the root window, pointer and key input through XTEST
# (xdotool without --window), the clipboard through xclip.
# Source this file; every helper fails loudly.

# The panel's geometry on the screen: the window opens at (300,300) with a
# 3-pixel frame, a 19-pixel caption and a 19-pixel menu bar.
TW_CLIENT_X=303
TW_CLIENT_Y=341

die() { echo "FAIL: $*" >&2; exit 1; }

# start_xvfb WIDTHxHEIGHT: starts a private server and exports DISPLAY.
start_xvfb() {
  local size=${1:-1024x768}
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # -noreset: the root picture must outlive the short-lived clients that set
  # and read it, or the server resets to black between them.
  Xvfb -screen 0 "${size}x24" -nolisten tcp -noreset -displayfd 3 3>"$fifo" >/dev/null 2>&1 &
  TW_XVFB_PID=$!
  local num
  read -r -t 20 num <"$fifo" || die "Xvfb did not start"
  rm -f "$fifo"
  export DISPLAY=":$num"
  trap stop_xvfb EXIT
}

stop_xvfb() {
  [ -n "${TW_APP_PID:-}" ] && kill "$TW_APP_PID" 2>/dev/null
  [ -n "${TW_XVFB_PID:-}" ] && kill "$TW_XVFB_PID" 2>/dev/null
  wait 2>/dev/null || true
}

# show_picture FILE: makes FILE the root window's picture.
# ImageMagick 6.9's display sets the picture and still exits with 1, so
# its status is not taken as the verdict.
show_picture() {
  [ -f "$1" ] || die "cannot show $1"
  display -window root "$1" || true
}

# wait_for_window NAME: waits until a window of that name is mapped.
wait_for_window() {
  local i
  for i in $(seq 1 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  die "no window named $1"
}

# client X Y: the screen point of a client point of the panel.
client() { echo "$((TW_CLIENT_X + $1)) $((TW_CLIENT_Y + $2))"; }

# drag X1 Y1 X2 Y2: left button pressed at the first screen point, released
# at the second.
drag() {
  xdotool mousemove --sync "$1" "$2" mousedown 1
  xdotool mousemove --sync "$(( ($1 + $3) / 2 ))" "$(( ($2 + $4) / 2 ))"
  xdotool mousemove --sync "$3" "$4" mouseup 1
  sleep 0.2
}

# click X Y: a left click at a screen point.
click() {
  xdotool mousemove --sync "$1" "$2" click 1
  sleep 0.2
}

# clipboard [TARGET]: what the clipboard gives for a target (text by default).
clipboard() {
  if [ -n "${1:-}" ]; then
    timeout 5 xclip -selection clipboard -o -t "$1"
  else
    timeout 5 xclip -selection clipboard -o
  fi
}

# screenshot FILE: the whole screen as PNG (the cursor is not in it).
screenshot() { import -window root "$1"; }
