# shellcheck shell=bash
# What scripts/setup, scripts/web and scripts/windows share to build libraries from Debian's own
# sources: Debian 13's deb-src lines, the newest source version apt knows there, and a prefix kept
# between runs, built once under a lock. Sourced; $tag names the caller in messages, $jobs caps
# the build's jobs.

: "${tag:=sources}"
: "${jobs:=$(($(nproc) < 6 ? $(nproc) : 6))}"

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi

# Every library is taken from one Debian release: the first with SDL3 and SDL3_ttf, the same on
# every machine whatever its own release.
release=trixie

# What every SDL3 here is built with: static, video alone with its software renderer. No audio,
# camera, haptic, sensor, power, dialog or GPU; no OpenGL, OpenGL ES or Vulkan, so no GL, EGL or
# Vulkan library is ever loaded; no offscreen or dummy driver (the program shows on a display or
# not at all). The joystick code stays, never started, with its virtual driver alone: SDL 3.2.10
# without that driver does not link (SDL_joystick.c names it unguarded). Each caller adds its
# platform's part.
# shellcheck disable=SC2034 # the callers' to extend
sdl_common_options=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST_LIBRARY=OFF -DSDL_TESTS=OFF
  -DSDL_EXAMPLES=OFF -DSDL_INSTALL_DOCS=OFF
  -DSDL_AUDIO=OFF -DSDL_CAMERA=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI_JOYSTICK=OFF
  -DSDL_HIDAPI_LIBUSB=OFF -DSDL_VIRTUAL_JOYSTICK=ON -DSDL_SENSOR=OFF -DSDL_POWER=OFF
  -DSDL_DIALOG=OFF -DSDL_GPU=OFF -DSDL_RENDER_GPU=OFF -DSDL_RENDER_VULKAN=OFF
  -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_OFFSCREEN=OFF -DSDL_DUMMYVIDEO=OFF)
# SDL3_ttf without colour emoji, over libraries found, not vendored: one not found fails the build
# instead of being left out.
# shellcheck disable=SC2034
ttf_common_options=(-DSDLTTF_VENDORED=OFF -DSDLTTF_PLUTOSVG=OFF -DSDLTTF_SAMPLES=OFF
  -DSDLTTF_STRICT=ON -DSDLTTF_INSTALL=ON)
# freetype built here reads plain TrueType files; harfbuzz, where there is one, sits above it.
# shellcheck disable=SC2034
freetype_options=(-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)

# True when apt knows a source package from $release (its security and updates suites included).
release_knows() {
  apt-cache madison "$1" 2>/dev/null |
    awk -F' [|] ' -v name="$1" -v release="$release" '
      { gsub(/^ +/, "", $1) }
      $1 == name && $3 ~ (" " release "(-updates|-security)?/[^ ]+ Sources$") { found = 1 }
      END { exit !found }'
}

# The deb-src stanzas for $release: the machine's own Debian archives (their URIs, as apt lists
# them) with each suite's release renamed, bookworm-security to trixie-security; no backports.
# Only sources: no package of $release can be installed through them.
release_src_stanzas() {
  apt-cache policy | awk -v release="$release" '
    $1 ~ /^-?[0-9]+$/ && NF >= 4 { uri = $2; suite = $3; sub(/\/.*/, "", suite); next }
    / release / && /[ ,]o=Debian,/ && uri != "" && suite ~ /^[^-]+(-updates|-security)?$/ {
      sub(/^[^-]+/, release, suite)
      if (!((uri, suite) in seen)) { seen[uri, suite] = 1; suites[uri] = suites[uri] " " suite }
      uri = ""
    }
    END { for (u in suites) print u suites[u] }' | sort |
    while read -r uri suites; do
      printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n' "$uri" "$suites"
      if [ -f /usr/share/keyrings/debian-archive-keyring.gpg ]; then
        printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
      fi
      printf '\n'
    done
}

# apt-get source needs deb-src lines of $release; Debian 12 has no SDL3 of its own to take.
ensure_release_src() {
  release_knows libsdl3 && return 0
  # A fresh machine may have no package lists yet, and so no archives to name.
  if ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
    "${as_root[@]}" apt-get update >/dev/null
  fi
  local stanzas
  stanzas=$(release_src_stanzas)
  if [ -z "$stanzas" ]; then
    echo "$tag: apt lists no Debian archive to take $release's sources from" >&2
    exit 1
  fi
  echo "$tag: adding deb-src lines for Debian's $release, where the libraries' sources are"
  printf '%s\n' "$stanzas" |
    "${as_root[@]}" tee "/etc/apt/sources.list.d/sunmirrors-$release-src.sources" >/dev/null
  "${as_root[@]}" apt-get update >/dev/null
  release_knows libsdl3 || { echo "$tag: apt knows no libsdl3 in $release" >&2; exit 1; }
}

# The newest version of a source package in $release's suites.
source_version() {
  local best="" version
  for version in $(apt-cache madison "$1" 2>/dev/null |
    awk -F' [|] ' -v name="$1" -v release="$release" '
      { gsub(/^ +/, "", $1) }
      $1 == name && $3 ~ (" " release "(-updates|-security)?/[^ ]+ Sources$") { print $2 }'); do
    if [ -z "$best" ] || dpkg --compare-versions "$version" gt "$best"; then
      best=$version
    fi
  done
  [ -n "$best" ] || { echo "$tag: apt knows no source package $1 in $release" >&2; exit 1; }
  echo "$best"
}

# The key of a prefix, a folder name: the parts joined, without the characters versions carry
# that paths are better without.
prefix_key() {
  local IFS=_ key
  key="$*"
  echo "${key//[:~]/_}"
}

# The hash of a prefix's options: any change to them makes a new prefix.
options_hash() {
  printf '%s\n' "$@" | md5sum | cut -c1-8
}

# Opens the prefix $1/$2 under the lock that every clone on the machine shares: one builds it
# while the others wait. Sets $prefix; true when it is built already.
open_prefix() {
  mkdir -p "$1"
  prefix=$1/$2
  exec 9>"$1/lock"
  flock 9
  [ -f "$prefix/.complete" ]
}

# Fetches the given sources (package=version ...) into a work folder of the cache, $work, and
# empties the prefix for them. The folder goes on success and on a failed fetch, and stays with
# its log when a build fails.
start_prefix() {
  work=$(mktemp -d "$(dirname "$prefix")/work.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  rm -rf "$prefix"
  mkdir -p "$prefix"
  (
    cd "$work" || exit 1
    apt-get source --only-source "$@" >"$work/apt-source.log" 2>&1 ||
      { cat "$work/apt-source.log" >&2; exit 1; }
  )
  # Each library's Debian copyright file, for those who ship what is built from it.
  local package
  for package in "$@"; do
    package=${package%%=*}
    mkdir -p "$prefix/share/doc/$package"
    cp "$(unpacked_source "$work" "$package")/debian/copyright" "$prefix/share/doc/$package/"
  done
}

# Builds one library from its unpacked source into the prefix: name, source package, cmake
# options. $cmake_wrapper (emcmake) and $cmake_common (a toolchain) are the caller's.
cmake_wrapper=()
cmake_common=()
build_library() {
  local name=$1 source start=$SECONDS log=$work/build.log
  source=$(unpacked_source "$work" "$2")
  shift 2
  if ! { nice -n 10 "${cmake_wrapper[@]}" cmake -S "$source" -B "$work/build-$name" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    "${cmake_common[@]}" "$@" &&
    nice -n 10 cmake --build "$work/build-$name" --parallel "$jobs" &&
    cmake --install "$work/build-$name"; } >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "$tag: building $name failed; the whole log is $log" >&2
    trap - EXIT
    exit 1
  fi
  echo "$tag:   $name ($((SECONDS - start)) s)"
}

# Fails unless SDL's configure kept each of the given video drivers (X11 WAYLAND ...): it quietly
# leaves out any whose headers it does not find.
require_sdl_drivers() {
  local config=$work/build-SDL3/include-config-release/build_config/SDL_build_config.h driver
  for driver; do
    if ! grep -q "^#define SDL_VIDEO_DRIVER_$driver 1" "$config"; then
      echo "$tag: SDL3 was configured without its $driver driver; the log is $work/build.log" >&2
      trap - EXIT
      exit 1
    fi
  done
}

# Lets the other clones at the prefix.
close_prefix() {
  flock -u 9
}

# Marks the prefix complete.
finish_prefix() {
  touch "$prefix/.complete"
  rm -rf "$work"
  trap - EXIT
  close_prefix
}

# The unpacked source folder of a package under a folder, after apt-get source there.
unpacked_source() {  # folder, source package
  find "$1" -maxdepth 1 -type d -name "$2-[0-9]*" | head -n 1
}
