#!/usr/bin/env bash
# Every script of scripts/ reads its words before it does anything, run on a copy of the folder with cmake,
# ctest, clang-format and the package tools replaced by stand-ins that note their calls: -h and --help print
# its usage alone, an option it does not know and a word beyond those it takes are refused with one line and
# status 2, and nothing is set up, configured, built or run for them. The main job, which hands its words to
# kirohost, refuses exactly the command lines kirohost refuses, in kirohost's words, before its set-up, answers
# --version as kirohost does, and refuses a scene or script file kirohost cannot read, before its set-up too.
#   tests/scripts/words_test.sh SOURCE_DIR KIROHOST
set -euo pipefail
root=$1
kirohost=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tree" "$work/caller"
cp -R "$root/scripts" "$work/tree/scripts"
cp "$root/CMakeLists.txt" "$work/tree/"  # the project's version
calls=$work/calls

# A stand-in notes its name and its arguments, one call a line; a build fails, so that a main job that got
# past its words stops there.
for tool in cmake ctest clang-format dpkg-query apt-get xvfb-run Xvfb git taskset; do
  cat >"$work/bin/$tool" <<STUB
#!/bin/sh
{ printf '%s' "$tool"; for a in "\$@"; do printf ' [%s]' "\$a"; done; echo; } >>"$calls"
[ "$tool" = dpkg-query ] && printf 'install ok installed'
[ "$tool" = cmake ] && [ "\$1" = --build ] && exit 1
exit 0
STUB
  chmod +x "$work/bin/$tool"
done
export PATH="$work/bin:$PATH"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs a script of the copy by its own interpreter from the caller's folder; sets status, output, called.
run() {
  local script=$1
  shift
  local interpreter=bash
  case $script in
    *.py) interpreter=python3 ;;
    *) [ "$(head -n 1 "$work/tree/scripts/$script")" != "#!/bin/sh" ] || interpreter=sh ;;
  esac
  [ "$script" != script_output.sh ] || interpreter=sh
  : >"$calls"
  output=$(cd "$work/caller" && "$interpreter" "$work/tree/scripts/$script" "$@" 2>&1) && status=0 || status=$?
  called=$(cat "$calls")
}

# A word beyond each script's usage, after the words it does take.
extra_words() {
  case $1 in
    api_sequences.sh) echo "1 1 1 dir extra" ;;
    bench_compare.sh | play_exporter_window.sh) echo "3 1 extra" ;;
    wizard_screenshots.sh) echo "build out file extra" ;;
    test.sh) echo "default extra" ;;
    bench_table.py) echo "folder 1 extra" ;;
    check_format.sh) echo "fix" ;;
    demo.sh | main_job.sh | script_output.sh | setup.sh | check_layers.py | script_words.py) echo "extra" ;;
    *) echo "" ;;
  esac
}

esc=$(printf '\033')
for path in "$root"/scripts/*.sh "$root"/scripts/*.py; do
  script=$(basename "$path")
  for help in --help -h; do
    run "$script" "$help"
    [ "$status" = 0 ] || fail "$script $help ended $status saying: $output"
    case $output in *"$script"*) ;; *) fail "$script $help prints no usage naming it: $output" ;; esac
    [ -z "$called" ] || fail "$script $help called: $called"
  done
  run "$script" "--fr${esc}ob"
  [ "$status:$output" = "2:$script: unknown option '--fr\\u001bob' ($script --help tells more)" ] ||
    fail "$script --fr<ESC>ob ended $status saying: $output"
  [ -z "$called" ] || fail "$script --fr<ESC>ob called: $called"
  words=$(extra_words "$script")
  if [ -z "$words" ]; then
    fail "$script: the test names no word beyond its usage"
    continue
  fi
  # shellcheck disable=SC2086
  run "$script" $words
  last=${words##* }
  case $status:$output in
    "2:$script: "*"'$last'"*) ;;
    *) fail "$script $words ended $status saying: $output" ;;
  esac
  [ "$(printf '%s\n' "$output" | wc -l)" = 1 ] || fail "$script $words said more than one line: $output"
  [ -z "$called" ] || fail "$script $words called: $called"
done

# The files the command lines below name, which the main job finds from the top of its tree, where it runs.
: >"$work/tree/a.json"
: >"$work/tree/y"
: >"$work/tree/--quiet"
: >"$work/tree/-x"

# The main job against kirohost itself, whose --version answers once the words are read (and is refused with
# them). A command line is one entry, its words split at '|'.
lines=(
  "--bogus" "-x" "-qx" "-q-" "-qq" "--fr${esc}ob" "--hos|4" "--frob=1"
  "--host|9" "--host|03" "--host=4" "--host|-3" "--host|4x" "--host=" "--host|99999999999" "--host"
  "--scene" "--scene|--quiet" "--scene=--quiet" "--scene=" "--scene|-q" "--scene|-x" "--scene|a.json"
  "stray" "--" "--|x" "-" "--out|o|extra"
  "--ticks|abc" "--ticks|-0" "--ticks|0" "--ticks|72000" "--ticks|72001" "--ticks|-1" "--ticks|007"
  "--seconds|1.5" "--seconds|3600" "--seconds|3600.0" "--seconds|3600.01" "--seconds|." "--seconds|1e3"
  "--seconds|.5" "--seconds|5." "--seconds|-2" "--seconds|1.2.3" "--seconds|0003600"
  "--quiet=1" "--wizard=yes" "--out=" "--out|--wizard" "--out|-q" "--modules=" "--modules|m"
  "--ticks|3|--script|x" "--seconds|1|--script|x" "--print-script|--script|y" "--script|y" "--script="
  "--version|--bogus" "--quiet|--wizard|--host|6|--out|o|--ticks|0" "--scene=a.json|--out=o|--print-script"
  "--scene|none.json|--scene|a.json"
)
for line in "${lines[@]}"; do
  IFS='|' read -r -a words <<<"$line"
  kirohost_said=$("$kirohost" --version "${words[@]}" 2>&1 >/dev/null) && kirohost_status=0 || kirohost_status=$?
  run main_job.sh "${words[@]}"
  if [ "$kirohost_status" = 2 ]; then
    # kirohost's words for it, with the hint of each program.
    said=${kirohost_said#kirohost: }
    said=${said% (kirohost --help lists the options)}
    said=${said/; kirohost --help lists the options)/)}
    [ "$status:$output" = "2:main_job.sh: $said (main_job.sh --help tells more)" ] ||
      fail "main_job.sh $line ended $status saying '$output'; kirohost says '$kirohost_said'"
    [ -z "$called" ] || fail "main_job.sh $line, which kirohost refuses, called: $called"
  else
    [ "$kirohost_status" = 0 ] || fail "kirohost --version $line ended $kirohost_status: $kirohost_said"
    case $called in
      "dpkg-query "*) ;;
      *) fail "main_job.sh $line, which kirohost takes, ended $status before its set-up: $output" ;;
    esac
  fi
done

# --version and -V are answered as kirohost answers them, before anything is set up or built.
kirohost_version=$("$kirohost" --version)
for line in "--version" "-V" "-qV" "--quiet|--version|--host|5" "-V|--scene|/nonexistent.json"; do
  IFS='|' read -r -a words <<<"$line"
  run main_job.sh "${words[@]}"
  [ "$status:$output" = "0:$kirohost_version" ] || fail "main_job.sh $line ended $status saying: $output"
  [ -z "$called" ] || fail "main_job.sh $line called: $called"
done

# A scene or script file that kirohost cannot read ends the main job before its set-up, in kirohost's words for
# it and with its status; a relative one is found where the job runs, which is said.
mkdir -p "$work/inputs/folder.json"
mkfifo "$work/inputs/fifo.json"
ln -s "$work/inputs/gone.json" "$work/inputs/dangling.json"
truncate -s 17M "$work/inputs/large.json"
for line in "--scene|$work/inputs/none.json" "--scene|$work/inputs/folder.json" "--script|$work/inputs/folder.json" \
  "--scene=$work/inputs/fifo.json" "--script|$work/inputs/dangling.json" "--scene|$work/inputs/large.json" \
  "--scene|a.json|--script|$work/inputs/none.txt" "--scene|$work/inputs/none.json|--script|$work/inputs/none.txt" \
  "--scene|a.json|--scene|$work/inputs/none.json" \
  "--scene|none.json"; do
  IFS='|' read -r -a words <<<"$line"
  kirohost_said=$(cd "$work/tree" && "$kirohost" --out "$work/kirohost out" "${words[@]}" 2>&1 >/dev/null) &&
    kirohost_status=0 || kirohost_status=$?
  run main_job.sh "${words[@]}"
  said="main_job.sh: ${kirohost_said#kirohost: }"
  [[ $line != *none.json ]] || [[ $line == *"$work"/inputs/none.json ]] ||
    said="$said (a relative name is read from $work/tree, where the job runs)"
  [ "$kirohost_status" = 1 ] || fail "kirohost $line ended $kirohost_status: $kirohost_said"
  [ "$status:$output" = "1:$said" ] ||
    fail "main_job.sh $line ended $status saying '$output'; kirohost says '$kirohost_said'"
  [ -z "$called" ] || fail "main_job.sh $line, whose file kirohost cannot read, called: $called"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "every script reads its words before it does anything; the main job refuses what kirohost refuses"
