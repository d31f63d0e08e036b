#!/usr/bin/env bash
# Help, Index of an installed Tintwell whose prefix lies under folders with
# dots in their names, as a user's own install does (~/.local, a home or a
# scratch folder such as tmp.Ab12): the build is installed into such a
# prefix with cmake --install and tests/e2e/help.sh runs the installed
# program. Builds nothing.
#   tests/e2e/installed_help.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build=$(realpath "${1:?usage: tests/e2e/installed_help.sh BUILD_DIR SCRATCH_DIR}")
scratch=${2:?usage: tests/e2e/installed_help.sh BUILD_DIR SCRATCH_DIR}
here=$(cd "$(dirname "$0")/../.." && pwd)
cmake=${CMAKE_COMMAND:-cmake}

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(realpath "$scratch")
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/tmp.Ab12/home.user/.local"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/tintwell" ] || { echo "FAIL: nothing installed at $prefix/bin/tintwell" >&2; exit 1; }
"$here/tests/e2e/help.sh" "$prefix/bin/tintwell"
