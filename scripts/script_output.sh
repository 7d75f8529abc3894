# What the scripts print, read by each with ". scripts/script_output.sh" (POSIX sh, for sh and bash alike):
#   printable TEXT               TEXT as the tools print a name (support/include/support/printable.h): each control
#                                character as \u001b, each byte that is not UTF-8 as \xe9, the rest as it is
#   progress_begin NAME LOG WHAT starts the log LOG (its folder made, the log emptied) and says that the output
#                                of WHAT goes there; NAME is the script's, which starts each line it prints
#   progress_stage TITLE CMD...  says "NAME: TITLE" and runs CMD with its output in the log
#   progress_build TITLE CMD...  the same for a build, showing its percentage: rewritten in place on a
#                                terminal, else each further tenth once
# Both stop the script when CMD fails, showing the end of the log, where its error is.
#   script_words SCRIPT WORD...  what a script of plain words (a folder, a count, a group) does with its own:
#                                -h or --help prints SCRIPT's opening comment, its usage, and ends the script
#                                (status 0); another word that starts with "-" is refused as an unknown option
#                                (status 2), so that no option is taken for a folder or a count
#   script_most NAME MOST WORD...
#                                ends the script (status 2) with one line when it is given more than MOST
#                                words: a word beyond those its usage names would be taken for nothing
#   script_number NAME WHAT VALUE LOWEST [HIGHEST]
#                                ends the script (status 2) with one line unless VALUE is a whole number
#                                from LOWEST (to HIGHEST)
# Run on its own rather than read, it answers -h and --help with this text and refuses any other word.

progress_begin() {
  progress_name=$1
  progress_log=$2
  mkdir -p "$(dirname "$progress_log")"
  : >"$progress_log"
  echo "$progress_name: the output of $3 goes to $(printable "$progress_log")"
}

printable() {
  printf '%s' "$1" | od -An -v -tu1 | LC_ALL=C awk '
    { for (i = 1; i <= NF; i++) b[n++] = $i + 0 }
    END {
      i = 0
      while (i < n) {
        c = b[i]; len = 0; cp = c; low = 0
        if (c < 128) len = 1
        else if (c >= 194 && c <= 223) { len = 2; cp = c - 192; low = 128 }
        else if (c >= 224 && c <= 239) { len = 3; cp = c - 224; low = 2048 }
        else if (c >= 240 && c <= 244) { len = 4; cp = c - 240; low = 65536 }
        ok = len > 0 && i + len <= n
        for (k = 1; ok && k < len; k++) {
          d = b[i + k]
          if (d < 128 || d > 191) ok = 0
          else cp = cp * 64 + d - 128
        }
        if (ok && len > 1 && (cp < low || cp > 1114111 || (cp >= 55296 && cp <= 57343))) ok = 0
        if (!ok) { printf "\\x%02x", c; i++; continue }
        if (cp < 32 || (cp >= 127 && cp <= 159) || cp == 8232 || cp == 8233) printf "\\u%04x", cp
        else for (k = 0; k < len; k++) printf "%c", b[i + k]
        i += len
      }
    }'
}

# The end of the log and where the rest is, then the script stops.
progress_failed() {
  echo >&2
  tail -n 40 "$progress_log" >&2
  echo "$progress_name: $1 failed; the whole output is in $(printable "$progress_log")" >&2
  exit 1
}

progress_stage() {
  _title=$1
  shift
  echo "$progress_name: $_title"
  "$@" >>"$progress_log" 2>&1 || progress_failed "$_title"
}

# Copies the build's output into the log and shows its percentage.
progress_percentage() {
  _shown=-1
  while IFS= read -r _line; do
    printf '%s\n' "$_line" >>"$progress_log"
    case $_line in
      # The check of the globbed folders runs on every build, even one with nothing to do.
      *"Re-checking globbed directories"*) continue ;;
      '['*'%]'*) ;;
      *) continue ;;
    esac
    _percent=${_line#\[}
    _percent=${_percent%%\%\]*}
    _percent=${_percent##* }
    case $_percent in '' | *[!0-9]*) continue ;; esac
    if [ -t 1 ]; then
      printf '\r  %3d%%' "$_percent"
    elif [ $((_percent / 10)) -gt $((_shown / 10)) ] || [ "$_shown" -lt 0 ]; then
      printf ' %d%%' "$_percent"
    fi
    _shown=$_percent
  done
  [ "$_shown" -ge 0 ] || printf '  nothing to build'
  echo
}

progress_build() {
  _title=$1
  shift
  echo "$progress_name: $_title"
  # The build's status comes back through a file: a pipe's status is its last command's in a POSIX shell.
  _status=$(mktemp)
  { _code=0; NINJA_STATUS='[%p] ' "$@" 2>&1 || _code=$?; echo "$_code" >"$_status"; } | progress_percentage
  _code=$(cat "$_status")
  rm -f "$_status"
  [ "$_code" = 0 ] || progress_failed "$_title"
}

script_words() {
  _script=$1
  shift
  for _word in "$@"; do
    case $_word in
      -h | --help)
        # The opening comment, without the interpreter's line and the comment marks.
        sed -n '1,/^[^#]/{/^#!/d;/^#/!d;s/^# \{0,1\}//;p;}' "$_script"
        exit 0
        ;;
    esac
  done
  for _word in "$@"; do
    case $_word in
      -*)
        _name=$(basename "$_script")
        _shown=$(printable "$_word")
        echo "$_name: unknown option '$_shown' ($_name --help tells more)" >&2
        exit 2
        ;;
    esac
  done
}

script_most() {
  _name=$1
  _most=$2
  shift 2
  [ $# -gt "$_most" ] || return 0
  shift "$_most"
  echo "$_name: unexpected word '$(printable "$1")' ($_name --help tells more)" >&2
  exit 2
}

script_number() {
  case $3 in
    '' | *[!0-9]*) _ok=no ;;
    *) _ok=yes ;;
  esac
  if [ "$_ok" = yes ] && [ "$3" -ge "$4" ] && { [ -z "${5:-}" ] || [ "$3" -le "$5" ]; }; then return 0; fi
  _range="a whole number from $4"
  [ -z "${5:-}" ] || _range="$_range to $5"
  echo "$1: $2 must be $_range, not '$(printable "$3")'" >&2
  exit 2
}

# Run on its own: this file's comment for -h or --help, and nothing to do with any other word.
case $0 in
  script_output.sh | */script_output.sh)
    script_words "$0" "$@"
    script_most script_output.sh 0 "$@"
    ;;
esac
