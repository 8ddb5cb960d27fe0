#!/usr/bin/env bash
# A game author's session, by hand: tavrel-editor in a window on a virtual X display (Xvfb), driven only by
# real input events (xdotool: mouse moves, presses, drags, typing, held and quick shortcuts, quick clicks), from
# an empty folder to the small game of tests/game/README.md ("Tide"). Each stage's picture of the window is kept
# in WORK/shots.
# The steps: a new project from the "No Project" screen through the folder browser; the game's four files
# copied in as a file manager would; the title scene built on the stage and in the Inspector (images dragged
# from the Project pane, names and places typed, a sprite animation cut and timed in the animation editor, a
# button whose click sequence is dropped together from the Action Palette), saved through the save browser;
# a row dragged in the Layers pane; undo and redo by their shortcuts; the shore scene with a text box whose two lines come from the text
# database; the project's settings and a Linux export target; the game played in the editor and its button
# clicked on the stage; File > Export Package into a folder outside the project; a picture renamed in the
# Project pane (the open scene follows, undo puts it back), a new text box's text typed in the Inspector
# and kept when a click elsewhere ends the edit, and the picture moved into a new folder by a drag in the
# Project pane (the open scene follows again). Then what a hurried user
# does: the save browser given another scene's name (asked, then cancelled: nothing overwritten), and
# File > Exit with unsaved changes (the question cancelled: the editor stays). SIGTERM ends it. Last, the
# exported program itself plays tests/game/playthrough.txt headless: its reports must equal
# tests/game/expected/, and its pictures show the sky and the dialog.
#   by-hand.sh EDITOR WORK_FOLDER X_FRAMES
set -euo pipefail
editor=$1 work=$2 x_frames=$3
here=$(cd "$(dirname "$0")" && pwd)
source_tree=$(cd "$here/../.." && pwd)
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
    { echo "Xvfb, xdotool or ImageMagick's import is missing"; exit 1; }
# The export copies the player build from beside the editor; a tree without it cannot make the game.
[ -x "$(dirname "$editor")/Players/Linux/tavrel-player" ] ||
    { echo "skipped: no Players/Linux beside $editor (the player variant is not built)"; exit 77; }
rm -rf "$work" && mkdir -p "$work/shots" "$work/game" "$work/export"
game=$work/game export_to=$work/export

. "$here/virtual-display.sh" "$work" 120 1600x900

. "$here/input-events.sh"

# Where things are in the window (1024 x 768, the default layout with the Inspector widened by its splitter):
# the menu bar's menus, the File, Add and Run menus' items, the file browser's name field (Return confirms it)
# and Cancel button, the "No Project" screen's buttons, the Project pane's rows (in name order), the
# Inspector's rows, the Objects pane's rows and its empty space, the Objects and Layers tabs and two rows of the
# Layers pane.
menu_file=(23 12) menu_add=(105 12) menu_run=(146 12) menu_window=(248 12)
file_new_scene=(48 42) file_save=(33 154) file_save_as=(43 176) file_exit=(23 247)
add_sprite_animation=(146 125) add_text_box=(120 487) add_button=(136 529)
window_text_database=(269 234)
browser_name=(410 523) browser_cancel=(286 573)
no_project_new=(395 460) objects_empty=(920 700)
inspector_splitter=(819 200) inspector_splitter_to=(600 200)
row_click=(110 127) row_hero=(110 169) row_sky=(110 190) row_sprites=(110 232)
tab_objects=(634 481) tab_layers=(699 481) layers_sky=(660 670) layers_hero_top=(660 629)
alert_ok=(694 449)
name=(845 69) position_x=(765 96) position_y=(883 96) scale_x=(765 142) scale_y=(883 142)
stage_point=(400 400)

"$editor" >"$work/editor.out" 2>"$work/editor.log" &
editor_pid=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Tavrel$' | head -n 1)
[ -n "$window" ] || fail "no editor window"
settle 10
shot 01-no-project

# A new project in the empty folder: the folder browser is typed into.
click "${no_project_new[@]}"
click "${browser_name[@]}"
type_text "$game"
shortcut Return
wait_title "Untitled Scene"
[ -f "$game/game.tvp" ] || fail "no project file in $game"
# The game's files, copied in from outside; the Project pane lists them once the editor has noticed them.
cp "$source_tree"/examples/sample-game/{shore-sky.png,hero-walk.png,button.png,click.wav} "$game/"
wait_log "Added: $game/click.wav"
settle 10
# The Inspector made wide enough for a transform's X and Y boxes side by side.
drag "${inspector_splitter[@]}" "${inspector_splitter_to[@]}"
shot 02-new-project

# The sky: the picture dragged onto the stage of a new scene, then named, placed and scaled in the Inspector
# (both scenes have one).
add_sky() {
    drag "${row_sky[@]}" "${stage_point[@]}"
    wait_title "Untitled Scene*"
    field "${name[@]}" Sky
    field "${position_x[@]}" 0
    field "${position_y[@]}" 100
    field "${scale_x[@]}" 2
    field "${scale_y[@]}" 2
}
add_sky
shot 03-sky

# The hero: the sheet on the stage, placed, and a sprite animation added from the Add menu.
drag "${row_hero[@]}" "${stage_point[@]}"
field "${name[@]}" Hero
field "${position_x[@]}" -400
field "${position_y[@]}" -200
click "${menu_add[@]}"
click "${add_sprite_animation[@]}"
# The animation's "Edit Clips..." below the image's settings: the Inspector scrolled down to it.
wheel_down 800 300 5
click 684 359
settle
# The editor's windows open where it places them (the dialogs it asks in stay in the middle of the window):
# the clicks inside one are given from its corner, where the editor says it is.
window_place "Sprite Animation Tool" floating
shot 04-animation-editor
# Sprites tab: "Cut..." in a fixed 48 x 96 grid.
click $(at 47 674)
click 406 344
click 373 394
field 368 373 48
field 532 373 96
click 693 468
settle
shot 05-sprites-cut
# Animate tab: the clip "Walk" at 0.15 s a frame, the four sprites added in order, played in a loop.
click $(at 108 45)
click $(at 628 444)
field 420 344 Walk
field 410 373 0.15
click 693 468
click $(at 289 155)
xdotool keydown shift
frames 2
click $(at 505 155)
xdotool keyup shift
frames 2
click $(at 322 444)
# "Fit" zooms the time line in steps; the clip's play mode badge is clicked where it comes to rest.
click $(at 146 444)
settle 40
click $(at 636 540)
click $(at 684 577)
settle
shot 06-walk-clip
click $(at 662 12)
# The clip plays when the game starts.
click 622 354

# The start button from the Add menu, placed: it comes with the project's button.png as its child picture,
# which it shows in every state, and a label above it reading "Button".
click "${menu_add[@]}"
click "${add_button[@]}"
field "${name[@]}" Start
field "${position_x[@]}" 0
field "${position_y[@]}" -200
settle
shot 07-start-button

click "${menu_file[@]}"
click "${file_save[@]}"
click "${browser_name[@]}"
type_text "Title"
shortcut Return
wait_title "Title.sne"
[ -f "$game/Title.sne" ] || fail "Title.sne was not written"
shot 08-title-saved

# The Layers pane (the tab beside Objects, topmost first: Label, button, Start, Hero, Sky), Start selected: Sky's row
# pressed and dragged onto Hero's top edge. The row grabbed is the row moved and the selection follows it, so
# Delete takes Sky and leaves Start. Undone twice and saved again, the title is as it was.
click "${tab_layers[@]}"
settle
drag "${layers_sky[@]}" "${layers_hero_top[@]}"
wait_title "Title.sne*"
shot 08b-layers-dragged
shortcut Delete
click "${menu_file[@]}"
click "${file_save[@]}"
wait_title "Title.sne"
! grep -qa "Sky" "$game/Title.sne" && grep -qa "Start" "$game/Title.sne" ||
    fail "the Layers drag moved another row than the one grabbed (Delete did not take Sky alone)"
click "${objects_empty[@]}"
shortcut ctrl z
shortcut ctrl z
click "${menu_file[@]}"
click "${file_save[@]}"
wait_title "Title.sne"
grep -qa "Sky" "$game/Title.sne" || fail "undo did not bring Sky back"
click "${tab_objects[@]}"
settle
shot 08c-layers-undone

# Undo takes the last three steps back (the button's name and place), redo brings them again
# (the shortcuts go to the panes, not to a text field: a click on the Objects pane's empty space first).
click "${objects_empty[@]}"
for _ in 1 2 3; do shortcut ctrl z; done
wait_title "Title.sne*"
shot 09-undone
click "${objects_empty[@]}"
for _ in 1 2 3; do shortcut ctrl shift z; done
# Redone, the scene is the one saved again.
wait_title "Title.sne"
shot 10-redone

# Quick input, as a hurried hand or a busy machine gives it: presses let go at once (xdotool with no delay,
# the whole chord inside one frame of the editor). A quick Ctrl+Z undoes; File > Save by quick clicks saves;
# a quick Ctrl+Shift+Z redoes and a quick Ctrl+S saves again: the scene is the one saved before.
quick_click() { # x y, in the window
    arrive "$1" "$2"
    xdotool mousedown 1 mouseup 1
    frames 3
}
quick_click "${objects_empty[@]}"
xdotool key --delay 0 ctrl+z
wait_title "Title.sne*"
quick_click "${menu_file[@]}"
quick_click "${file_save[@]}"
wait_title "Title.sne"
quick_click "${objects_empty[@]}"
xdotool key --delay 0 ctrl+shift+z
wait_title "Title.sne*"
xdotool key --delay 0 ctrl+s
wait_title "Title.sne"
shot 10-quick-input

# The shore: a new scene with the sky again and a text box, whose two lines are the text database's key
# "Dialog" (in the Text Database Editor: the box's own key renamed by a double click, which the box's Text
# Name follows, and its text typed with a line break).
click "${menu_file[@]}"
click "${file_new_scene[@]}"
wait_title "Untitled Scene"
add_sky
click "${menu_add[@]}"
click "${add_text_box[@]}"
field "${name[@]}" Dialog
field "${position_x[@]}" 0
field "${position_y[@]}" -250
# A new box shows the built-in text, which is in no database of the project until a text is typed for it:
# typed in the Inspector's Text field (the Inspector turned to its end), it goes under a key of the box's own,
# named after the box ("Dialog"), so that other new boxes keep theirs.
wheel_down 800 300 10
click 865 230
shortcut ctrl a
type_text "Tide"
click "${objects_empty[@]}"
settle
click "${menu_window[@]}"
click "${window_text_database[@]}"
settle
window_place "Text Database Editor" floating
# The new text box's own key found by the editor's Quick Filter (the project holds other keys: the button's
# label). One click opens its text with the caret in it; Return breaks the line; a click outside ends the
# edit.
click $(at 220 487)
type_text "Dialog"
click $(at 395 68)
shortcut ctrl a
type_text "The tide is out."
shortcut Return
type_text "The boat waits at the pier."
# The editor takes one key a frame: the text is all in before the click that ends the edit.
settle 60
click $(at 500 487)
settle
shot 11-text-database
click $(at 750 12)
settle
wheel_down 800 300 5
settle
shot 12-dialog
click "${menu_file[@]}"
click "${file_save[@]}"
# Under load the browser can come up after the click meant for its name field: the name is typed again
# until the scene is saved under it (the browser stays open until then).
deadline=$((SECONDS + 120))
while :; do
    settle
    click "${browser_name[@]}"
    shortcut ctrl a
    type_text "Shore"
    shortcut Return
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        [ "$(title)" = "Shore.sne" ] && break 2
        frames 1
    done
    [ "$SECONDS" -lt "$deadline" ] || break
done
wait_title "Shore.sne"
[ -f "$game/Shore.sne" ] || fail "Shore.sne was not written"
[ -f "$game/Text Database.txt" ] || fail "the text database was not written"

# Back to the title (a double click on its row in the Project pane): the start button's click sequence, in
# the action editor its "Edit..." opens. Play Sound and Change Scene are dragged in from the Action Palette;
# the sound and the scene are dropped on their fields from the Project pane.
open_by_double_click 100 253 "Title.sne"
click 683 611
click 783 344
settle
window_place "Action Editor -  Start" floating
# The Action Palette's rows are taken right of the action editor's window, which may reach over them.
palette_x=$((wx + ww + 40 > 700 ? wx + ww + 40 : 700))
[ "$palette_x" -lt 990 ] || fail "the action editor covers the Action Palette: $wx $wy $ww $wh"
click 736 37
click 812 68
drag "$palette_x" 180 $(at 250 75)
drag 30 127 $(at 310 81)
click 812 89
drag "$palette_x" 227 $(at 250 305)
drag 30 211 $(at 310 286)
settle
shot 13-click-sequence

# Docking: the action editor's title bar dragged onto the left square of the drop targets over the Inspector's
# stack (the Action Palette shows in it) and let go: it takes the stack's left half, the Inspector and the
# palette the right. Floated again from its tab's menu, the stack is whole again, and the window floats where
# it was let go; its close button closes it.
window_place "Action Palette" docked
stack_x=$wx stack_y=$wy stack_w=$ww stack_h=$wh
window_place "Action Editor -  Start" floating
# The left square's middle, 31 points left of the stack's middle for any of the editor's font sizes.
drag $(at 200 12) $((stack_x + stack_w / 2 - 31)) $((stack_y + stack_h / 2))
place_until() { # name state test: the window's reported place, waited for (at most a minute) until the test holds
    local deadline=$((SECONDS + 60))
    while :; do
        window_place "$1" "$2"
        eval "$3" && return 0
        [ "$SECONDS" -lt "$deadline" ] || fail "$1: $wx $wy $ww $wh, not $3"
        frames 1
    done
}
place_until "Action Editor -  Start" docked \
    '[ "$wx" -eq "$stack_x" ] && [ "$wy" -eq "$stack_y" ] && [ "$ww" -lt $((stack_w * 3 / 4)) ] && [ "$wh" -eq "$stack_h" ]'
place_until "Inspector" docked '[ "$wx" -gt "$stack_x" ] && [ "$wx" -lt $((stack_x + stack_w)) ]'
shot 13b-action-editor-docked
click $((stack_x + 40)) $((stack_y + 10)) 3
click $((stack_x + 60)) $((stack_y + 28))
window_place "Action Editor -  Start" floating
place_until "Inspector" docked '[ "$wx $wy $ww $wh" = "$stack_x $stack_y $stack_w $stack_h" ]'
window_place "Action Editor -  Start" floating
click $(at $((ww - 18)) 12)
click 640 37
click "${menu_file[@]}"
click "${file_save[@]}"
wait_title "Title.sne"

# Project Settings (it opens beside the Project pane, which shows): the title, the stage size, the first
# scene dropped from the Project pane; a Linux export target that starts at the title.
click "${menu_file[@]}"
click 68 200
settle
window_place "Project Settings" floating
[ "$wx" -ge 200 ] && [ "$wy" -ge 20 ] || fail "Project Settings opened over the Project pane or the menu bar: $wx $wy"
field $(at 475 76) Tide
field $(at 280 196) 1280
field $(at 280 225) 720
drag 100 253 $(at 490 443)
shot 14-project-settings
click $(at 65 189)
click $(at 219 45)
field $(at 393 74) Linux
click $(at 326 103)
click $(at 304 189)
drag 100 253 $(at 490 219)
shot 15-export-target
click $(at 682 12)

# Run > Play: the title plays over the editor; a click on Start plays its sequence and the shore follows,
# which the game's log ("Last Run Log") records. Run > Stop returns to the edited title.
click "${menu_run[@]}"
click 147 41
# The game's frames are the editor's: sixty of them show its title whatever the machine's load.
settle 60
shot 16-playing-title
click 512 556
run_log="$XDG_CONFIG_HOME/tavrel/Last Run Log.log"
deadline=$((SECONDS + 60))
until grep -qa "Change scene to Shore.sne" "$run_log" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the click on Start did not change the scene"
    sleep 0.1
done
settle 60
shot 17-playing-shore
[ "$(compare -metric AE -fuzz 10% "$work/shots/16-playing-title.png" "$work/shots/17-playing-shore.png" null: 2>&1 | cut -d' ' -f1)" -gt 2000 ] ||
    fail "the play shows the same picture after the click on Start"
click "${menu_run[@]}"
click 147 104
# A change in Project Settings marks the open scene as changed: the title is unsaved until File > Save.
wait_title "Title.sne*"
shot 18-stopped
click "${menu_file[@]}"
click "${file_save[@]}"
wait_title "Title.sne"

# File > Export Package > "Export for Linux", into a folder outside the project.
click "${menu_file[@]}"
click 61 221
click 328 221
click "${browser_name[@]}"
type_text "$export_to"
shortcut Return
deadline=$((SECONDS + 180))
while [ "$SECONDS" -lt "$deadline" ]; do
    [ -x "$export_to/Tide/Tide" ] && [ -f "$export_to/Tide/Assets/data.tvk" ] && break
    sleep 0.3
done
[ -x "$export_to/Tide/Tide" ] && [ -f "$export_to/Tide/Assets/data.tvk" ] || fail "no exported game in $export_to/Tide"
settle 10
shot 19-exported
# The end of the export is said, with its folder to open; OK closes the word.
click "${alert_ok[@]}"
settle
shot 19a-export-said

# The hero's picture renamed in the Project pane (F2, the new name, Return): the open title's reference
# follows it, so the saved title names the new file only; undo (Ctrl+Z, the Objects pane focused) puts the
# file back under its old name, and the title saved again names it.
click "${row_hero[@]}"
shortcut F2
shortcut ctrl a
type_text "hero.png"
shortcut Return
wait_for '[ -f "$game/hero.png" ]' || true
[ -f "$game/hero.png" ] && [ ! -f "$game/hero-walk.png" ] || fail "hero-walk.png was not renamed"
wait_title "Title.sne*"
shot 20-renamed
click "${menu_file[@]}"
click "${file_save[@]}"
wait_title "Title.sne"
grep -qa "hero.png" "$game/Title.sne" && ! grep -qa "hero-walk.png" "$game/Title.sne" ||
    fail "the saved title does not name the renamed picture"
click "${objects_empty[@]}"
shortcut ctrl z
wait_for '[ -f "$game/hero-walk.png" ]' || true
[ -f "$game/hero-walk.png" ] && [ ! -f "$game/hero.png" ] || fail "undo did not put hero-walk.png back"
click "${menu_file[@]}"
click "${file_save[@]}"
wait_title "Title.sne"
grep -qa "hero-walk.png" "$game/Title.sne" || fail "the title saved after the undo does not name hero-walk.png"

# A new text box's Text typed in the Inspector: all of it replaced, then a click on the Objects pane's empty
# space ends the edit and keeps it; saved, the text database holds it.
click "${menu_add[@]}"
click "${add_text_box[@]}"
# The Inspector turned to its end, where the Text field is the last row above the note that its key is in no
# database yet and "Open in Text Database Editor".
wheel_down 800 300 10
click 865 230
shortcut ctrl a
type_text "Start"
click "${objects_empty[@]}"
settle
shot 21-text-kept
click "${menu_file[@]}"
click "${file_save[@]}"
wait_title "Title.sne"
grep -q "Start" "$game/Text Database.txt" || fail "the text typed into the text box was lost"

# A folder made in the Project pane: "New Folder" in the menu of the space below the rows, named at once.
click 100 320 3
settle
click 140 332
settle
type_text "Sprites"
shortcut Return
wait_for '[ -d "$game/Sprites" ]' || true
[ -d "$game/Sprites" ] || fail "no folder Sprites made in the Project pane: $(ls "$game")"
shot 19b-new-folder

# The hero's picture dragged onto that folder's row (the rows in name order, the folder after Shore.sne): the
# file moves into it, the open title's reference follows, and the saved title names the new path only.
drag "${row_hero[@]}" "${row_sprites[@]}"
wait_for '[ -f "$game/Sprites/hero-walk.png" ]' || true
[ -f "$game/Sprites/hero-walk.png" ] && [ ! -f "$game/hero-walk.png" ] || fail "hero-walk.png was not moved into Sprites"
wait_title "Title.sne*"
shot 19c-moved
click "${menu_file[@]}"
click "${file_save[@]}"
wait_title "Title.sne"
grep -qa "Sprites/hero-walk.png" "$game/Title.sne" || fail "the saved title does not name the moved picture"

# Saving the title under the shore's name: the browser asks before replacing it; cancelled, the shore is as
# it was.
before=$(md5sum <"$game/Shore.sne")
click "${menu_add[@]}"
click "${add_text_box[@]}"
click "${menu_file[@]}"
click "${file_save_as[@]}"
click "${browser_name[@]}"
type_text "Shore"
shortcut Return
settle
shot 22-replace-asked
click "${browser_cancel[@]}"
settle
[ "$(md5sum <"$game/Shore.sne")" = "$before" ] || fail "Shore.sne was replaced"
[ "$(title)" = "Title.sne*" ] || fail "the title is \"$(title)\" after the cancelled save"

# File > Exit with unsaved changes asks; Cancel keeps the editor and the changes.
settle
click "${menu_file[@]}"
shot 23-file-menu
# The release asks, in a question the editor draws inside its window (the menu closed behind it): answered with
# a click on its Cancel button.
arrive "${file_exit[@]}"
xdotool mousedown 1
frames 2
xdotool mouseup 1
frames 3
window_place "question Unsaved Changes" floating
shot 24-unsaved-question
window_place "question button Cancel" floating
click $((wx + ww / 2)) $((wy + wh / 2))
frames 5
kill -0 "$editor_pid" 2>/dev/null || fail "the editor closed although the question was cancelled"
[ "$(title)" = "Title.sne*" ] || fail "the title is \"$(title)\" after the cancelled close"

kill -TERM "$editor_pid"
status=0
wait "$editor_pid" || status=$?
editor_pid=
[ "$status" -eq 0 ] || fail "the editor exited with $status after SIGTERM"

# The exported program itself, started from its folder, headless: the playthrough from the title to the
# shore, and 30 frames of the title. Their reports are the game's scenes as tests/game/expected/ has them.
expected=$here/../game/expected
mkdir -p "$work/played"
"$export_to/Tide/Tide" --headless --script "$here/../game/playthrough.txt" --screenshots "$work/played" --report \
    >"$work/played/shore.txt" 2>"$work/played/shore.log" || fail "the exported playthrough failed: $(tail -n 3 "$work/played/shore.log")"
"$export_to/Tide/Tide" --headless --frames 30 --report >"$work/played/title.txt" 2>"$work/played/title.log" ||
    fail "the exported title did not run: $(tail -n 3 "$work/played/title.log")"
for scene in title shore; do
    diff -u "$expected/$scene.txt" "$work/played/$scene.txt" || fail "the exported game's $scene differs from $expected/$scene.txt"
done
cp "$work/played/title.png" "$work/shots/23-exported-title.png"
cp "$work/played/shore.png" "$work/shots/24-exported-shore.png"
# The pictures (1280 x 720, the stage's centre in the middle): the sky shows its own picture at twice its size
# on both; the title shows the hero and the button below it, the shore neither, but the dialog's white lines.
pixel() { convert "$1" -crop "1x1+$2+$3" -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" info:; }
near() { # "r g b" "r g b": every channel within 12
    local a=($1) b=($2) i
    for i in 0 1 2; do
        [ $((a[i] - b[i])) -le 12 ] && [ $((b[i] - a[i])) -le 12 ] || return 1
    done
}
sky=$(pixel "$source_tree/examples/sample-game/shore-sky.png" 320 65)
# The button is looked at below its label's word: its pixel 18 below the centre.
button=$(pixel "$source_tree/examples/sample-game/button.png" 32 50)
played=$work/played
near "$(pixel "$played/title.png" 640 100)" "$sky" || fail "the title's sky is $(pixel "$played/title.png" 640 100), not $sky"
near "$(pixel "$played/shore.png" 640 100)" "$sky" || fail "the shore's sky is $(pixel "$played/shore.png" 640 100), not $sky"
near "$(pixel "$played/title.png" 640 578)" "$button" || fail "no button at the title's (0, -200)"
near "$(pixel "$played/shore.png" 640 560)" "0 0 0" || fail "something at the shore's (0, -200)"
! near "$(pixel "$played/title.png" 240 560)" "0 0 0" || fail "no hero at the title's (-400, -200)"
# Half a second in, the walk shows its last sprite, a stride: the ground shows between the hero's feet (the
# first sprite, standing, would show a leg there).
near "$(pixel "$played/title.png" 240 600)" "0 0 0" || fail "the hero's walk is not playing"
white() { convert "$1" -crop 500x80+300+440 -threshold 85% -format "%[fx:int(mean*w*h)]" info:; }
[ "$(white "$played/shore.png")" -gt 200 ] || fail "no dialog lines on the shore"
[ "$(white "$played/title.png")" -eq 0 ] || fail "white lines on the title"
echo "by hand: ok ($(ls "$work/shots" | wc -l) pictures in $work/shots)"
