# File, Save as on the panel through the program's own dialog, by keyboard
# as a user would. Source after xsession.sh. FOCUS is the command that
# gives the panel the keyboard, which differs with the session: with no
# window manager the keyboard follows the pointer (hover), under one a click
# makes the panel active (focus_panel).
#
#   save_as FOCUS DOWNS NAME [SHOT]
#       File, Save as; DOWNS steps down the type list (0: its first entry,
#       24 bits); NAME typed as the file's name; Enter; waits until the
#       dialog closes. SHOT: a screenshot of the filled dialog, kept there.
#   saved_as FOCUS DOWNS NAME FILE [SHOT]
#       save_as until FILE is written. A dialog that opens slowly on a
#       loaded machine may miss the first keys; then it is still open, or
#       nothing was written: it is closed and the save tried again. False
#       after three tries.

# _save_dialog_open: whether the Save As dialog shows.
_save_dialog_open() { xdotool search --onlyvisible --name '^Save As$' >/dev/null 2>&1; }

# _await_save_dialog open|closed: up to five seconds.
_await_save_dialog() {
  local i
  for i in $(seq 1 50); do
    if _save_dialog_open; then [ "$1" = open ] && return 0; else [ "$1" = closed ] && return 0; fi
    sleep 0.1
  done
  return 0
}

save_as() {
  local i
  "$1"
  xdotool key alt+f
  sleep 0.3
  xdotool key Return
  _await_save_dialog open
  sleep 0.5
  xdotool key alt+t
  for i in $(seq 1 "$2"); do xdotool key Down; done
  xdotool key alt+n End shift+Home
  xdotool type --delay 10 "$3"
  [ -n "${4:-}" ] && screenshot "$4"
  xdotool key Return
  _await_save_dialog closed
}

saved_as() {
  local attempt i
  for attempt in 1 2 3; do
    save_as "$1" "$2" "$3" "${5:-}"
    for i in $(seq 1 50); do
      [ -f "$4" ] && return 0
      sleep 0.1
    done
    echo "note: no $4 after save attempt $attempt; trying again" >&2
    if _save_dialog_open; then
      "$1"
      xdotool key Escape
      _await_save_dialog closed
    fi
  done
  return 1
}
