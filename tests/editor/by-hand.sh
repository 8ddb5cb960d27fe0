#!/usr/bin/env bash
# A game author's session, by hand: tavrel-editor in a window on a virtual X display (Xvfb), driven only by
# real input events (xdotool: mouse moves, presses, typing, held shortcuts), from an empty folder. Each
# stage's picture of the window is kept in WORK/shots. The steps: a new project from the "No Project"
# screen through the folder browser; a text box from the Add menu; the scene saved through the save
# browser; undo and redo by their shortcuts; a second scene with a button, saved; then what a hurried user
# does: the save browser given the first scene's name again (asked, then cancelled: nothing overwritten),
# and File > Exit with unsaved changes (the question cancelled: the editor stays). SIGTERM ends it.
#   by-hand.sh EDITOR WORK_FOLDER
set -euo pipefail
editor=$1 work=$2
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
    { echo "Xvfb, xdotool or ImageMagick's import is missing"; exit 1; }
rm -rf "$work" && mkdir -p "$work/shots" "$work/game"
game=$work/game

. "$(dirname "$0")/virtual-display.sh" "$work" 120 1600x900

. "$(dirname "$0")/input-events.sh"

# Where things are in the window (1024 x 768, the default layout): the menu bar's menus, the File and Add
# menus' items, the file browser's name field (Return confirms it) and Cancel button, the "No Project" screen's buttons.
menu_file=(23 12) menu_add=(105 12)
file_new_scene=(48 42) file_save=(33 154) file_save_as=(43 176) file_exit=(23 247)
add_text_box=(120 487) add_button=(136 529)
browser_name=(410 523) browser_cancel=(286 573)
no_project_new=(395 460) objects_empty=(920 700)

"$editor" >"$work/editor.out" 2>"$work/editor.log" &
editor_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tavrel$' | head -n 1)
[ -n "$window" ] || fail "no editor window"
sleep 1
shot 01-no-project

# A new project in the empty folder: the folder browser is typed into.
click "${no_project_new[@]}"
click "${browser_name[@]}"
type_text "$game"
shortcut Return
wait_title "Untitled Scene"
[ -f "$game/game.tvp" ] || fail "no project file in $game"
sleep 0.5
shot 02-new-project

# A text box; the scene now has unsaved changes.
click "${menu_add[@]}"
click "${add_text_box[@]}"
wait_title "Untitled Scene*"
shot 03-text-box

click "${menu_file[@]}"
click "${file_save[@]}"
click "${browser_name[@]}"
type_text "Title"
shortcut Return
wait_title "Title.sne"
[ -f "$game/Title.sne" ] || fail "Title.sne was not written"
shot 04-saved

# Undo takes the text box away again, redo brings it back (the shortcuts go to the panes, not to a text
# field: a click on the Objects pane's empty space first).
click "${objects_empty[@]}"
shortcut ctrl z
wait_title "Title.sne*"
shot 05-undone
# Redone, the scene is the one saved again.
shortcut ctrl shift z
wait_title "Title.sne"
shot 06-redone

# A second scene with a button.
click "${menu_file[@]}"
click "${file_new_scene[@]}"
wait_title "Untitled Scene"
click "${menu_add[@]}"
click "${add_button[@]}"
wait_title "Untitled Scene*"
click "${menu_file[@]}"
click "${file_save_as[@]}"
click "${browser_name[@]}"
type_text "Game"
shortcut Return
wait_title "Game.sne"
[ -f "$game/Game.sne" ] || fail "Game.sne was not written"
shot 07-second-scene

# Saving the scene under the first scene's name: the browser asks before replacing it; cancelled, the
# first scene is as it was.
before=$(md5sum <"$game/Title.sne")
click "${menu_add[@]}"
click "${add_text_box[@]}"
click "${menu_file[@]}"
click "${file_save_as[@]}"
click "${browser_name[@]}"
type_text "Title"
shortcut Return
sleep 0.5
shot 08-replace-asked
click "${browser_cancel[@]}"
sleep 0.5
[ "$(md5sum <"$game/Title.sne")" = "$before" ] || fail "Title.sne was replaced"
[ "$(title)" = "Game.sne*" ] || fail "the title is \"$(title)\" after the cancelled save"

# File > Exit with unsaved changes asks; Cancel keeps the editor and the changes.
sleep 0.5
click "${menu_file[@]}"
shot 09-file-menu
click "${file_exit[@]}"
# The desktop's message box (SDL's own X11 window, which xdotool's search does not name): found by its
# title in the window tree, answered with a click on its Cancel button.
question=
for _ in $(seq 50); do
    question=$(xwininfo -root -tree | awk '/"Unsaved Changes"/ { print $1; exit }')
    [ -n "$question" ] && break
    sleep 0.2
done
[ -n "$question" ] || fail "no question before closing with unsaved changes"
sleep 0.5
import -window root "$work/shots/10-unsaved-question.png"
read -r box_x box_y < <(xwininfo -id "$question" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')
# Yes, No and Cancel side by side along the bottom; Cancel the last.
xdotool mousemove $((box_x + 228)) $((box_y + 66))
sleep 0.15
xdotool mousemove $((box_x + 232)) $((box_y + 71))
sleep 0.15
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1
sleep 1
kill -0 "$editor_pid" 2>/dev/null || fail "the editor closed although the question was cancelled"
[ "$(title)" = "Game.sne*" ] || fail "the title is \"$(title)\" after the cancelled close"

kill -TERM "$editor_pid"
status=0
wait "$editor_pid" || status=$?
editor_pid=
[ "$status" -eq 0 ] || fail "the editor exited with $status after SIGTERM"
echo "by hand: ok ($(ls "$work/shots" | wc -l) pictures in $work/shots)"
