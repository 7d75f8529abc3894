#!/usr/bin/env bash
# The scripts as a user calls them, with cmake, ctest and the package tools replaced by stand-ins that note
# their arguments: a build folder named on the command line that is not configured yet is configured itself
# (with the preset the script names), a relative one from the caller's folder; the configure and the build
# show their progress as the main job's do; scripts/test.sh leaves the number of parallel tests to an existing
# CTEST_PARALLEL_LEVEL; each takes --help and refuses an option it does not know.
#   tests/scripts/build_folders_test.sh SOURCE_DIR
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/caller"
calls=$work/calls

# A stand-in notes its name and its arguments, each in brackets, one call a line.
stand_in() {
  cat >"$work/bin/$1" <<STUB
#!/bin/sh
{ printf '%s' "$1"; for a in "\$@"; do printf ' [%s]' "\$a"; done; echo; } >>"$calls"
$2
STUB
  chmod +x "$work/bin/$1"
}
# cmake -B DIR makes the folder's cache, as a configure does; a build prints ninja's status lines, and fails
# when KIRO_STUB_BUILD_FAILS is set.
stand_in cmake 'if [ "$1" = --build ]; then
  echo "[ 10%] Building one.o"; echo "[ 55%] Building two.o"; echo "[100%] Linking it"
  [ -z "${KIRO_STUB_BUILD_FAILS:-}" ] || { echo "two.cpp:1: error: the stub fails"; exit 1; }
fi
while [ $# -gt 0 ]; do [ "$1" = -B ] && mkdir -p "$2" && : >"$2/CMakeCache.txt"; shift; done; exit 0'
stand_in ctest 'exit 0'
stand_in dpkg-query 'printf "install ok installed"'
stand_in apt-get 'exit 0'
export PATH="$work/bin:$PATH"

failures=0
expect() {  # expect WHAT LINE: the calls hold the line
  if ! grep -Fxq -- "$2" "$calls"; then
    echo "FAIL: $1: no call '$2' among:" >&2
    sed 's/^/    /' "$calls" >&2
    failures=$((failures + 1))
  fi
}
expect_not() {  # expect_not WHAT PATTERN: no call matches
  if grep -Eq -- "$2" "$calls"; then
    echo "FAIL: $1: a call matches '$2':" >&2
    sed 's/^/    /' "$calls" >&2
    failures=$((failures + 1))
  fi
}

# bench_compare.sh DIR and api_sequences.sh ... DIR: the folder given is configured and built, a relative
# one found from the caller's folder. (What they run next is no program here, so they stop there.)
cd "$work/caller"
: >"$calls"
KIRO_BENCH_KEYFRAMER=0 KIRO_BENCH_SOFTPIPE=0 sh "$root/scripts/bench_compare.sh" rel/bench 1 >/dev/null 2>&1 || true
expect "bench_compare.sh rel/bench" "cmake [--preset] [default] [-B] [$work/caller/rel/bench]"
expect "bench_compare.sh rel/bench" "cmake [--build] [$work/caller/rel/bench] [--target] [osmesa_compare] [keyframer_bench]"
: >"$calls"
sh "$root/scripts/api_sequences.sh" 1 1 1 "$work/stress" >/dev/null 2>&1 || true
expect "api_sequences.sh ... DIR" "cmake [--preset] [asan] [-B] [$work/stress]"
expect "api_sequences.sh ... DIR" "cmake [--build] [$work/stress] [--target] [kiro_stress_tests] [--] [-j4]"
# A folder configured already is only built.
: >"$calls"
sh "$root/scripts/api_sequences.sh" 1 1 1 "$work/stress" >/dev/null 2>&1 || true
expect_not "api_sequences.sh, configured" "\[--preset\]"

# bench_compare.sh and api_sequences.sh show their configure and build as the main job does: a line per stage
# and the build's percentage, what they print in a log beside the build; a failed build shows the log's end.
for script in bench_compare api_sequences; do
  rm -rf "$work/shown"
  case $script in
    bench_compare) words="$work/shown 1" ;;
    api_sequences) words="1 1 1 $work/shown" ;;
  esac
  # shellcheck disable=SC2086
  shown=$(KIRO_BENCH_KEYFRAMER=0 KIRO_BENCH_SOFTPIPE=0 sh "$root/scripts/$script.sh" $words 2>&1 || true)
  for line in "$script.sh: configuring $work/shown with" "$script.sh: building" " 10% 55% 100%"; do
    case $shown in
      *"$line"*) ;;
      *) echo "FAIL: $script.sh shows no '$line' in:"; printf '%s\n' "$shown" | sed 's/^/    /'
         failures=$((failures + 1)) ;;
    esac >&2
  done
  grep -q 'Building two.o' "$work/shown/$script.log" ||
    { echo "FAIL: $script.sh keeps no build output in $work/shown/$script.log" >&2; failures=$((failures + 1)); }
  failed=$(KIRO_STUB_BUILD_FAILS=1 KIRO_BENCH_KEYFRAMER=0 KIRO_BENCH_SOFTPIPE=0 sh "$root/scripts/$script.sh" \
    $words 2>&1) && status=0 || status=$?
  case $status:$failed in
    1:*"two.cpp:1: error: the stub fails"*"failed; the whole output is in $work/shown/$script.log"*) ;;
    *) echo "FAIL: $script.sh with a failing build ended $status saying:" >&2
       printf '%s\n' "$failed" | sed 's/^/    /' >&2
       failures=$((failures + 1)) ;;
  esac
done

# scripts/test.sh: the processors' count of tests at once, unless CTEST_PARALLEL_LEVEL says how many.
: >"$calls"
env -u CTEST_PARALLEL_LEVEL bash "$root/scripts/test.sh" >/dev/null 2>&1
expect "test.sh" "ctest [--preset] [default] [-j] [$(nproc)]"
# The WebAssembly build comes first, since the native suite compares its frames.
expect "test.sh" "cmake [--preset] [wasm]"
expect "test.sh" "cmake [--build] [--preset] [wasm]"
: >"$calls"
CTEST_PARALLEL_LEVEL=2 bash "$root/scripts/test.sh" asan >/dev/null 2>&1
expect "test.sh with CTEST_PARALLEL_LEVEL" "ctest [--preset] [asan]"

# The tests' unity builds: scripts/test.sh leaves the build folder's choice unless the environment makes one,
# and CI (.ci/run), which builds everything once, makes them for both builds.
: >"$calls"
env -u KIRO_UNITY_TESTS bash "$root/scripts/test.sh" >/dev/null 2>&1
expect "test.sh" "cmake [--preset] [default]"
: >"$calls"
KIRO_UNITY_TESTS=OFF bash "$root/scripts/test.sh" asan >/dev/null 2>&1
expect "test.sh with KIRO_UNITY_TESTS=OFF" "cmake [--preset] [asan] [-DKIRO_UNITY_TESTS=OFF]"
# The format check's formatter writes each file as it is.
stand_in clang-format 'for last in "$@"; do :; done; [ "$1" = --version ] || cat -- "$last"'
: >"$calls"
env -u KIRO_UNITY_TESTS -u CTEST_PARALLEL_LEVEL bash "$root/.ci/run" >/dev/null 2>&1 ||
  { echo "FAIL: .ci/run failed on the stand-ins" >&2; failures=$((failures + 1)); }
for preset in default asan; do
  expect ".ci/run" "cmake [--preset] [$preset] [-DKIRO_UNITY_TESTS=ON]"
  expect ".ci/run" "ctest [--preset] [$preset] [-j] [$(nproc)]"
done

# Each script's --help prints its usage and does nothing else: no set-up, no configure, no build, no run; an
# option it does not know, or a count that is no number, is refused with one line that shows the word as the
# tools print it (ESC as \u001b), before anything is done. The main job, which passes its options to
# kirohost, answers --help before its set-up and build as well.
esc=$(printf '\033')
for script in bench_compare api_sequences play_exporter_window wizard_screenshots test setup check_format main_job; do
  : >"$calls"
  help=$(cd "$work/caller" && bash "$root/scripts/$script.sh" --help 2>&1) && status=0 || status=$?
  case $status:$help in
    0:*"scripts/$script.sh"*) ;;
    *) echo "FAIL: $script.sh --help ended $status saying:" >&2; printf '%s\n' "$help" | sed 's/^/    /' >&2
       failures=$((failures + 1)) ;;
  esac
  expect_not "$script.sh --help" "."
  [ "$script" = main_job ] && continue
  : >"$calls"
  refused=$(cd "$work/caller" && bash "$root/scripts/$script.sh" "--fr${esc}ob" 2>&1) && status=0 || status=$?
  [ "$status:$refused" = "2:$script.sh: unknown option '--fr\u001bob' ($script.sh --help tells more)" ] ||
    { echo "FAIL: $script.sh --fr<ESC>ob ended $status saying: $refused" >&2; failures=$((failures + 1)); }
  expect_not "$script.sh with an unknown option" "."
done
for words in "bench_compare.sh:$work/b 1${esc}" "api_sequences.sh:x${esc}" "play_exporter_window.sh:9"; do
  script=${words%%:*}
  : >"$calls"
  # shellcheck disable=SC2086
  refused=$(cd "$work/caller" && bash "$root/scripts/$script" ${words#*:} 2>&1) && status=0 || status=$?
  case $status:$refused in
    2:"$script: "*" must be a whole number "*", not '"*"'") ;;
    *) echo "FAIL: $script ${words#*:} ended $status saying: $refused" >&2; failures=$((failures + 1)) ;;
  esac
  case $refused in *"$esc"*) echo "FAIL: $script printed a raw ESC" >&2; failures=$((failures + 1)) ;; esac
  expect_not "$script with a wrong count" "."
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "the scripts configure the folders they are given and keep CTEST_PARALLEL_LEVEL"
