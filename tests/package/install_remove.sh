#!/usr/bin/env bash
# Installs a package with apt-get, runs the installed program once without a display, purges the
# package and checks that nothing of it is left. Run inside a throw-away root: it may purge a
# copy of the package that was installed before.
# usage: install_remove.sh <.deb>
set -euo pipefail
deb=$1
name=$(dpkg-deb --field "$deb" Package)
export DEBIAN_FRONTEND=noninteractive

fail() {
  echo "install_remove: $*" >&2
  exit 1
}
installed_packages() {
  dpkg-query -W -f='${binary:Package} ${db:Status-Status}\n' | awk '$2 == "installed" {print $1}' |
    sort
}
status_of() {
  dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true
}

if [ -n "$(status_of "$name")" ] && [ "$(status_of "$name")" != not-installed ]; then
  echo "install_remove: $name was installed before; purging it here first"
  apt-get purge -y "$name" >/dev/null
fi
# What the package brings: its files, and the folders that are not here yet.
files=()
folders=()
while read -r path; do
  if [[ "$path" == */ ]]; then
    [ -d "$path" ] || folders+=("${path%/}")
  else
    [ ! -e "$path" ] || fail "$path is here before the package is installed"
    files+=("$path")
  fi
done < <(dpkg-deb --contents "$deb" | awk '{print substr($6, 2)}')
before=$(installed_packages)

cd "$(dirname "$deb")"
if ! apt-get install -y --no-install-recommends "./$(basename "$deb")" >apt.log 2>&1; then
  cat apt.log
  fail "apt-get install failed"
fi
[ "$(status_of "$name")" = installed ] || fail "$name is '$(status_of "$name")' after apt-get install"
for path in "${files[@]}"; do
  [ -e "$path" ] || fail "$path is missing after apt-get install"
done

# Without a display the installed program says so in one line and ends with status 1.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/sunmirrors >out.txt 2>err.txt || status=$?
[ "$status" -eq 1 ] || fail "/usr/bin/sunmirrors without a display ended with status $status"
[ ! -s out.txt ] || fail "it printed on stdout: $(cat out.txt)"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "it printed $(wc -l <err.txt) lines on stderr: $(cat err.txt)"
echo "install_remove: /usr/bin/sunmirrors without a display: status 1, '$(cat err.txt)'"

added=$(comm -13 <(echo "$before") <(installed_packages))
# shellcheck disable=SC2086  # one word per package
apt-get purge -y $added >apt.log 2>&1 || { cat apt.log; fail "apt-get purge failed"; }
[ -z "$(status_of "$name")" ] || [ "$(status_of "$name")" = not-installed ] ||
  fail "$name is '$(status_of "$name")' after apt-get purge"
for path in "${files[@]}" "${folders[@]}"; do
  [ ! -e "$path" ] || fail "$path is left after apt-get purge"
done
if compgen -G "/var/lib/dpkg/info/$name.*" >/dev/null; then
  fail "dpkg still keeps $(compgen -G "/var/lib/dpkg/info/$name.*")"
fi
[ "$(installed_packages)" = "$before" ] ||
  fail "the installed packages differ after purging: $(diff <(echo "$before") <(installed_packages))"
echo "install_remove: installed, ran and purged $name ($(wc -w <<<"$added") packages); none of its files is left"
