#!/usr/bin/env bash
# The main job on the built-in sample scene: builds the engine library, the four exporter builds, the stand-in
# host program kirohost, kirocheck, kiroplay and the wizard, and the engine and the page's player for the web
# (WebAssembly, build/wasm), then lets kirohost open the exporter on the sample, play its preview and save the
# files (build/kirohost/ unless --out says otherwise), and ends by making the scene's page (kiroplay --web, into
# web/ of that folder) and printing its address: open it in a browser. Any kirohost option may follow:
#   scripts/main_job.sh [--host 3|4|5|6] [--scene FILE.json] [--wizard] [--help] [--version] ...
# Its words, and the files of --scene and --script (relative to this folder's top, where it runs), are looked at
# before anything is installed or built. With --wizard the set-up also installs xvfb-run, and where no display is
# set kirohost runs under it.
# The set-up and the build show a line per stage (the build with its own percentage); what they print goes to
# build/main_job.log (scripts/script_output.sh).
set -euo pipefail
caller=$(pwd)
cd "$(dirname "$0")/.."
. scripts/script_output.sh

# Its help needs no build: this usage, and kirohost's options where kirohost is built already.
for argument in "$@"; do
  [ "$argument" = "--" ] && break
  # --help, or -h alone or among kirohost's other short options, -q and -V.
  if [ "$argument" = --help ] || { [[ $argument =~ ^-[qhV]+$ ]] && [[ $argument == *h* ]]; }; then
    sed -n '2,/^[^#]/{/^#/!d;s/^# \{0,1\}//;p;}' scripts/main_job.sh
    if [ -x build/default/tools/kirohost/kirohost ]; then
      echo
      exec ./build/default/tools/kirohost/kirohost --help
    fi
    echo "kirohost --help lists kirohost's options once the job has built it."
    exit 0
  fi
done

# kirohost's words, read as kirohost reads them (tools/kirohost/options.cpp), before anything is installed or
# built: an unknown option, a value missing, a value given to an option that takes none, a word that is no
# option, a value out of its range or options that exclude each other end the job at once (status 2), with
# kirohost's own words for it.
refuse() {
  echo "main_job.sh: $1 (main_job.sh --help tells more)" >&2
  exit 2
}
quoted() { printf "'%s'" "$(printable "$1")"; }
# A whole number as std::from_chars reads one into an int (a sign allowed, leading zeros too), within LOWEST
# to HIGHEST.
shopt -s extglob
whole_within() {
  local text=$1 digits value
  [[ $text =~ ^-?[0-9]+$ ]] || return 1
  digits=${text#-}
  digits=${digits##+(0)}
  [ -n "$digits" ] || digits=0
  [ ${#digits} -le 9 ] || return 1  # beyond every range here
  value=$((10#$digits))
  [ "${text:0:1}" != - ] || value=$((-value))
  [ "$value" -ge "$2" ] && [ "$value" -le "$3" ]
}
# A plain decimal number of seconds (digits with at most one point) up to an hour.
seconds_within_an_hour() {
  local text=$1 whole fraction
  [ -n "$text" ] && [ ${#text} -le 32 ] && [ "$text" != . ] && [[ $text =~ ^[0-9]*\.?[0-9]*$ ]] || return 1
  whole=${text%%.*}
  fraction=${text#"$whole"}
  whole=${whole##+(0)}
  [ ${#whole} -le 4 ] || return 1
  [ $((10#${whole:-0})) -lt 3600 ] || { [ $((10#${whole:-0})) -eq 3600 ] && [[ ! $fraction =~ [1-9] ]]; }
}
wizard=no
play=no
script=no
print_script=no
version=no
scene_file=""
script_file=""
out_dir=build/kirohost
words=("$@")
ended=no
for ((i = 0; i < ${#words[@]}; i++)); do
  word=${words[i]}
  if [ "$ended" = yes ] || [ ${#word} -lt 2 ] || [ "${word:0:1}" != - ]; then
    refuse "stray argument $(quoted "$word"): kirohost takes only options and their values (a scene file is given with --scene FILE, a script with --script FILE)"
  fi
  if [ "$word" = -- ]; then
    ended=yes
    continue
  fi
  if [ "${word:1:1}" != - ]; then
    for ((at = 1; at < ${#word}; at++)); do
      letter=${word:at:1}
      case $letter in
        q | h) ;;
        V) version=yes ;;
        -) refuse "unknown option '-'$([ ${#word} -le 2 ] || echo " in $(quoted "$word")")" ;;
        *) refuse "unknown option $(quoted "-$letter")$([ ${#word} -le 2 ] || echo " in $(quoted "$word")")" ;;
      esac
    done
    continue
  fi
  body=${word:2}
  name=${body%%=*}
  case $name in
    host | modules | scene | out | script | ticks | seconds)
      if [[ $body == *=* ]]; then
        value=${body#*=}
      elif [ $((i + 1)) -ge ${#words[@]} ]; then
        refuse "option --$(printable "$name") needs a value"
      else
        value=${words[i + 1]}
        if [[ $value == --* ]] || [[ $value =~ ^-[qh] ]]; then
          refuse "option --$name needs a value, not the option $(quoted "$value")"
        fi
        i=$((i + 1))
      fi
      case $name in
        host) whole_within "$value" 3 6 || refuse "--host takes 3, 4, 5 or 6, not $(quoted "$value")" ;;
        ticks)
          whole_within "$value" 0 72000 || refuse "--ticks takes a whole number from 0 to 72000, not $(quoted "$value")"
          play=yes
          ;;
        seconds)
          seconds_within_an_hour "$value" ||
            refuse "--seconds takes a number of seconds from 0 to 3600, not $(quoted "$value")"
          play=yes
          ;;
        scene)
          [ -n "$value" ] || refuse "--scene needs a file name"
          scene_file=$value
          ;;
        out)
          [ -n "$value" ] || refuse "--out needs a folder"
          out_dir=$value
          ;;
        script)
          [ -n "$value" ] || refuse "--script needs a file name"
          script=yes
          script_file=$value
          ;;
      esac
      ;;
    wizard | print-script | quiet | help | version)
      [[ $body != *=* ]] || refuse "option --$name takes no value"
      [ "$name" != wizard ] || wizard=yes
      [ "$name" != print-script ] || print_script=yes
      [ "$name" != version ] || version=yes
      ;;
    *) refuse "unknown option $(quoted "--$name")" ;;
  esac
done
if [ "$play" = yes ] && [ "$script" = yes ]; then
  refuse "--ticks and --seconds set the default script's play; a script of --script plays its own ticks"
elif [ "$print_script" = yes ] && [ "$script" = yes ]; then
  refuse "--print-script prints the default script, which --script replaces"
fi

# --version as kirohost answers it once built: the version the build gives it, that of the project.
if [ "$version" = yes ]; then
  sed -n 's/^project(Kiro VERSION \([^ )]*\).*/kirohost \1/p' CMakeLists.txt
  exit 0
fi

# The files of --scene and --script, looked at as kirohost reads them (tools/kirohost/input_file.cpp), so that
# one it cannot read ends the job now, in its words and with its status (1), not after the set-up and the build.
# A relative name is read from the folder of the job, which is said where the caller is elsewhere.
unreadable() {
  local where=""
  [ "${2:0:1}" = / ] || [ "$caller" -ef . ] ||
    where=" (a relative name is read from $(printable "$(pwd)"), where the job runs)"
  echo "main_job.sh: $(printable "$2"): $1$where" >&2
  exit 1
}
check_input() {
  local what=$1 file=$2
  if [ -L "$file" ] && [ ! -e "$file" ]; then
    unreadable "it is a symbolic link to $(printable "$(readlink -- "$file")"), which is not there" "$file"
  elif [ -d "$file" ]; then
    unreadable "is a folder, not a $what" "$file"
  elif [ ! -e "$file" ]; then
    unreadable "no such file" "$file"
  elif [ ! -f "$file" ]; then
    unreadable "is not a regular file" "$file"
  elif [ ! -r "$file" ]; then
    unreadable "cannot be read: Permission denied" "$file"
  elif [ "$what" = "scene file" ] && [ "$(stat -L -c %s -- "$file")" -gt $((16 << 20)) ]; then
    unreadable "larger than 16 MiB" "$file"
  fi
}
# kirohost reads the last of each option given, and its script before its scene.
[ -z "$script_file" ] || check_input script "$script_file"
[ -z "$scene_file" ] || check_input "scene file" "$scene_file"

progress_begin main_job.sh build/main_job.log "the set-up and the build"
if [ "$wizard" = yes ]; then
  progress_stage "installing the packages it needs, with xvfb-run for the wizard" \
    bash scripts/setup.sh build tests bench wizard web display
else
  progress_stage "installing the packages it needs" bash scripts/setup.sh
fi
# The web build first: the default build places its player module beside kiroplay and the wizard.
progress_stage "configuring the WebAssembly build (cmake --preset wasm)" cmake --preset wasm
progress_build "building the engine and the page's player for the web (WebAssembly)" cmake --build --preset wasm
progress_stage "configuring the build (cmake --preset default)" cmake --preset default
progress_build "building the engine library, the plug-in's four builds, kirohost, kirocheck, kiroplay and the wizard" \
  cmake --build --preset default --target kiroengine kirohost kirocheck kiroplay kirowizard
host=(./build/default/tools/kirohost/kirohost)
if [ "$wizard" = yes ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "main_job.sh: no display is set: the wizard runs under xvfb-run, where nobody sees it;" \
    "end it with kill and the process number kirohost prints" >&2
  host=(xvfb-run -a "${host[@]}")
fi
# The scene's page, made of the scene file this run saved (not one an earlier run left there).
started=$(mktemp build/main_job.started.XXXXXX)
trap 'rm -f "$started"' EXIT
status=0
"${host[@]}" "$@" || status=$?
[ "$status" = 0 ] && [ "$print_script" = no ] || exit "$status"
scene="$out_dir/scene.scn"
[ "$scene" -nt "$started" ] || exit 0
if page=$(./build/default/tools/kiroplay/kiroplay "$scene" --web "$out_dir/web"); then
  echo "main_job.sh: the scene plays in a browser: $page"
else
  echo "main_job.sh: the scene's page could not be made (above); its files are saved in $(printable "$out_dir")" >&2
  exit 1
fi
