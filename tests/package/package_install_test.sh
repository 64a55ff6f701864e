#!/usr/bin/env bash
# Installs, runs and purges the checked package in a throw-away copy of this system, where one can
# be made (root, and a mount namespace with overlayfs); elsewhere says why not and ends with 77.
# usage: package_install_test.sh <.deb> <scratch dir>
set -euo pipefail
deb=$1
scratch=$2
here=$(cd "$(dirname "$0")" && pwd)

[ -f "$deb" ] || { echo "package_install: no checked package at $deb" >&2; exit 1; }
# Tried, not guessed: a chroot, a container or a user without the right shows it only by failing.
if ! why=$("$here/throwaway_root.sh" --check "$scratch/check" 2>&1 | paste -sd ' '); then
  echo "package_install: SKIPPED, not installed, run and purged: no throw-away root here ($why)"
  exit 77
fi
"$here/throwaway_root.sh" "$scratch/root" "$scratch/changes.txt" "$here/install_remove.sh" \
  "$(readlink -f "$deb")"
# Nothing named after the program is left anywhere, even where the package's own list does not go.
if grep sunmirrors "$scratch/changes.txt"; then
  echo "package_install: the paths above are left in the throw-away root after the package was purged" >&2
  exit 1
fi
