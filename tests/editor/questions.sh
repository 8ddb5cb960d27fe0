#!/usr/bin/env bash
# The editor's questions, by hand: tavrel-editor in its 1024 x 768 window on a larger virtual X display (Xvfb), on
# a copy of the sample game whose project file is cut short, driven only by real input events (xdotool). The damage
# is said at the start (its alert answered by Escape); with an object selected, Ctrl+S then asks whether to write
# over the damaged file, in a box the editor draws inside its own window (its three buttons with it): Escape and No
# keep the file, Return writes it. Quitting with unsaved changes asks once however often it is asked for, and
# SIGTERM ends the editor with the question open. The pictures are kept in WORK/shots.
#   questions.sh EDITOR WORK_FOLDER SAMPLE_GAME X_FRAMES
set -euo pipefail
editor=$1 work=$2 sample=$3 x_frames=$4
. "$(dirname "$0")/sample-game-window.sh"
project=$game/sample-game.tvp
head -c "$(($(stat -c %s "$project") / 2))" "$project" >"$work/cut.tvp"
cp "$work/cut.tvp" "$project"

question_place() { # sets qx, qy, qw, qh to the question box the editor draws inside its window, and checks that it
    # lies wholly inside the window, its three buttons with it; the desktop shows no box of its own
    window_place "question Damaged File" floating
    qx=$wx qy=$wy qw=$ww qh=$wh
    [ "$qx" -ge 0 ] && [ "$qy" -ge 0 ] && [ $((qx + qw)) -le 1024 ] && [ $((qy + qh)) -le 768 ] ||
        fail "the question lies at ${qw}x$qh+$qx+$qy, outside the 1024x768 window"
    local button
    for button in Yes No Cancel; do
        window_place "question button $button" floating
        [ "$wx" -ge "$qx" ] && [ "$wy" -ge "$qy" ] && [ $((wx + ww)) -le $((qx + qw)) ] &&
            [ $((wy + wh)) -le $((qy + qh)) ] || fail "its $button button lies at ${ww}x$wh+$wx+$wy, outside the box"
    done
    ! xwininfo -root -tree | grep -qF '"Damaged File"' || fail "the question came as a window of the desktop's own"
}
refusals() { # how many times the log said the damaged file was kept
    grep -acF "sample-game.tvp was not written over: it is damaged" "$work/editor.log" || true
}
wait_refusals() { # count
    wait_for "[ \"\$(refusals)\" -ge $1 ]" || fail "the question was not answered No or Cancel ($(refusals) refusals)"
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
# The alert's one button answers Escape (a quick tap, as a person gives it): were the alert still open, the
# question below would wait behind it and never be placed.
xdotool key Escape
settle

# With an object selected (its Inspector shown), Ctrl+S: the question, drawn by the editor inside its window in
# its own font. A quick tap of Escape answers Cancel: the file is kept as it was.
click 600 350
settle
shortcut ctrl s
question_place
shot 02-question
xdotool key Escape
wait_refusals 1
frames 3
cmp -s "$work/cut.tvp" "$project" || fail "the damaged project file was written over after Escape"
shot 03-cancelled

# Asked again at the next save; a click on No keeps the file too.
shortcut ctrl s
question_place
window_place "question button No" floating
click $((wx + ww / 2)) $((wy + wh / 2))
wait_refusals 2
cmp -s "$work/cut.tvp" "$project" || fail "the damaged project file was written over after No"

# And Return answers Yes: the project file is written over with what the editor holds.
shortcut ctrl s
question_place
xdotool keydown Return
frames 2
xdotool keyup Return
wait_for '! cmp -s "$work/cut.tvp" "$project"' || fail "Yes did not write the project file"
[ "$(refusals)" -eq 2 ] || fail "Yes was taken for a refusal"
frames 3
shot 04-written

# Quitting with unsaved changes (Alt+F4) asks inside the window too; asked again while it is shown, no second
# question comes, and the editor stays; SIGTERM then ends it cleanly, the question unanswered.
click 600 350
shortcut Delete
wait_title "Shore.sne*"
shortcut alt F4
window_place "question Unsaved Changes" floating
[ "$wx" -ge 0 ] && [ "$wy" -ge 0 ] && [ $((wx + ww)) -le 1024 ] && [ $((wy + wh)) -le 768 ] ||
    fail "the quitting question lies at ${ww}x$wh+$wx+$wy, outside the window"
asked=$(grep -ac "floating question Unsaved Changes" "$work/editor.log")
shortcut alt F4
settle
[ "$(grep -ac "floating question Unsaved Changes" "$work/editor.log")" = "$asked" ] || fail "a second question was shown"
kill -0 "$editor_pid" 2>/dev/null || fail "the editor closed while its question waited"
shot 05-quitting-asked

end_editor
echo "questions: ok ($(ls "$work/shots" | wc -l) pictures in $work/shots)"
