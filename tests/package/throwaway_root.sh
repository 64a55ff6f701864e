#!/usr/bin/env bash
# Runs a script as root in a copy-on-write copy of this system that vanishes when the script ends,
# so that whatever it installs, and however it fails, the system's own packages and files stay as
# they were. Then writes the paths the script left changed, one a line, into the list file.
# With --check it only lays the copy and ends, so that a caller learns whether one can be made here.
# usage: throwaway_root.sh <empty scratch dir> <list file> <script> <file for the script>
#        throwaway_root.sh --check <empty scratch dir>
set -euo pipefail
if [ "${1:-}" != --inside ]; then
  if [ "$1" = --check ]; then mkdir -p "$2"; else mkdir -p "$1"; fi
  # A mount namespace of its own: the mounts below are seen by nothing else and go with it.
  exec unshare --mount --propagation private -- "$0" --inside "$@"
fi
shift
check=false
if [ "$1" = --check ]; then
  check=true
  shift
fi
scratch=$1

# Mounts, or says in one line what it could not mount and mount's first line on why.
mount_or_say() {
  local what=$1 error
  shift
  error=$(mount "$@" 2>&1) || { echo "throwaway_root: cannot mount $what: ${error%%$'\n'*}" >&2; exit 1; }
}
mount_or_say "a tmpfs" -t tmpfs throwaway "$scratch"
mkdir "$scratch/changes" "$scratch/work" "$scratch/root"
root=$scratch/root
mount_or_say "a copy-on-write root over / (overlayfs)" -t overlay throwaway \
  -o "lowerdir=/,upperdir=$scratch/changes,workdir=$scratch/work" "$root"
mount_or_say "/proc in it" -t proc proc "$root/proc"
mount_or_say "/dev in it" --rbind /dev "$root/dev"
if "$check"; then
  exec chroot "$root" /bin/true
fi

list=$2
script=$3
file=$4
# apt fetches a local package as its own unprivileged user, which must be able to read it.
inside=/tmp/throwaway-root
mkdir -p "$root$inside"
chmod 0755 "$root$inside"
cp "$script" "$root$inside/"
install -m 0644 "$file" "$root$inside/"
chroot "$root" /bin/bash "$inside/$(basename "$script")" "$inside/$(basename "$file")"
find "$scratch/changes" -mindepth 1 -printf '/%P\n' | grep -v "^$inside" >"$list" || true
