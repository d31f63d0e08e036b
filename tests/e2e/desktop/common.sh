# Shared by the desktop end-to-end scripts: the tools check, the private
# server with the test picture, the checks and the failure picture.
# Source after setting `name`; uses $1 as the program.
set -euo pipefail
exe=$(realpath "${1:?usage: $0 path/to/tintwell}")
desktop_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../lib/xsession.sh
. "$desktop_dir/../lib/xsession.sh"

skip() { echo "SKIP: $*"; exit 77; }
need() { # need TOOL...: skip the script when a tool is missing
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
}
need Xvfb xdotool xclip import

# Pillow may be missing from the first python3 on the path (a private
# interpreter); the system's has it when python3-pil is installed.
py=
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import PIL' 2>/dev/null; then py=$candidate; break; fi
done
[ -n "$py" ] || skip "Pillow (python3-pil) is not installed"
panel() { "$py" "$desktop_dir/panel.py" "$@"; }

out=${TINTWELL_E2E_DIR:-$(mktemp -d)}/$name
rm -rf "$out"
mkdir -p "$out"

# shellcheck source=../lib/checks.sh
. "$desktop_dir/../lib/checks.sh"

# shot NAME: a screenshot kept in the output folder; prints its path.
shot() {
  screenshot "$out/$1.png"
  echo "$out/$1.png" >>"$out/shots"
  echo "$out/$1.png"
}

# verify NAME COMMAND...: a panel.py check that must pass. A check of a
# screenshot taken by shot is tried again on a new one, for a few seconds:
# the program may still be painting what the last input asked of it.
verify() {
  local what=$1 i
  shift
  for i in $(seq 1 20); do
    if panel "$@" 2>"$out/verify.err"; then
      pass=$((pass + 1)); echo "ok   $what"
      return 0
    fi
    grep -qxF "$2" "$out/shots" 2>/dev/null || break
    sleep 0.1
    screenshot "$2"
  done
  die "$what: $(cat "$out/verify.err")"
}

# The picture on the root window, on a server of its own.
start_desktop() { # start_desktop [WIDTHxHEIGHT]
  local size=${1:-1024x768}
  panel picture "$out/picture.png" "${size%x*}" "${size#*x}"
  start_xvfb "$size"
  show_picture "$out/picture.png"
}

# start_panel: the program, awaited until its window shows and has painted.
start_panel() {
  launch "$exe" "$out/exit-code"
  TW_APP_PID=$TW_LAUNCHED_PID
  wait_for_window Tintwell "$TW_APP_PID"
  await_painted
}

# await_painted: until a screenshot shows the panel drawn at $org.
await_painted() {
  local i
  for i in $(seq 1 50); do
    screenshot "$out/painted.png" && panel window "$out/painted.png" "$org" 2>/dev/null && return 0
    sleep 0.1
  done
  die "the panel did not paint at $org"
}

# at CX CY: the screen point of a client point of the panel at the origin
# in $org ("X,Y"), for panels that are not where the first one opens.
org="$TW_CLIENT_X,$TW_CLIENT_Y"
at() { echo "$(( ${org%,*} + $1 )) $(( ${org#*,} + $2 ))"; }

# Panel input, at the origin in $org.
press_at() { local x y; read -r x y < <(at "$1" "$2"); press "$x" "$y"; }
right_at() { local x y; read -r x y < <(at "$1" "$2"); press "$x" "$y" 3; }
pick() { # pick SX SY: the pipette from pickButton to a screen point
  local x y; read -r x y < <(at 179 15); drag "$x" "$y" "$1" "$2"; sleep 0.3
}
# hover: the pointer on the coordinate strip, which no press acts on; with
# no window manager the keyboard goes to the window under the pointer.
hover() { local x y; read -r x y < <(at 95 100); pointer_to "$x" "$y"; }
# focus_panel: a click there makes the panel the active window, which the
# keyboard follows from then on wherever the pointer goes.
focus_panel() { press_at 95 100; }
copied_hex() { press_at 78 74; clipboard; }

# quit: Ctrl+X to the panel; the exit code must be 0.
quit() {
  focus_panel
  xdotool key ctrl+x
  check "Ctrl+X: exit code" 0 "$(await_exit "$out/exit-code")"
  TW_APP_PID=
}
