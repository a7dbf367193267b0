#!/usr/bin/env bash
# Takes docs/screenshots/main-window.png: the built program in a private X server, with a little
# Japanese text typed into it and a command run.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/korvan ] || scripts/build.sh
out=docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r build/korvan "$work/"
[ -f build/comlist.sys ] && cp build/comlist.sys "$work/"
display=":$((200 + RANDOM % 500))"
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp &
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"
unset QT_QPA_PLATFORM
"$work/korvan" &
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^Korvan - ' 2>/dev/null | head -n1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
xdotool mousemove --window "$window" 200 150 click 1
xdotool type --delay 120 "吾輩は猫である。名前はまだ無い。"
xdotool key Return
xdotool type --delay 120 "どこで生れたかとんと見当がつかぬ。"
xdotool mousemove --window "$window" 200 380 click 1
xdotool type --delay 120 "count_all_words>>"
xdotool key Return
sleep 0.5
import -window "$window" "$out/main-window.png"
echo "wrote $out/main-window.png"
