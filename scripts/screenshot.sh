#!/usr/bin/env bash
# Takes the pictures in docs/screenshots: the built program in a private X server with a
# Japanese sample document, a command run, the memo in a viewer, the search window, the text
# editor's context menu, and the main window at a device pixel ratio of 2.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/korvan ] || scripts/build.sh
out=docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp build/korvan "$work/"
[ -f build/comlist.sys ] && cp build/comlist.sys "$work/"
[ -d build/include ] && cp -r build/include "$work/"
printf '%s\r\n' "吾輩は猫である。名前はまだ無い。" \
    "どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。" \
    "吾輩はここで始めて人間というものを見た。" "" "――夏目漱石「吾輩は猫である」より" |
    iconv -f UTF-8 -t CP932 > "$work/猫.txt"

display=":$((200 + RANDOM % 500))"
Xvfb "$display" -screen 0 2048x1536x24 -nolisten tcp &
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"
unset QT_QPA_PLATFORM

# Waits for a window whose title matches $1 and prints its id.
window() {
    local id=""
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1) && [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { echo "no window $1" >&2; exit 1; }
    echo "$id"
}
shot() {
    sleep 0.7
    import -window "$1" "$out/$2"
    echo "wrote $out/$2"
}

"$work/korvan" "$work/猫.txt" &
main=$(window '^Korvan - 猫.txt$')
# The command editor is the bottom of the window.
command_editor() { xdotool mousemove --window "$main" 240 380 click 1; }
command_editor
xdotool type --delay 60 "count_word=吾輩>>"
xdotool key Return
shot "$main" main-window.png

command_editor
xdotool key ctrl+a
xdotool type --delay 60 "print=memo>明日の打ち合わせは十時から。資料は三部。>>"
xdotool key Return
xdotool type --delay 60 "scan=memo>new>>"
xdotool key Return
viewer=$(window '^Krvan$')
xdotool windowmove "$viewer" 600 120
shot "$viewer" viewer-memo.png
xdotool windowunmap "$viewer"

# The tool bar sits under the menu bar; 検索 is its fourth button.
xdotool mousemove --window "$main" 112 36 click 1
search=$(window '^Korvan Search$')
xdotool windowmove "$search" 600 120
sleep 0.3
xdotool mousemove --window "$search" 160 40 click 1
xdotool type --delay 60 "猫"
shot "$search" search-window.png
xdotool windowunmap "$search"

xdotool mousemove --window "$main" 200 150 click 3
sleep 0.7
# The menu is a window of its own: take the screen around both, the empty screen made grey.
import -window root -crop 560x520+90+90 +repage "$work/menu.png"
convert "$work/menu.png" -fill '#d8dde3' -draw 'color 0,0 floodfill' "$out/context-menu.png"
echo "wrote $out/context-menu.png"
xdotool key Escape
kill %2 2>/dev/null || true
sleep 0.5

QT_SCALE_FACTOR=2 "$work/korvan" "$work/猫.txt" &
hidpi=$(window '^Korvan - 猫.txt$')
shot "$hidpi" main-window-2x.png
kill %3 2>/dev/null || true
sleep 0.5

# The manuscript window on a text with ruby, dots and Latin, opened by its command.
{
    printf '%s\r\n' "　｜吾輩《わがはい》は猫である。名前《なまえ》はまだ無い。［＃「無い」に傍点］" \
        "　どこで生れたかとんと見当《けんとう》がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。" \
        "　吾輩はここで始めて人間というものを見た。しかもあとで聞くとそれは書生という人間中で一番獰悪《どうあく》な種族であったそうだ。" \
        "　ただ彼の掌《てのひら》に載せられてスーと持ち上げられた時何だかフワフワした感じがあったばかりである。［＃「掌」に傍点］" \
        "" "　1905年、「ホトトギス」に載った。本当か!?　100%だ。Natsume Soseki" "" "――夏目漱石「吾輩は猫である」より"
} | iconv -f UTF-8 -t CP932 > "$work/原稿.txt"
"$work/korvan" "$work/原稿.txt" &
main=$(window '^Korvan - 原稿.txt$')
command_editor
xdotool type --delay 60 "genko>>"
xdotool key Return
genko=$(window '^原稿用紙 ')
xdotool windowsize "$genko" 1200 880
shot "$genko" manuscript-page.png
