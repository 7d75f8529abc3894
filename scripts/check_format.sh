#!/usr/bin/env bash
# Checks that the C and C++ sources are as clang-format writes them, each by the .clang-format nearest to it
# (the engine's at the top, the wizard's in wizard/, which its tests in tests/wizard/ link to); run by CI.
#   scripts/check_format.sh          lists the files that differ and fails when there is one
#   scripts/check_format.sh --fix    rewrites them instead
# The formatter is Debian's clang-format (scripts/setup.sh format); another version may format otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/script_output.sh
# --fix once, and no other word: a word the script does not take is refused before anything is done.
fix=no
words=()
for word in "$@"; do
  if [ "$word" = --fix ] && [ "$fix" = no ]; then fix=yes; else words+=("$word"); fi
done
script_words scripts/check_format.sh "${words[@]}"
script_most check_format.sh 0 "${words[@]}"

# Every folder of C and C++ sources is kept formatted.
folders=(bench engine examples exporter platform player reader support tests tools web wizard)

bash scripts/setup.sh format
mapfile -t files < <(git ls-files -- "${folders[@]}" | grep -E '\.(c|cc|cpp|h|hpp)$')
if [ "$fix" = yes ]; then
  clang-format -i --style=file "${files[@]}"
  exit 0
fi
differing=()
for f in "${files[@]}"; do
  clang-format --style=file "$f" | cmp -s - "$f" || differing+=("$f")
done
if [ ${#differing[@]} -gt 0 ]; then
  echo "not formatted as clang-format ($(clang-format --version)) writes them; scripts/check_format.sh --fix rewrites them:" >&2
  printf '  %s\n' "${differing[@]}" >&2
  exit 1
fi
echo "formatted: ${#files[@]} files in ${folders[*]}"
