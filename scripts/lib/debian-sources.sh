# shellcheck shell=bash
# What scripts/web and scripts/windows share to build libraries from Debian's own sources:
# deb-src lines and the newest source version apt knows. Sourced; $tag names the caller in messages.

: "${tag:=sources}"

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi

# apt-get source needs a deb-src line; a fresh machine often has only deb lines.
has_deb_src() {
  grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
ensure_deb_src() {
  has_deb_src && return 0
  echo "$tag: adding deb-src lines for Debian's sources of the libraries"
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -e "$file" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$file" |
      "${as_root[@]}" tee "/etc/apt/sources.list.d/sunmirrors-src-$(basename "$file")" >/dev/null
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list |
      "${as_root[@]}" tee /etc/apt/sources.list.d/sunmirrors-src.list >/dev/null
  fi
  # Where sources.list and a .sources file name the same archive, apt refuses two deb-src entries
  # for it that differ in Signed-By: the .sources file's alone are kept then.
  if ! "${as_root[@]}" apt-get update >/dev/null 2>&1; then
    "${as_root[@]}" rm -f /etc/apt/sources.list.d/sunmirrors-src.list
    "${as_root[@]}" apt-get update >/dev/null
  fi
}

# The newest version of a source package that apt knows.
source_version() {
  local best="" version
  for version in $(apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p'); do
    if [ -z "$best" ] || dpkg --compare-versions "$version" gt "$best"; then
      best=$version
    fi
  done
  if [ -z "$best" ]; then
    "${as_root[@]}" apt-get update >/dev/null
    best=$(apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -V | tail -n 1)
  fi
  [ -n "$best" ] || { echo "$tag: apt knows no source package $1" >&2; exit 1; }
  echo "$best"
}

# The unpacked source folder of a package under a folder, after apt-get source there.
unpacked_source() {  # folder, source package
  find "$1" -maxdepth 1 -type d -name "$2-[0-9]*" | head -n 1
}
