#!/usr/bin/env bash
# Keys as users of other layouts type them: German and French layouts set
# with setxkbmap, dead keys, the Compose key and a switch between two
# layouts. The keys are pressed by their codes, as a keyboard sends them,
# into the name field of the Save As dialog; the name of the file written
# is what the field received.
name=keyboard_layouts
keys_tool=$(realpath "${2:?usage: $0 path/to/tintwell path/to/key_codes}")
. "$(dirname "$0")/common.sh"
need setxkbmap
. "$desktop_dir/../lib/save_as.sh"

start_desktop
# A German user's locale, whose compose table the program reads.
launch env "$out/exit-code" LC_ALL=de_DE.UTF-8 "$exe"
TW_APP_PID=$TW_LAUNCHED_PID
wait_for_window Tintwell "$TW_APP_PID"
await_painted

files=$out/files
# typed LAYOUT OPTION CODES...: the name the keys typed under that layout,
# as the hex of its bytes.
typed() {
  local layout=$1 option=$2 i
  shift 2
  rm -rf "$files"
  mkdir -p "$files"
  setxkbmap -layout us -option ""
  hover
  xdotool key alt+f
  sleep 0.3
  xdotool key Return
  _await_save_dialog open
  sleep 0.5
  xdotool key alt+n End shift+Home
  xdotool type --delay 10 "$files/"
  setxkbmap -layout "$layout" -option "" ${option:+-option "$option"}
  sleep 0.3
  "$keys_tool" "$@" 36  # and Return
  for i in $(seq 1 50); do
    [ -n "$(ls -A "$files")" ] && break
    sleep 0.1
  done
  _await_save_dialog closed
  "$py" - "$files" <<'PY'
import os, sys
names = os.listdir(os.fsencode(sys.argv[1]))
name = names[0] if len(names) == 1 else b""
print(name[:-4].hex() if name.lower().endswith(b".bmp") else name.hex())
PY
}

# layout | option | key codes | what they type. The codes are the keys'
# places on a US keyboard: 52 z, 29 y, 47 ;, 50 Shift, 11 2, 19 0, 24 q,
# 38 a, 26 e, 21 =, 49 `, 65 space, 108 right Alt, 66 Caps Lock.
cases=(
  "de||52 29 47 +50 47 -50|yzöÖ"           # letters that differ from US, shifted too
  "fr||24 38 11 19|aqéà"                    # AZERTY, the accented letters on the digits
  "de||21 26|é"                             # dead acute, then e
  "de||49 65|^"                             # dead circumflex, then space
  "de|compose:ralt|108 38 26|æ"             # Compose, a, e
  "us,de|grp:caps_toggle|52 66 52 66 52|zyz"  # US, a switch to German and back
  "de||+108 26 -108|€"                      # AltGr+E: beyond Latin-1
  "ru||38 26|фу"                            # another script
)
for row in "${cases[@]}"; do
  IFS='|' read -r layout option codes want <<<"$row"
  # shellcheck disable=SC2086
  got=$(typed "$layout" "$option" $codes)
  # The field's text reaches the file name unchanged, in UTF-8.
  utf8=$("$py" -c 'import sys; print(sys.argv[1].encode("utf-8").hex())' "$want")
  if [ "$got" = "$utf8" ]; then
    pass=$((pass + 1)); echo "ok   $layout ${option:-} $codes: $want"
  else
    screenshot "$out/failed.png"
    die "$layout ${option:-} $codes: the name's bytes are '$got', not those of '$want' ($utf8)"
  fi
done

setxkbmap -layout us -option ""
quit
echo "all $pass checks passed; pictures in $out"
