#!/usr/bin/env bash
# Runs the real kirowizard under Xvfb and takes a screenshot of each page (not part of ctest).
# Usage: scripts/wizard_screenshots.sh [build folder] [output folder] [exported file]
#   build folder   holds wizard/kirowizard (default build/default)
#   output folder  receives page0.png .. page4.png and tooltip.png (default <build folder>/wizard-screenshots)
#   exported file  the file the wizard is started on (default: a sample robot.skn made in a temporary folder)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
out="${2:-$build/wizard-screenshots}"
wizard="$build/wizard/kirowizard"
[ -x "$wizard" ] || { echo "no $wizard: build the kirowizard target first" >&2; exit 1; }

bash scripts/setup.sh screenshots

work="$(mktemp -d)"
mkdir -p "$out"
exported="${3:-$work/samples/robot.skn}"
if [ -z "${3:-}" ]; then
  mkdir -p "$work/samples"
  printf 'sample skinned mesh\n' > "$exported"
fi

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wizard_pid=""
cleanup() {
  [ -n "$wizard_pid" ] && kill "$wizard_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1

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
  echo "wrote $out/$1.png"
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
echo "wrote $out/tooltip.png"
for page in 2 3 4; do
  click "$next_x" "$next_y"
  shoot "page$page"
done

# Publish for real: pick the destination in the directory dialog, switch "View html" off (no browser
# here) and press "&Finish".
published="$work/published"
mkdir -p "$published"
click 380 163
dialog="$(xdotool search --sync --onlyvisible --name "Select destination directory" | head -1)"
sleep 0.8
/usr/bin/import -window "$dialog" "$out/destination_dialog.png"
echo "wrote $out/destination_dialog.png"
xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool mousemove --window "$dialog" 300 358 click 1
xdotool type --delay 20 "$published"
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
click 137 243
shoot page4_ready
click "$next_x" "$next_y"
for _ in $(seq 50); do kill -0 "$wizard_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$wizard_pid" 2>/dev/null; then
  echo "the wizard did not close after Finish" >&2
  exit 1
fi
wait "$wizard_pid" || true
wizard_pid=""
echo "published into $published:"
ls -1 "$published" | sed 's/^/  /'
