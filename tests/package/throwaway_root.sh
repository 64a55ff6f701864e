#!/usr/bin/env bash
# Runs a script as root in a copy-on-write copy of this system that vanishes when the script ends,
# so that whatever it installs, and however it fails, the system's own packages and files stay as
# they were. Then writes the paths the script left changed, one a line, into the list file.
# usage: throwaway_root.sh <empty scratch dir> <list file> <script> <file for the script>
set -euo pipefail
if [ "${1:-}" != --inside ]; then
  mkdir -p "$1"
  # A mount namespace of its own: the mounts below are seen by nothing else and go with it.
  exec unshare --mount --propagation private -- "$0" --inside "$@"
fi
shift
scratch=$1
list=$2
script=$3
file=$4

mount -t tmpfs throwaway "$scratch"
mkdir "$scratch/changes" "$scratch/work" "$scratch/root"
root=$scratch/root
mount -t overlay throwaway -o "lowerdir=/,upperdir=$scratch/changes,workdir=$scratch/work" "$root" ||
  { echo "throwaway_root: cannot lay a copy-on-write root over / (needs CAP_SYS_ADMIN)" >&2; exit 1; }
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"

# apt fetches a local package as its own unprivileged user, which must be able to read it.
inside=/tmp/throwaway-root
mkdir -p "$root$inside"
chmod 0755 "$root$inside"
cp "$script" "$root$inside/"
install -m 0644 "$file" "$root$inside/"
chroot "$root" /bin/bash "$inside/$(basename "$script")" "$inside/$(basename "$file")"
find "$scratch/changes" -mindepth 1 -printf '/%P\n' | grep -v "^$inside" >"$list" || true
