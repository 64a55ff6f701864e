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

# What it holds: exactly the program, its menu entry, every icon, the metainfo, the manual, the
# copyright file and the changelog.
expected=$(
  cd "$source_dir/share"
  echo ./usr/bin/sunmirrors
  echo ./usr/share/applications/sunmirrors.desktop
  find icons/hicolor metainfo -type f -printf './usr/share/%p\n'
  echo ./usr/share/man/man6/sunmirrors.6.gz
  echo ./usr/share/doc/sunmirrors/copyright
  echo ./usr/share/doc/sunmirrors/changelog.gz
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

# No maintainer scripts, triggers or shlibs: nothing in it is a library ld.so looks up, so nothing
# calls ldconfig.
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed -n 's|^\./\(.\)|\1|p' | sort | paste -sd ' ')
[ "$control_files" = "control md5sums" ] ||
  fail "its control archive holds $control_files, not only control and md5sums"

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
# An SDL built into the program loads the display's libraries itself, by name, when it starts on
# one: they come from packages it depends on too. (A shared SDL's own package names them.)
if ! readelf -d "$program" | grep -q 'NEEDED.*libSDL3'; then
  for library in $(strings "$program" | grep -E '^lib(X[A-Za-z0-9-]*|wayland-[a-z]+|xkbcommon)\.so\.[0-9]+$' |
    sort -u); do
    owners=$(dpkg -S "*/$library" 2>/dev/null | sed -n 's/: \/.*//p' | tr ',' '\n' |
      sed 's/[[:space:]]//g; s/:.*//')
    [ -n "$owners" ] || fail "no installed package holds $library, which SDL loads"
    grep -qxF -f <(echo "$owners") <<<"$names" ||
      fail "SDL loads $library, from $owners, which Depends lacks"
  done
fi
# Stripped: no symbol table, no debugging sections.
if readelf -S --wide "$program" | grep -E '\.symtab|\.debug_'; then
  fail "the program is not stripped"
fi
# Bound at the start (-z now), so the relocations' table is read-only while it runs.
readelf -d "$program" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' ||
  fail "the program is not linked with -z now"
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

# What the desktop and the software centre read of it, and what the manual says.
notice=$(head -n 1 "$source_dir/LICENSE")
hints=$(desktop-file-validate "$scratch/tree/usr/share/applications/sunmirrors.desktop" 2>&1) || true
[ -z "$hints" ] || fail "desktop-file-validate: $hints"
appstreamcli validate-tree --no-net "$scratch/tree" >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log"; fail "appstreamcli validate-tree failed"; }
manual=$(zcat "$scratch/tree/usr/share/man/man6/sunmirrors.6.gz" | groff -man -ww -z 2>&1) || true
[ -z "$manual" ] || fail "groff: $manual"
zcat "$scratch/tree/usr/share/man/man6/sunmirrors.6.gz" | sed 's/\\(en/-/g' |
  grep -qF "${notice#Copyright (C) }." || fail "the manual's copyright is not LICENSE's: $notice"
metainfo=$(cat "$scratch"/tree/usr/share/metainfo/*.metainfo.xml)
for tag in '<project_license>Zlib</project_license>' '<metadata_license>FSFAP</metadata_license>' \
  '<url type="homepage">https://'; do
  grep -qF "$tag" <<<"$metainfo" || fail "the metainfo lacks $tag"
done

# The licence: LICENSE's notice and text in the copyright file, machine-readable, for every file
# of the source.
doc=$scratch/tree/usr/share/doc/sunmirrors
copyright=$(cat "$doc/copyright")
[ "$(head -n 1 <<<"$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file does not begin with the machine-readable format's Format line"
own=$(printf 'Files: *\nCopyright: %s\nLicense: Zlib' "${notice#Copyright (C) }")
[[ "$copyright" == *$'\n\n'"$own"$'\n\n'* ]] || fail "the copyright file has no paragraph '$own'"
# The licence's own paragraph: its text is LICENSE's after the notice, a space before each line and
# " ." for a blank one.
text=$(printf 'License: Zlib\n'; tail -n +3 "$source_dir/LICENSE" | sed 's/^$/./; s/^/ /')
paragraph=$(awk -v RS= '/^License: Zlib\n/ {print; exit}' <<<"$copyright")
[ "$paragraph" = "$text" ] || fail "the copyright file's Zlib paragraph is not LICENSE's text: $paragraph"

# The changelog of a native package (its version has no Debian revision): changelog.gz, its newest
# entry this version, by the package's maintainer, dated as the metainfo's newest release; gzip
# -9n's bytes, with no time in them to change between builds.
gzip -9n <"$source_dir/packaging/debian/changelog" | cmp -s - "$doc/changelog.gz" ||
  fail "changelog.gz is not packaging/debian/changelog as gzip -9n compresses it"
zcat "$doc/changelog.gz" >"$scratch/changelog"
entry_version=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
[ "$entry_version" = "$version" ] || fail "the changelog's newest entry is $entry_version, not $version"
entry_maintainer=$(dpkg-parsechangelog -l "$scratch/changelog" -S Maintainer)
[ "$entry_maintainer" = "$(dpkg-deb --field "$deb" Maintainer)" ] ||
  fail "the changelog's newest entry is by $entry_maintainer, not the package's maintainer"
entry_date=$(date -u -d "$(dpkg-parsechangelog -l "$scratch/changelog" -S Date)" +%F)
release=$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)".*/\1 \2/p' <<<"$metainfo" | head -n 1)
[ "$release" = "$version $entry_date" ] ||
  fail "the metainfo's newest release is '$release', the changelog's '$version $entry_date'"

# lintian, Debian's own check of a package: no error and no warning.
command -v lintian >/dev/null || fail "no lintian (scripts/setup test installs it)"
lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 ||
  { cat "$scratch/lintian.log"; fail "lintian finds errors or warnings"; }
echo "package: lintian finds no error and no warning"

ln -s "$(readlink -f "$deb")" "$scratch/checked.deb"
