#!/usr/bin/env bash
# Builds the Debian package (or takes the one given) and checks what it holds, what it needs and
# that its program runs; then links it as <scratch dir>/checked.deb for the test that installs it.
# usage: package_test.sh <source dir> <scratch dir> <version> [<.deb>]
set -euo pipefail
source_dir=$1
scratch=$2
version=$3
deb=${4:-}

fail() {
  echo "package: $*" >&2
  exit 1
}

rm -f "$scratch/checked.deb"
if [ -z "$deb" ]; then
  # A Release configuration of its own: the package is built as users get it, and no other
  # build directory is touched.
  cmake -S "$source_dir" --preset release -B "$scratch/release" >/dev/null
  cmake --build "$scratch/release" --parallel "$(nproc)" --target package >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "building the package failed"; }
  deb=$scratch/release/sunmirrors_${version}_$(dpkg --print-architecture).deb
fi
[ -f "$deb" ] || fail "no package at $deb"
echo "package: $deb, $(stat -c %s "$deb") bytes"

# What it holds: exactly the program, the stand-in Vulkan loader its Wayland window takes, its
# menu entry, every icon, the metainfo and the manual.
expected=$(
  cd "$source_dir/share"
  echo ./usr/bin/sunmirrors
  echo ./usr/lib/sunmirrors/libsunmirrors_vulkan_stand_in.so
  echo ./usr/share/applications/sunmirrors.desktop
  find icons/hicolor metainfo -type f -printf './usr/share/%p\n'
  echo ./usr/share/man/man6/sunmirrors.6.gz
)
listing=$(dpkg-deb --contents "$deb")
actual=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing")
if ! diff <(sort <<<"$expected") <(sort <<<"$actual"); then
  fail "the package holds other files than expected ('<' missing, '>' extra)"
fi
if awk '$2 != "root/root"' <<<"$listing" | grep -q .; then
  fail "files not owned by root: $(awk '$2 != "root/root" {print $6}' <<<"$listing")"
fi
grep -q '^-rwxr-xr-x .* \./usr/bin/sunmirrors$' <<<"$listing" || fail "/usr/bin/sunmirrors is not 0755"

# What it says of itself.
for field in Package:sunmirrors Version:"$version" Architecture:"$(dpkg --print-architecture)"; do
  value=$(dpkg-deb --field "$deb" "${field%%:*}")
  [ "$value" = "${field#*:}" ] || fail "${field%%:*} is '$value', not '${field#*:}'"
done
depends=$(dpkg-deb --field "$deb" Depends)
[ -n "$depends" ] || fail "no Depends"
echo "package: Depends: $depends"
names=$(tr ',|' '\n\n' <<<"$depends" | sed -e 's/(.*)//' -e 's/[[:space:]]//g')

rm -rf "$scratch/tree"
dpkg-deb -x "$deb" "$scratch/tree"
program=$scratch/tree/usr/bin/sunmirrors
# Every library the program loads comes from a package it depends on, and so does its font.
for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  owners=$(dpkg -S "*/$library" 2>/dev/null | sed -n 's/: \/.*//p' | tr ',' '\n' |
    sed 's/[[:space:]]//g; s/:.*//')
  [ -n "$owners" ] || fail "no installed package holds $library"
  grep -qxF -f <(echo "$owners") <<<"$names" || fail "$library comes from $owners, which Depends lacks"
done
grep -qx fonts-dejavu-core <<<"$names" || fail "Depends lacks the font, fonts-dejavu-core"
# Stripped: no symbol table, no debugging sections.
if readelf -S --wide "$program" | grep -E '\.symtab|\.debug_'; then
  fail "the program is not stripped"
fi
usage=$("$program" --help) || fail "the packaged program's --help ended with status $?"
[[ "$usage" == "usage: sunmirrors"* ]] || fail "--help printed '$usage'"
status=0
"$program" --stray >"$scratch/out.txt" 2>"$scratch/err.txt" || status=$?
[ "$status" -eq 2 ] || fail "the packaged program given a stray argument ended with status $status, not 2"
[ ! -s "$scratch/out.txt" ] || fail "given a stray argument it printed on stdout: $(cat "$scratch/out.txt")"
[ "$(cat "$scratch/err.txt")" = "$usage" ] ||
  fail "given a stray argument it printed '$(cat "$scratch/err.txt")' on stderr, not the usage line"

# apt can install it here: every dependency is installed or to be had (--reinstall: also when a
# copy of it is installed already). Only simulated, so it needs neither root nor the dpkg lock.
apt-get install --simulate --reinstall --no-install-recommends "$(readlink -f "$deb")" \
  >"$scratch/simulate.log" 2>&1 || { cat "$scratch/simulate.log"; fail "apt-get cannot install it"; }
grep -q '^Inst sunmirrors ' "$scratch/simulate.log" ||
  { cat "$scratch/simulate.log"; fail "apt-get would not install it"; }
echo "package: apt-get would install it with $(grep -c '^Inst ' "$scratch/simulate.log") package(s)"

# What the desktop and the software centre read of it.
hints=$(desktop-file-validate "$scratch/tree/usr/share/applications/sunmirrors.desktop" 2>&1) || true
[ -z "$hints" ] || fail "desktop-file-validate: $hints"
appstreamcli validate-tree --no-net "$scratch/tree" >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log"; fail "appstreamcli validate-tree failed"; }
manual=$(zcat "$scratch/tree/usr/share/man/man6/sunmirrors.6.gz" | groff -man -ww -z 2>&1) || true
[ -z "$manual" ] || fail "groff: $manual"

ln -s "$(readlink -f "$deb")" "$scratch/checked.deb"
