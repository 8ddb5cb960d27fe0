#!/usr/bin/env bash
# Input as quick hands, remote desktops and slow frames give it, by hand: tavrel-editor in a window on a virtual X
# display (Xvfb), on a copy of the sample game with its shore scene open, driven only by real input events
# (xdotool). Several events given in one xdotool call reach the editor together, as in one slow frame:
#   1. a pointer jump and a click in one batch, from over the stage to another pane and from one place of the
#      stage to an object: the press is taken where it lands, nothing moves; a jump, a press, a move and a
#      release in one batch drag the object the press landed on, as one undo step;
#   2. a shortcut tapped in well under a millisecond after the editor slept 1, 5 and 30 seconds: each lands;
#   3. thirty characters typed at thirty a second: all in the field two frames after the last;
#   4. menu items clicked over a Project pane row: the row stays unselected.
# Each step's picture is kept in WORK/shots.
#   quick-input.sh EDITOR WORK_FOLDER SAMPLE_GAME X_FRAMES
set -euo pipefail
editor=$1 work=$2 sample=$3 x_frames=$4
. "$(dirname "$0")/sample-game-window.sh"

# Where things are in the window (1024 x 768, the default layout): the stage's picture and three places of its
# full-screen sky, an empty place of the Tools pane's tab bar; the Project pane's filter and its button that clears it, its
# rows; the Add menu and four of its items, which open over the Project pane's rows.
stage_rect=(210 52 605 714) sky=(600 350) sky_far=(750 170)
tools_empty=(950 410)
project_filter=(108 69) project_filter_clear=(182 69) field_rect=(48 58 122 22) rows_rect=(2 95 185 290)
menu_add=(105 12) add_sprite_animation=(146 125) add_tag=(104 146) add_event_receiver=(140 104) add_notes=(111 314)
# The File menu and its Project Settings item; in that window (from its corner), the Title field and the close button.
menu_file=(23 12) file_settings=(68 200) settings_title=(342 76) settings_close=(682 12)

same_pictures() { # a b what [pixels]: the two pictures differ in no more than that many pixels (0 unless given)
    local count
    count=$(differing "$1" "$2")
    [ "$count" -le "${4:-0}" ] 2>/dev/null || fail "$3: $1.png and $2.png differ in $count pixels"
}
batch() { # xdotool commands given in one call: they reach the editor together
    xdotool "$@"
    frames 3
}

start_editor Shore.sne
settle 10
shot 01-shore

# 1. The sky selected, the pointer resting on it; then a jump to the Tools pane and a click there, in one batch.
click "${sky[@]}"
settle
picture 02-stage-before "${stage_rect[@]}"
batch mousemove --window "$window" "${tools_empty[@]}" click 1
[ "$(title)" = "Shore.sne" ] || fail "a click on the Tools pane that came with a jump changed the scene"
arrive "${sky[@]}"
settle
picture 03-stage-after-jump-away "${stage_rect[@]}"
same_pictures 02-stage-before 03-stage-after-jump-away "a click on the Tools pane that came with a jump"
# From elsewhere on the stage onto the selected sky, pressed and let go there: a click, not a drag over the jump.
arrive "${sky_far[@]}"
batch mousemove --window "$window" "${sky[@]}" click 1
settle
[ "$(title)" = "Shore.sne" ] || fail "a click on the stage that came with a jump changed the scene"
picture 04-stage-after-jump-click "${stage_rect[@]}"
same_pictures 02-stage-before 04-stage-after-jump-click "a click on the stage that came with a jump"
# The jump, a press, a move and the release in one batch: the sky the press landed on is dragged by the move,
# one undo step, which brings it back.
arrive "${sky_far[@]}"
batch mousemove --window "$window" "${sky[@]}" mousedown 1 \
    mousemove --window "$window" $((sky[0] + 60)) $((sky[1] - 40)) mouseup 1
wait_title "Shore.sne*"
arrive "${sky[@]}"
settle
picture 05-stage-dragged "${stage_rect[@]}"
[ "$(differing 02-stage-before 05-stage-dragged)" -gt 1000 ] || fail "the batched drag moved nothing"
shortcut ctrl z
wait_title "Shore.sne"
settle
picture 06-stage-undone "${stage_rect[@]}"
same_pictures 02-stage-before 06-stage-undone "the batched drag undone"

# 2. A change to undo and redo: the object deleted. Then quick taps (the whole chord given at once) after sleeps.
click "${sky[@]}"
shortcut Delete
wait_title "Shore.sne*"
frames 3
# The editor sleeps while idle: each tap has to wake it. After a second, several times over: undo, redo, ...
for tap in ctrl+z ctrl+y ctrl+z ctrl+y ctrl+z; do
    sleep 1
    xdotool key --delay 0 "$tap"
    if [ "$tap" = ctrl+z ]; then wait_title "Shore.sne"; else wait_title "Shore.sne*"; fi
    frames 3
done
sleep 5
xdotool key --delay 0 ctrl+y
wait_title "Shore.sne*"
frames 3
sleep 30
xdotool key --delay 0 ctrl+z
wait_title "Shore.sne"
shot 07-taps-after-sleep

# 3. Thirty characters at thirty a second into the Project pane's filter: all there two frames after the last
# (as the X server saw them drawn), the same as once the editor has settled (but for the caret's blink).
click "${project_filter[@]}"
xdotool type --delay 33 "abcdefghijklmnopqrstuvwxyzMMMM"
"$x_frames" "$window" 2 60 || fail "the editor drew no two frames after the typing"
picture 08-typed-at-once "${field_rect[@]}"
frames 3
picture 09-typed-settled "${field_rect[@]}"
same_pictures 08-typed-at-once 09-typed-settled "thirty characters typed at thirty a second" 40
click "${project_filter_clear[@]}"
settle

# 4. Menu items over the Project pane's rows, for the sky selected: each adds its component, and the rows are as
# they were. The pointer rests in
# the same place for both pictures (a hovered row shows so). Two items clicked as a hand clicks, two with the
# pointer's jump and the click in one batch.
click "${sky[@]}"
for item in add_sprite_animation add_tag add_event_receiver add_notes; do
    arrive "${sky[@]}"
    settle
    picture "10-rows-before-$item" "${rows_rect[@]}"
    place="$item[@]"
    click "${menu_add[@]}"
    case $item in
    add_sprite_animation | add_tag) click ${!place} ;;
    *) batch mousemove --window "$window" ${!place} click 1 ;;
    esac
    # The item did its work (a component added to the sky), and undoing it leaves the scene as it was.
    wait_title "Shore.sne*"
    shortcut ctrl z
    wait_title "Shore.sne"
    arrive "${sky[@]}"
    settle
    picture "11-rows-after-$item" "${rows_rect[@]}"
    same_pictures "10-rows-before-$item" "11-rows-after-$item" "the menu item $item selected a row under it"
done
shot 13-after-menus

# 5. A field of Project Settings changed (its Title), the window closed by its X, then the pointer on the stage and
# Ctrl+S in one batch, at once and after the editor slept: each save lands.
click "${sky[@]}"
shortcut Delete
wait_title "Shore.sne*"
for pause in 0 2; do
    click "${menu_file[@]}"
    click "${file_settings[@]}"
    settle
    window_place "Project Settings" floating
    click $(at "${settings_title[@]}")
    xdotool key --delay 0 End
    type_text "x"
    click $(at "${settings_close[@]}")
    sleep "$pause"
    xdotool mousemove --window "$window" "${sky[@]}" key --delay 0 ctrl+s
    wait_title "Shore.sne"
    frames 3
    # Something unsaved again for the next round: the last edit undone.
    shortcut ctrl z
    wait_title "Shore.sne*"
done
shot 14-saved-after-settings

end_editor
echo "quick input: ok ($(ls "$work/shots" | wc -l) pictures in $work/shots)"
