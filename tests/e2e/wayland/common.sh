# Shared by the Wayland end-to-end scripts: the desktop end-to-end helpers
# (panel input, checks, panel.py) over a headless sway session, with grim as
# the screen's truth, since X reads nothing of the screen there.
# Source after setting `name`; $1 is the program, $2 the harness's clients.
wayland_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export TW_WAYLAND_TOOLS=${2:-${TW_WAYLAND_TOOLS:-}}
# shellcheck source=../desktop/common.sh
. "$wayland_dir/../desktop/common.sh"
need sway Xwayland grim swaymsg xhost setpriv
[ -x "$TW_WAYLAND_TOOLS/tw_wl_pointer" ] || skip "the harness's clients are not built"
# shellcheck source=session.sh
. "$wayland_dir/session.sh"
# shellcheck source=../lib/save_as.sh
. "$wayland_dir/../lib/save_as.sh"

# In logical pixels, as the X root has them, at any output scale.
screenshot() { grim -s 1 -t png "$1"; }
die() {
  grim -t png "$out/failure.png" 2>/dev/null || true
  echo "FAIL: $* (screen: $out/failure.png)" >&2
  exit 1
}

# The scene: a native window, an X11 window and the bare desktop, each of
# its own colour, and the truth of the screen taken before the panel shows.
NATIVE_COLOR=FF0000 X_COLOR=00FF00
start_scene() {
  start_sway_session "${1:-1024x768}" "${2:-1}"
  show_native_window tw-native $NATIVE_COLOR 100 100 200 150
  show_x_window tw-xwindow $X_COLOR 600 100 200 150
  # The truth at the output's own scale: a screenshot in logical pixels
  # would be filtered down, while the route takes one pixel of each 2x2.
  grim -t png "$out/truth.png" || die "grim failed"
  export TW_TRUTH=$out/truth.png TW_TRUTH_SCALE=${2:-1}
}

# start_wayland_panel [ENV=VALUE...]: the program on the session, awaited;
# the caller's choice of backend or route does not reach it, only these.
start_wayland_panel() {
  rm -f "$out/exit-code"
  ( code=0; env -u TINTWELL_DISPLAY TINTWELL_SCREEN= "$@" "$exe" 2>"$out/stderr.txt" || code=$?
    echo "$code" >"$out/exit-code" ) &
  TW_APP_PID=$!
  wait_for_window Tintwell
  sleep 0.5
}
