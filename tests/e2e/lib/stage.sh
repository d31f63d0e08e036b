# A copy of a program the session's unprivileged user may run, in the
# session's own folder ($TW_SESSION_DIR); prints its path.
stage() {
  local copy
  copy=$TW_SESSION_DIR/$(basename "$1")
  cp "$1" "$copy" && chmod 755 "$copy" || die "cannot stage $1"
  echo "$copy"
}
