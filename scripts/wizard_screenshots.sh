#!/usr/bin/env bash
# Runs the real kirowizard under Xvfb and takes a screenshot of each page and of its error messages
# (not part of ctest).
# Usage: scripts/wizard_screenshots.sh [build folder] [output folder] [exported file]
#   build folder   holds wizard/kirowizard (default build/default)
#   output folder  receives page0.png .. page4.png, tooltip.png, the error_*.png messages, published/ (what
#                  the wizard published) and setup.log (what the package set-up printed)
#                  (default <build folder>/wizard-screenshots)
#   exported file  the file the wizard is started on (default: a sample robot.skn made in a temporary folder)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/script_output.sh
script_words scripts/wizard_screenshots.sh "$@"
script_most wizard_screenshots.sh 3 "$@"
build="${1:-build/default}"
out="${2:-$build/wizard-screenshots}"
wizard="$build/wizard/kirowizard"
[ -x "$wizard" ] || { echo "no $(printable "$wizard"): build the kirowizard target first" >&2; exit 1; }

mkdir -p "$out"
out="$(cd "$out" && pwd)"
# The package manager's output goes to a log; only a failure shows its end.
if ! bash scripts/setup.sh screenshots > "$out/setup.log" 2>&1; then
  tail -n 20 "$out/setup.log" >&2
  echo "wizard_screenshots.sh: installing the packages failed; the whole output is in $(printable "$out/setup.log")" >&2
  exit 1
fi

work="$(mktemp -d)"
exported="${3:-$work/samples/robot.skn}"
if [ -z "${3:-}" ]; then
  mkdir -p "$work/samples"
  printf 'sample skinned mesh\n' > "$exported"
fi

# Xvfb picks a display number that no other server uses and writes it to fd 3 once it listens, so the
# wizard never lands on somebody else's display; no number means the server did not start.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wizard_pid=""
cleanup() {
  [ -n "$wizard_pid" ] && kill "$wizard_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
number="$(tr -dc '0-9' < "$work/display")"
if [ -z "$number" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
if ! xdpyinfo > /dev/null 2>&1; then
  echo "Xvfb on $DISPLAY does not answer" >&2
  exit 1
fi
echo "Xvfb on $DISPLAY"

title="Vendrel Exporter publish wizard"
# The buttons' centres inside the 756 x 435 window: "&Next >" and "&Cancel".
next_x=609; next_y=414; cancel_x=715; cancel_y=414

start_wizard() {
  QT_QPA_PLATFORM=xcb "$wizard" "$@" > "$work/wizard.log" 2>&1 &
  wizard_pid=$!
  window="$(xdotool search --sync --onlyvisible --name "$title" | head -1)"
  sleep 0.5
}
shoot() {
  sleep 0.4
  /usr/bin/import -window "$window" "$out/$1.png"
  echo "wrote $(printable "$out/$1.png")"
}
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
}
stop_wizard() {
  click "$cancel_x" "$cancel_y"
  for _ in $(seq 50); do kill -0 "$wizard_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$wizard_pid" 2>/dev/null; then
    echo "the wizard did not close on Cancel" >&2
    exit 1
  fi
  wait "$wizard_pid" || true
  wizard_pid=""
}

# Alone: the welcome page.
start_wizard
shoot page0
stop_wizard

# On an exported file: pages 1 to 4, and the immediate tooltip of the loader colour's "..." button.
start_wizard "\"$exported\""
shoot page1
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" 370 220
sleep 0.2
xdotool mousemove --window "$window" 380 224
sleep 1
/usr/bin/import -window root -crop "420x140+$((X + 250))+$((Y + 170))" "$out/tooltip.png"
echo "wrote $(printable "$out/tooltip.png")"
for page in 2 3 4; do
  click "$next_x" "$next_y"
  shoot "page$page"
done

# Picks a folder in the wizard's directory dialog ("..." beside the destination on the last page).
pick_destination() {
  click 380 163
  dialog="$(xdotool search --sync --onlyvisible --name "Select destination directory" | head -1)"
  sleep 0.8
  [ -n "${2:-}" ] && { /usr/bin/import -window "$dialog" "$out/$2.png"; echo "wrote $(printable "$out/$2.png")"; }
  xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool mousemove --window "$dialog" 300 358 click 1
  xdotool type --delay 20 "$1"
  # The first Return may only take the completer's suggestion; Return again accepts the folder.
  for _ in 1 2 3; do
    xdotool search --onlyvisible --name "Select destination directory" > /dev/null 2>&1 || break
    xdotool key Return
    sleep 0.8
  done
  if xdotool search --onlyvisible --name "Select destination directory" > /dev/null 2>&1; then
    echo "the directory dialog did not close" >&2
    exit 1
  fi
}
# "&Finish" that must fail: shoots the message box, closes it and checks that the wizard stayed open.
finish_with_error() {
  click "$next_x" "$next_y"
  box=""
  for _ in $(seq 50); do
    box="$(xdotool search --onlyvisible --name "$title" | grep -vx "$window" | head -1 || true)"
    [ -n "$box" ] && break
    sleep 0.1
  done
  if [ -z "$box" ]; then
    echo "no error message after Finish" >&2
    exit 1
  fi
  shoot_window "$box" "$1"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  sleep 0.5
  if ! kill -0 "$wizard_pid" 2>/dev/null; then
    echo "the wizard closed after a failed Finish" >&2
    exit 1
  fi
}
shoot_window() {
  sleep 0.4
  /usr/bin/import -window "$1" "$out/$2.png"
  echo "wrote $(printable "$out/$2.png")"
}

# Publish for real: pick the destination in the directory dialog, switch "View html" off (no browser
# here) and press "&Finish". First the folder vanishes after it was picked: the wizard says so and stays.
# Into the output folder, which stays: this script's own subfolder, emptied first.
published="$out/published"
rm -rf "$published"
mkdir -p "$published"
pick_destination "$published" destination_dialog
click 137 243
shoot page4_ready
rmdir "$published"
finish_with_error error_destination
shoot page4_after_error
mkdir -p "$published"
click "$next_x" "$next_y"
for _ in $(seq 50); do kill -0 "$wizard_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$wizard_pid" 2>/dev/null; then
  echo "the wizard did not close after Finish" >&2
  exit 1
fi
wait "$wizard_pid" || true
wizard_pid=""
echo "published into $(printable "$published"):"
ls -1 "$published" | sed 's/^/  /'

# A FIFO named like an exported file: refused with one message, nothing written, Cancel still works.
fifo="$work/samples/pipe.msh"
mkdir -p "$work/samples" "$work/fifo_out"
mkfifo "$fifo"
start_wizard "\"$fifo\""
for _ in 2 3 4; do click "$next_x" "$next_y"; sleep 0.3; done
pick_destination "$work/fifo_out"
click 137 243
finish_with_error error_not_regular
if [ -n "$(ls -A "$work/fifo_out")" ]; then
  echo "files were written for a FIFO" >&2
  exit 1
fi
stop_wizard
echo "wizard_screenshots.sh: the pictures are in $(printable "$out")"
