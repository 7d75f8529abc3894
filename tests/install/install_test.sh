#!/usr/bin/env bash
# Installs the engine component of a build into a fresh folder and builds the C example against that
# folder alone, once through pkg-config and once through find_package(KiroEngine). Both programs must
# load the installed library, run, and draw the same picture, byte for byte, as the in-tree example.
set -euo pipefail

fail() {
  echo "install_test: $*" >&2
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

# The install, as a user runs it, of the engine alone.
cmake --install "$build" --config "$config" --prefix "$prefix" --component engine >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
for file in "$libdir/libkiroengine.so" "$libdir/pkgconfig/kiroengine.pc" \
  "$libdir/cmake/KiroEngine/KiroEngineConfig.cmake" "$libdir/cmake/KiroEngine/KiroEngineConfigVersion.cmake"; do
  [ -e "$file" ] || fail "not installed: $file"
done
soname=$(objdump -p "$libdir/libkiroengine.so" | awk '$1 == "SONAME" { print $2 }')
[ -n "$soname" ] || fail "libkiroengine.so carries no soname"
[ -e "$libdir/$soname" ] || fail "no $soname beside libkiroengine.so: programs linked to it would not load"
headers_source=$(dirname "$example")/../engine/include/kiro
diff <(cd "$headers_source" && ls -- *.h) <(cd "$prefix/include/kiro" && ls) ||
  fail "the installed headers are not the public headers"

# Loads the installed library: the loader must resolve libkiroengine from the installed folder.
check_loads_installed() {
  local program=$1 found
  found=$(ldd "$program" | awk '$1 ~ /^libkiroengine\.so/ { print $3 }')
  [ "$found" = "$libdir/$soname" ] || fail "$program loads libkiroengine from '${found:-nowhere}', not from $libdir"
}

"$reference" "$work/reference.png" >/dev/null || fail "the in-tree example failed"

# pkg-config: the installed .pc file alone tells where the headers and the library are.
mkdir -p "$work/pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
read -r -a cflags <<<"$("$pkg_config" --cflags kiroengine)"
read -r -a libs <<<"$("$pkg_config" --libs kiroengine)"
"$cc" -std=c11 -Wall -Wextra -pedantic -Werror "${flag_words[@]}" "${cflags[@]}" "$example" "${libs[@]}" \
  -o "$work/pkg-config/lit_cube" || fail "the example does not build with pkg-config"
export LD_LIBRARY_PATH=$libdir
check_loads_installed "$work/pkg-config/lit_cube"
"$work/pkg-config/lit_cube" "$work/pkg-config.png" || fail "the example built with pkg-config failed"
unset LD_LIBRARY_PATH

# find_package: a CMake project of its own, told only the prefix; no package registry may answer.
cmake -S "$consumer" -B "$work/find_package" -G "$generator" -DCMAKE_BUILD_TYPE="$config" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$flags" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF \
  -DKIRO_EXAMPLE_SOURCE="$example" >"$work/find_package.log" 2>&1 ||
  { cat "$work/find_package.log"; fail "the consumer project does not configure"; }
grep -q "KiroEngine found in $libdir/cmake/KiroEngine\$" "$work/find_package.log" ||
  { cat "$work/find_package.log"; fail "find_package(KiroEngine) did not take the installed package"; }
cmake --build "$work/find_package" >>"$work/find_package.log" 2>&1 ||
  { cat "$work/find_package.log"; fail "the example does not build with find_package"; }
check_loads_installed "$work/find_package/lit_cube"
"$work/find_package/lit_cube" "$work/find_package.png" || fail "the example built with find_package failed"

for built in pkg-config find_package; do
  cmp -s "$work/reference.png" "$work/$built.png" ||
    fail "the example built with $built draws another picture than the in-tree one ($work/$built.png)"
done
echo "install_test: the example built from $prefix with pkg-config and with find_package draws the in-tree picture"
