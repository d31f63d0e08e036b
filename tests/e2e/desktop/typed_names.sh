#!/usr/bin/env bash
# With a German keyboard (setxkbmap de), names typed with umlauts and ß in
# the Save dialog reach the disk as the UTF-8 of what was typed, each key
# of the layout pressed as a user presses it.
name=typed_names
. "$(dirname "$0")/common.sh"
need setxkbmap
# shellcheck source=../lib/save_as.sh
. "$desktop_dir/../lib/save_as.sh"

start_desktop
setxkbmap -display "$DISPLAY" de
check "the layout is German" de "$(setxkbmap -display "$DISPLAY" -query | awk '/^layout/ { print $2 }')"
start_panel
pick 700 200

mkdir -p "$out/files"
# Each name with the layout's own keys for ü, ö, ä, ß and the capitals.
for typed in "grün_ß_" "Größe" "Äpfel-Öl-Übel"; do
  f="$out/files/$typed.bmp"
  saved_as hover 0 "$out/files/$typed" "$f" "$out/save-$typed.png" || die "no file for $typed"
  check "$typed: the name on disk is its UTF-8" "$(printf '%s.bmp' "$typed" | od -An -tx1 | xargs)" \
    "$(cd "$out/files" && ls -- *.bmp | grep -Fx -- "$typed.bmp" | tr -d '\n' | od -An -tx1 | xargs)"
  check "$typed: a 16 by 16 bitmap" 822 "$(stat -c %s "$f")"
done
check "no other file" 3 "$(find "$out/files" -type f | wc -l)"

quit
echo "all $pass checks passed; pictures in $out"
