#!/usr/bin/env bash
# Installs the engine and player components of a build into a fresh folder and builds the player's C example
# against that folder alone, once through pkg-config (kiroplayer, which requires kiroengine) and once through
# find_package(KiroPlayer). Both programs must load the installed libraries and play a scene file that
# kirohost exports into the same frames, byte for byte, as the in-tree example.
set -euo pipefail

fail() {
  echo "player_install_test: $*" >&2
  exit 1
}

flags=""
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || fail "option $1 needs a value"
  case "$1" in
    --build) build=$2 ;;
    --work) work=$2 ;;
    --config) config=$2 ;;
    --libdir) libdir_name=$2 ;;
    --example) example=$2 ;;
    --consumer) consumer=$2 ;;
    --reference) reference=$2 ;;
    --kirohost) kirohost=$2 ;;
    --scene) scene=$2 ;;
    --cc) cc=$2 ;;
    --pkg-config) pkg_config=$2 ;;
    --generator) generator=$2 ;;
    --flags) flags=$2 ;;
    *) fail "unknown option $1" ;;
  esac
  shift 2
done
read -r -a flag_words <<<"$flags"

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
libdir=$prefix/$libdir_name

for component in engine player; do
  cmake --install "$build" --config "$config" --prefix "$prefix" --component "$component" >>"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install of $component failed"; }
done
for file in "$libdir/libkiroplayer.so" "$libdir/pkgconfig/kiroplayer.pc" "$prefix/include/kiro/player.h" \
  "$libdir/cmake/KiroPlayer/KiroPlayerConfig.cmake" "$libdir/cmake/KiroPlayer/KiroPlayerConfigVersion.cmake"; do
  [ -e "$file" ] || fail "not installed: $file"
done
soname=$(objdump -p "$libdir/libkiroplayer.so" | awk '$1 == "SONAME" { print $2 }')
[ -n "$soname" ] || fail "libkiroplayer.so carries no soname"
[ -e "$libdir/$soname" ] || fail "no $soname beside libkiroplayer.so: programs linked to it would not load"
engine_headers=$(dirname "$example")/../engine/include/kiro
diff <( (cd "$engine_headers" && ls -- *.h; echo player.h) | sort) <(cd "$prefix/include/kiro" && ls | sort) ||
  fail "the installed headers are not the engine's public headers and player.h"

# Loads the installed libraries: the player's and, through it, the engine's, both from the installed folder.
check_loads_installed() {
  local program=$1 library found
  for library in libkiroplayer libkiroengine; do
    found=$(ldd "$program" | awk -v name="$library" 'index($1, name ".so") == 1 { print $3 }')
    case "$found" in
      "$libdir"/*) ;;
      *) fail "$program loads $library from '${found:-nowhere}', not from $libdir" ;;
    esac
  done
}

# A scene file as the main job exports it.
"$kirohost" --quiet --scene "$scene" --out "$work/exported" >"$work/kirohost.log" 2>&1 ||
  { cat "$work/kirohost.log"; fail "kirohost could not export $scene"; }
file=$work/exported/scene.scn
mkdir -p "$work/reference"
"$reference" "$file" "$work/reference" 4 >/dev/null || fail "the in-tree example failed"

play() {
  local program=$1 out=$2
  mkdir -p "$out"
  "$program" "$file" "$out" 4 >/dev/null || fail "$program failed"
  for frame in "$work/reference"/*.png; do
    cmp -s "$frame" "$out/$(basename "$frame")" ||
      fail "$program draws another frame than the in-tree example ($out/$(basename "$frame"))"
  done
}

# pkg-config: the installed .pc files alone tell where the headers and the libraries are.
mkdir -p "$work/pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
read -r -a cflags <<<"$("$pkg_config" --cflags kiroplayer)"
read -r -a libs <<<"$("$pkg_config" --libs kiroplayer)"
"$cc" -std=c11 -Wall -Wextra -pedantic -Werror "${flag_words[@]}" "${cflags[@]}" "$example" "${libs[@]}" \
  -o "$work/pkg-config/play_scene" || fail "the example does not build with pkg-config"
export LD_LIBRARY_PATH=$libdir
check_loads_installed "$work/pkg-config/play_scene"
play "$work/pkg-config/play_scene" "$work/pkg-config/frames"
unset LD_LIBRARY_PATH

# find_package: a CMake project of its own, told only the prefix; no package registry may answer.
cmake -S "$consumer" -B "$work/find_package" -G "$generator" -DCMAKE_BUILD_TYPE="$config" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$flags" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF \
  -DKIRO_EXAMPLE_SOURCE="$example" >"$work/find_package.log" 2>&1 ||
  { cat "$work/find_package.log"; fail "the consumer project does not configure"; }
for package in KiroPlayer KiroEngine; do
  grep -q "$package found in $libdir/cmake/$package\$" "$work/find_package.log" ||
    { cat "$work/find_package.log"; fail "find_package($package) did not take the installed package"; }
done
cmake --build "$work/find_package" >>"$work/find_package.log" 2>&1 ||
  { cat "$work/find_package.log"; fail "the example does not build with find_package"; }
check_loads_installed "$work/find_package/play_scene"
play "$work/find_package/play_scene" "$work/find_package/frames"
echo "player_install_test: the player's example built from $prefix with pkg-config and with find_package plays the in-tree frames"
