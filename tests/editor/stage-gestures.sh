#!/usr/bin/env bash
# Stage gestures one after another, by hand: tavrel-editor in a window on a virtual X display (Xvfb), on a copy
# of the sample game, driven only by real input events (xdotool). First, on the shore scene:
#   0. a wheel notch that comes with a jump onto the Inspector leaves the Stage's zoom; a quick Ctrl+Z (pressed and let go at once) right after a drag undoes it; two Ctrl+Z chords in one burst
#      (0 to 100 ms apart) undo two drags; the brass key, under the invisible walk area, is dragged on the sand;
# then a new scene gets three pictures dropped from the Project pane, and
#   1. a body drag moves its picture;
#   2. a corner handle scales a picture, and after it a body drag of the same picture and of another each
#      moves its picture;
#   3. the same after the Edit menu was opened and closed with Escape and the last drag undone.
# Each step's picture is kept in WORK/shots.
#   stage-gestures.sh EDITOR WORK_FOLDER SAMPLE_GAME X_FRAMES
set -euo pipefail
editor=$1 work=$2 sample=$3 x_frames=$4
. "$(dirname "$0")/sample-game-window.sh"

# Where things are in the window (1024 x 768, the default layout): the File menu and its New Scene item, the
# Edit menu; the Project pane's rows of barrel.png, crate.png and door.png, and where each is dropped on the
# stage; an empty place of the stage.
menu_file=(23 12) new_scene=(47 41) menu_edit=(63 12)
barrel_row=(100 106) crate_row=(100 316) door_row=(100 357)
barrel=(400 300) crate=(600 300) door=(500 600)
empty=(300 500)

# A 64 x 64 picture's place: the square around the point, a little larger than it.
around() { picture "$1" $(($2 - 40)) $(($3 - 40)) 80 80; }
# The pictures' places differ in this many pixels at least (a 64 x 64 picture; $pixels for a smaller one).
pixels=1500
moved_away() { # name x y: the picture that stood at the point is no longer there (the place shows the stage)
    around "$1-after" "$2" "$3"
    [ "$(differing "$1-before" "$1-after")" -gt "$pixels" ] || fail "$1: nothing moved away from ($2, $3)"
}
arrived() { # name x y: a picture now stands at the point, where the stage was empty before
    around "$1-arrived" "$2" "$3"
    [ "$(differing empty-place "$1-arrived")" -gt "$pixels" ] || fail "$1: nothing arrived at ($2, $3)"
}
body_drag() { # name x0 y0 x1 y1: a picture dragged by its body; it leaves its place and arrives at the new one
    local name=$1
    arrive "$4" "$5"
    around empty-place "$4" "$5"
    around "$name-before" "$2" "$3"
    drag "$2" "$3" "$4" "$5"
    settle
    arrive "${empty[@]}"
    settle
    moved_away "$name" "$2" "$3"
    arrived "$name" "$4" "$5"
}

start_editor Shore.sne
settle 10

# 0. A wheel notch that comes with a jump from the Stage onto the Inspector, in one batch, is the Inspector's:
# the Stage keeps its zoom. Over the Stage a notch zooms it, and the notch back undoes that.
stage_rect=(210 52 605 714) inspector=(900 200)
arrive 500 400
settle
picture 00-stage "${stage_rect[@]}"
xdotool mousemove --window "$window" "${inspector[@]}" click 5
frames 3
arrive 500 400
settle
picture 00-stage-after-jump "${stage_rect[@]}"
[ "$(differing 00-stage 00-stage-after-jump)" -le 0 ] || fail "the notch that came with the jump zoomed the Stage"
xdotool click 5
frames 3
picture 00-stage-zoomed "${stage_rect[@]}"
[ "$(differing 00-stage 00-stage-zoomed)" -gt 10000 ] || fail "a notch over the Stage did not zoom it"
xdotool click 4
frames 3
settle
picture 00-stage-back "${stage_rect[@]}"
[ "$(differing 00-stage 00-stage-back)" -le 100 ] || fail "the notch back did not undo the zoom"

# The sky dragged away and back: two steps. Undone by a quick tap, by two chords at once.
sky=(600 350) sky_away=(640 330)
drag "${sky[@]}" "${sky_away[@]}"
wait_title "Shore.sne*"
xdotool key --delay 0 ctrl+z
frames 5
wait_title "Shore.sne"
for delay in 0 30 100; do
    drag "${sky[@]}" "${sky_away[@]}"
    drag "${sky_away[@]}" "${sky[@]}"
    wait_title "Shore.sne*"
    xdotool key --delay "$delay" ctrl+z ctrl+z
    frames 5
    [ "$(title)" = "Shore.sne" ] || fail "two Ctrl+Z $delay ms apart did not undo two drags"
done
shot 00-chords
# The README's tour: the brass key, pressed on the Stage where the (invisible) walk area lies over it, is
# dragged somewhere else on the sand; one undo puts it back.
pixels=300 # the key is 45 x 22 pixels on the Stage
body_drag 00-brass-key 392 710 520 640
pixels=1500
wait_title "Shore.sne*"
shortcut ctrl z
wait_title "Shore.sne"

click "${menu_file[@]}"
click "${new_scene[@]}"
wait_title "Untitled Scene"
drag "${barrel_row[@]}" "${barrel[@]}"
drag "${crate_row[@]}" "${crate[@]}"
drag "${door_row[@]}" "${door[@]}"
wait_title "Untitled Scene*"
settle
shot 01-three-pictures

# 1. A body drag of the crate.
body_drag 02-crate "${crate[@]}" 650 200
shot 02-crate-dragged

# 2. The crate selected, its lower right corner handle dragged: it grows (the undo item says "Drag Control").
click 650 200
settle
picture 03-handle-before 560 110 200 200
drag 676 226 716 266
settle
arrive "${empty[@]}"
settle
picture 03-handle-after 560 110 200 200
[ "$(differing 03-handle-before 03-handle-after)" -gt 1000 ] || fail "the corner handle scaled nothing"
# Scaled about its upper left corner, the crate now covers the place beyond its old lower right corner.
picture 03-beyond 690 240 20 20
picture 03-beyond-empty 690 440 20 20
[ "$(differing 03-beyond 03-beyond-empty)" -gt 200 ] || fail "the corner handle did not grow the crate"
shot 03-scaled
# Then body drags: the scaled crate, the barrel, the crate again; each moves.
body_drag 04-crate-after-handle 660 210 660 420
body_drag 05-barrel-after-handle "${barrel[@]}" 300 200
body_drag 06-crate-again 660 420 720 560
shot 06-after-handle

# 3. The Edit menu opened and closed with Escape, the last drag undone; the next body drags still move.
click "${menu_edit[@]}"
settle
shortcut Escape
settle
shot 07-menu-closed
# Undone, the crate is back where the drag before took it.
around 08-undo-before 660 420
shortcut ctrl z
settle
arrive "${empty[@]}"
settle
around 08-undo-after 660 420
[ "$(differing 08-undo-before 08-undo-after)" -gt 1500 ] || fail "Ctrl+Z did not take the crate back"
body_drag 09-crate-after-undo 660 420 450 450
body_drag 10-barrel-after-undo 300 200 300 600
shot 10-after-undo

end_editor
echo "stage gestures: ok ($(ls "$work/shots" | wc -l) pictures in $work/shots)"
