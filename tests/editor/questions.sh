#!/usr/bin/env bash
# The desktop's questions over the editor, by hand: tavrel-editor in its 1024 x 768 window on a larger virtual X
# display (Xvfb), on a copy of the sample game whose project file is cut short, driven only by real input events
# (xdotool). The damage is said at the start; Ctrl+S then asks whether to write over the damaged file, in a box
# that lies wholly inside the editor's window (its three buttons with it); Cancel keeps the file as it was.
# The pictures are kept in WORK/shots.
#   questions.sh EDITOR WORK_FOLDER SAMPLE_GAME X_FRAMES
set -euo pipefail
editor=$1 work=$2 sample=$3 x_frames=$4
. "$(dirname "$0")/sample-game-window.sh"
project=$game/sample-game.tvp
head -c "$(($(stat -c %s "$project") / 2))" "$project" >"$work/cut.tvp"
cp "$work/cut.tvp" "$project"

# The start-up alert's OK button (the alert is centred on the window).
alert_ok=(692 448)

box_place() { # title: waits (at most a minute) for the desktop's box of that title; sets bx, by, bw, bh
    local deadline=$((SECONDS + 60)) line
    while [ "$SECONDS" -lt "$deadline" ]; do
        line=$(xwininfo -root -tree | grep -F "\"$1\"" | head -n 1 || true)
        if [ -n "$line" ]; then
            read -r bw bh bx by <<<"$(sed -E 's/.* ([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+) .*/\1 \2 \3 \4/' <<<"$line")"
            return 0
        fi
        sleep 0.1
    done
    fail "no box \"$1\" was shown"
}

"$editor" "$game" --scene Shore.sne >"$work/editor.out" 2>"$work/editor.log" &
editor_pid=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Shore.sne$' | head -n 1)
[ -n "$window" ] || fail "no editor window"
settle 10
read -r ww wh <<<"$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')"
[ "$ww" = 1024 ] && [ "$wh" = 768 ] || fail "the window is ${ww}x$wh, not 1024x768"
grep -q "sample-game.tvp is damaged" "$work/editor.log" || fail "the damaged project file was not said"
shot 01-damage-said
click "${alert_ok[@]}"
settle

# Ctrl+S: the question. The editor waits for its answer, so nothing here waits for the editor's frames.
xdotool keydown ctrl
frames 2
xdotool keydown s
frames 2
xdotool keyup s keyup ctrl
box_place "Damaged File"
timeout 10 import -window root -crop 1024x768+0+0 +repage "$work/shots/02-question.png"
[ "$bx" -ge 0 ] && [ "$by" -ge 0 ] && [ $((bx + bw)) -le "$ww" ] && [ $((by + bh)) -le "$wh" ] ||
    fail "the question lies at ${bw}x$bh+$bx+$by, outside the ${ww}x$wh window"
# Its three buttons lie on its last row, Cancel at the right: a click there answers.
xdotool mousemove $((bx + bw * 69 / 100)) $((by + bh * 85 / 100)) click 1
deadline=$((SECONDS + 60))
while xwininfo -root -tree | grep -qF '"Damaged File"'; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the question did not close on Cancel"
    sleep 0.1
done
frames 3
cmp -s "$work/cut.tvp" "$project" || fail "the damaged project file was written over after Cancel"
shot 03-answered

end_editor
echo "questions: ok ($(ls "$work/shots" | wc -l) pictures in $work/shots)"
