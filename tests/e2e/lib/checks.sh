# The verdicts of an end-to-end script. Source it once $out, the script's
# folder for its pictures and files, is set. A script whose screen is not
# an X server's root defines its own die after this.
#
#   check NAME EXPECTED ACTUAL   one more pass in $pass, or die
#   die MESSAGE                  the script fails, leaving a picture of the
#                                screen as it was in $out

pass=0

die() {
  import -window root "$out/failure.png" 2>/dev/null || true
  echo "FAIL: $* (screen: $out/failure.png)" >&2
  exit 1
}

check() {
  if [ "$2" = "$3" ]; then
    pass=$((pass + 1)); echo "ok   $1"
  else
    die "$1: expected '$2', got '$3'"
  fi
}
