#!/usr/bin/env bash
# Tintwell end to end on a private Xvfb, the same scenario and the same
# expectations for both hosts: the Linux build as it is, the Windows build
# (a path ending in .exe) under Wine. Start, pick a known pixel of a test
# picture, copy each value and the image, save the capture area at 24, 16
# and 8 bits through the system's Save dialog and decode the files with
# ImageMagick, open and close the About box, Ctrl+X, exit code 0. Builds
# nothing: pass the program.
#   tests/e2e/scenario.sh build/tintwell
#   tests/e2e/scenario.sh build/win/tintwell.exe
# TINTWELL_WINEPREFIX reuses a Wine prefix (its first start takes a while);
# TINTWELL_E2E_DIR keeps the screenshots and files for a look afterwards.
set -euo pipefail
exe=$(realpath "${1:?usage: tests/e2e/scenario.sh path/to/tintwell[.exe]}")
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=lib/xsession.sh
. "$here/tests/e2e/lib/xsession.sh"
# shellcheck source=lib/save_as.sh
. "$here/tests/e2e/lib/save_as.sh"

wine=
case "$exe" in *.exe) wine=wine ;; esac

for tool in $wine Xvfb xdotool xclip convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

out=${TINTWELL_E2E_DIR:-$(mktemp -d)}
rm -rf "$out/files" "$out/failure.png"
mkdir -p "$out/files"
if [ -n "$wine" ]; then
  export WINEPREFIX=${TINTWELL_WINEPREFIX:-$out/prefix}
  # The prefix links its Desktop and Documents to HOME when it is made: a
  # HOME of its own beside it, kept with it, where those links stay good.
  export HOME="${WINEPREFIX%/}-home"
  mkdir -p "$HOME"
  export WINEDEBUG=-all
  # No .NET or Gecko installer dialogs on the first start of a prefix.
  export WINEDLLOVERRIDES="mscoree,mshtml="
fi

# shellcheck source=lib/checks.sh
. "$here/tests/e2e/lib/checks.sh"

# A path of this machine as the program names it: under Wine through its Z:
# drive, on Linux as it is.
hostpath() {
  if [ -n "$wine" ]; then echo "Z:${1//\//\\}"; else echo "$1"; fi
}

# pixel FILE X Y: a decoded pixel as "r,g,b" (ImageMagick, not our code).
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# le FILE OFFSET SIZE: an unsigned little-endian number from a file.
le() { od -An -tu"$3" -j"$2" -N"$3" --endian=little "$1" | tr -d ' '; }

# The desktop: grey, the three blocks of the demo, and a 32x32 block of four
# quadrants at (400,500) whose colours every 256-colour palette holds.
picture="$out/picture.png"
convert -size 1024x768 xc:'#6d7b8d' \
  -fill '#c0392b' -draw 'rectangle 600,100 700,200' \
  -fill '#3a7fc4' -draw 'rectangle 720,100 820,200' \
  -fill '#27ae60' -draw 'rectangle 840,100 940,200' \
  -fill '#ff0000' -draw 'rectangle 400,500 415,515' \
  -fill '#00ff00' -draw 'rectangle 416,500 431,515' \
  -fill '#0000ff' -draw 'rectangle 400,516 415,531' \
  -fill '#ffffff' -draw 'rectangle 416,516 431,531' "$picture"

start_xvfb 1024x768
if [ -n "$wine" ] && [ ! -d "$WINEPREFIX" ]; then wineboot -i >/dev/null 2>&1; fi
show_picture "$picture"
screenshot "$out/shown.png"
[ "$(pixel "$out/shown.png" 750 150)" = "58,127,196" ] || die "the test picture is not on the screen"

# The exit code goes to a file, so the end can be awaited with a time limit.
rm -f "$out/exit-code"
( code=0; $wine "$exe" 2>>"$out/program.log" || code=$?; echo "$code" >"$out/exit-code" ) &
TW_APP_PID=$!
wait_for_window Tintwell
sleep 1
screenshot "$out/start.png"

# Start: the fields before any pick.
read -r x y < <(client 78 74)
click "$x" "$y"
check "start: hex field" "#000000" "$(clipboard)"

# Pick the blue block with the pipette (client (179,15) is on pickButton).
read -r px py < <(client 179 15)
drag "$px" "$py" 770 150
sleep 0.5
screenshot "$out/picked.png"
for field in "14 58" "34 127" "54 196" "74 #3A7FC4"; do
  read -r fy want <<<"$field"
  read -r x y < <(client 78 "$fy")
  click "$x" "$y"
  check "copy field at y $fy" "$want" "$(clipboard)"
done

# The capture area as a bitmap: 16x16 of the blue block.
read -r x y < <(client 178 38)
click "$x" "$y"
clipboard image/bmp >"$out/files/clip.bmp"
check "clipboard image size" "16x16" "$(identify -format '%wx%h' "$out/files/clip.bmp")"
check "clipboard image colour" "58,127,196" "$(pixel "$out/files/clip.bmp" 8 8)"

# Aim at the quadrant block: the sample point (416,516) puts the quadrant
# corner at the capture area's centre, so each corner has its own colour.
drag "$px" "$py" 416 516

# Without a window manager the keyboard follows the pointer: keys go to the
# window under it. Rest it on the coordinate strip, which no press acts on.
hover() {
  read -r hx hy < <(client 95 100)
  xdotool mousemove --sync "$hx" "$hy"
}

# bits, downs in the type list, name typed, file written, length, offset
for row in "24 0 area24 area24.bmp 822 54" \
           "16 1 area16.bmp area16.bmp 566 54" \
           "8 2 area8.bmp area8.bmp 1334 1078"; do
  read -r bits downs typed file length offset <<<"$row"
  f="$out/files/$file"
  saved_as hover "$downs" "$(hostpath "$out/files/$typed")" "$f" "$out/save-$bits.png" ||
    die "no file $file after saving at $bits bits"
  check "$file: length" "$length" "$(stat -c %s "$f")"
  check "$file: bfOffBits" "$offset" "$(le "$f" 10 4)"
  check "$file: biBitCount" "$bits" "$(le "$f" 28 2)"
  check "$file: biHeight" "16" "$(le "$f" 22 4)"
  check "$file: top left" "255,0,0" "$(pixel "$f" 0 0)"
  check "$file: top right" "0,255,0" "$(pixel "$f" 15 0)"
  check "$file: bottom left" "0,0,255" "$(pixel "$f" 0 15)"
  check "$file: bottom right" "255,255,255" "$(pixel "$f" 15 15)"
done
# The first pixel stored is the bottom-left one: blue, as B, G, R bytes.
check "area24.bmp: first stored pixel" "255 0 0" "$(od -An -tu1 -j54 -N3 "$out/files/area24.bmp" | xargs)"

# visible NAME: whether a window of that name is shown, after waiting up to
# five seconds for it to reach the state WANT (open or closed).
window_state() { # window_state NAME WANT
  local i
  for i in $(seq 1 50); do
    if xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; then
      [ "$2" = open ] && break
    else
      [ "$2" = closed ] && break
    fi
    sleep 0.1
  done
  xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && echo open || echo closed
}

# About: Alt+/ opens it, Esc closes it; Alt+? opens it, Enter closes it.
about() {
  hover
  xdotool key "$1"
  check "About opened by $1" open "$(window_state 'About Tintwell' open)"
  screenshot "$out/about.png"
  # With no window manager the box is not activated: a click on its empty
  # lower-left corner gives it the keyboard, as a user would.
  local id
  id=$(xdotool search --onlyvisible --name '^About Tintwell$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove --sync $((X + 6)) $((Y + HEIGHT - 6)) click 1
  sleep 0.3
  xdotool key "$2"
  check "About closed by $2" closed "$(window_state 'About Tintwell' closed)"
}
about alt+slash Escape
about alt+question Return

# In a value field the accelerator goes to the field, which ignores it: no
# exit, and the field's text is not cut.
read -r x y < <(client 50 14)
click "$x" "$y"
# The text selected first, so that a cut would show.
xdotool key End shift+Home ctrl+x
sleep 1
check "Ctrl+X in a field: still running" open "$(window_state Tintwell open)"
read -r x y < <(client 78 14)
click "$x" "$y"
check "Ctrl+X in a field: the text stays" "255" "$(clipboard)"

hover
xdotool key ctrl+x
for _ in $(seq 1 100); do
  [ -s "$out/exit-code" ] && break
  sleep 0.1
done
[ -s "$out/exit-code" ] || die "still running ten seconds after Ctrl+X"
wait "$TW_APP_PID" || true
TW_APP_PID=
check "exit code" "0" "$(cat "$out/exit-code")"
echo "all $pass checks passed; files in $out"
