#!/usr/bin/env bash
# What a hurried user does to the editor, by hand: tavrel-editor in a window on a virtual X display (Xvfb), on a
# copy of the sample game with its shore scene open, driven only by real input events (xdotool, and a desktop file
# drop over XDND from tavrel-xdnd-drop). Each step's picture is kept in WORK/shots, and after each the editor must
# still run and its log hold the message the user was shown:
#   1. a file of no kind the stage takes, dropped onto the stage from the desktop and then from the Project pane:
#      refused, the scene unchanged;
#   2. a scene renamed in the Project pane (F2) to another scene's name: refused, neither file touched;
#   3. an export target added and exported while the project has no first scene: refused, nothing written;
#   4. the project folder moved away while the editor runs: said so, a save then fails and says so, the edits
#      stay; the folder moved back, the save goes through.
#   hurried-user.sh EDITOR WORK_FOLDER XDND_DROP SAMPLE_GAME X_FRAMES
set -euo pipefail
editor=$1 work=$2 dropper=$3 sample=$4 x_frames=$5
. "$(dirname "$0")/sample-game-window.sh"

# Where things are in the window (1024 x 768, the default layout): the menu bar's File menu and its items, the
# shared alert's OK button, the Project pane's filter, its first row and its rows while it shows the four scenes,
# Project Settings' sidebar, its first scene field, the Targets page's first target and the window's close button
# (from the window's corner, where the editor says it opened), the stage's middle and the object at its bottom left.
menu_file=(23 12) file_settings=(68 200) file_export=(61 221) export_first=(336 221)
alert_ok=(693 448)
project_filter=(108 69) project_filter_clear=(182 69) row_first=(100 106) row_lighthouse=(120 127)
settings_targets=(65 189) settings_first_scene=(490 443) settings_close=(682 12)
target_add=(219 45) target_name=(394 74) target_kind=(326 103) target_kind_linux=(304 189)
stage_centre=(500 400) stage_key=(392 710)

alive() { # what was just done
    kill -0 "$editor_pid" 2>/dev/null || fail "the editor is gone after $1"
}
logged() { # a message the log must come to hold (waited for at most a minute)
    wait_log "$1"
}
listing() { # every file of the work folder but the pictures and the editor's own, with its checksum
    # A file the editor is writing at that moment (its ".tmp-" file, renamed over the real one once whole) is
    # no part of the project, and may be gone before its checksum is taken.
    (cd "$work" && find . -path ./shots -prune -o -path ./config -prune -o -type f ! -name 'editor.*' \
        ! -name 'xvfb.log' ! -name '*.tmp-*' -print0 | sort -z | xargs -0 md5sum)
}

start_editor Shore.sne
eval "$(xdotool getwindowgeometry --shell "$window")"
settle 10
shot 01-shore
scene_before=$(md5sum <"$game/Shore.sne")

# 1. A desktop file the stage cannot take, dropped on the stage (the pointer is there, as a hand's would be).
printf 'notes\n' >"$work/notes.xyz"
files_before=$(listing)
arrive "${stage_centre[@]}"
"$dropper" "$window" $((X + stage_centre[0])) $((Y + stage_centre[1])) "$work/notes.xyz" ||
    fail "the window did not take the desktop drop"
logged "Not copied into the project (dropped outside the Project pane): $work/notes.xyz"
settle
shot 02-desktop-drop-refused
alive "the desktop drop"
logged "Files from the desktop are copied into the project when they are dropped on the Project pane."
[ "$(title)" = "Shore.sne" ] || fail "the title is \"$(title)\" after the refused drop"
[ "$(listing)" = "$files_before" ] || fail "the drop changed the project's files"
click "${alert_ok[@]}"
# The same from the Project pane: a dialog script dragged onto the stage makes no object, and the alert names it.
click "${project_filter[@]}"
type_text "Keeper.txt"
# A machine under load can let a drag this quick end before the stage took it (nothing is dropped then):
# it is made again until the alert names the file, within a deadline.
deadline=$((SECONDS + 120))
until drag "${row_first[@]}" "${stage_centre[@]}" && settle &&
    grep -qF -- "\"Keeper.txt\" cannot be placed on the stage" "$work/editor.log"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no drag of Keeper.txt onto the stage was taken"
done
logged "\"Keeper.txt\" cannot be placed on the stage"
settle
shot 03-project-drag-refused
alive "the drag of Keeper.txt onto the stage"
[ "$(title)" = "Shore.sne" ] || fail "the title is \"$(title)\" after Keeper.txt was dropped on the stage"
click "${alert_ok[@]}"
click "${project_filter_clear[@]}"

# 2. Lighthouse.sne renamed to Title.sne in the Project pane (filtered down to the scenes).
lighthouse=$(md5sum <"$game/Lighthouse.sne") title_scene=$(md5sum <"$game/Title.sne")
click "${project_filter[@]}"
type_text "sne"
click "${row_lighthouse[@]}"
shortcut F2
shortcut ctrl a
type_text "Title.sne"
shortcut Return
logged "A file or folder of that name is there already."
settle
shot 04-rename-refused
alive "the rename onto Title.sne"
[ "$(md5sum <"$game/Lighthouse.sne")" = "$lighthouse" ] || fail "Lighthouse.sne changed"
[ "$(md5sum <"$game/Title.sne")" = "$title_scene" ] || fail "Title.sne was overwritten"
click "${alert_ok[@]}"
click "${project_filter_clear[@]}"

# 3. No first scene (Project Settings > General), a Linux target (Targets), then File > Export Package.
click "${menu_file[@]}"
click "${file_settings[@]}"
settle
window_place "Project Settings" floating
click $(at "${settings_first_scene[@]}")
shortcut ctrl a
shortcut BackSpace
shortcut Return
click $(at "${settings_targets[@]}")
click $(at "${target_add[@]}")
click $(at "${target_name[@]}")
type_text "Desktop"
shortcut Return
click $(at "${target_kind[@]}")
click $(at "${target_kind_linux[@]}")
shot 05-target
click $(at "${settings_close[@]}")
files_before=$(listing)
assets_before=$(find "$(dirname "$editor")" -newer "$work/notes.xyz" | wc -l)
click "${menu_file[@]}"
click "${file_export[@]}"
click "${export_first[@]}"
logged "The game cannot be exported: the project has no first scene."
settle
shot 06-export-refused
alive "the export"
# The project file keeps the new target and the empty first scene; nothing else was written anywhere.
[ "$(listing | grep -v 'sample-game.tvp$')" = "$(echo "$files_before" | grep -v 'sample-game.tvp$')" ] ||
    fail "the refused export wrote files"
[ "$(find "$(dirname "$editor")" -newer "$work/notes.xyz" | wc -l)" = "$assets_before" ] ||
    fail "the refused export wrote beside the editor"
click "${alert_ok[@]}"

# 4. An edit (the object under the pointer deleted), then the project folder moved away while the editor runs.
click "${stage_key[@]}"
shortcut Delete
wait_title "Shore.sne*"
mv "$game" "$work/moved-away"
logged "The project folder $game was moved or deleted."
settle
shot 07-folder-gone
alive "the project folder went away"
click "${alert_ok[@]}"
shortcut ctrl s
logged "The scene could not be saved to $game/Shore.sne (its folder is not there"
settle
shot 08-save-refused
alive "the save without a folder"
[ "$(title)" = "Shore.sne*" ] || fail "the title is \"$(title)\" after the failed save"
[ ! -e "$game" ] || fail "the save made a new project folder"
click "${alert_ok[@]}"
# The folder put back: the editor takes it up again and the save goes through.
mv "$work/moved-away" "$game"
logged "The project folder $game is back"
shortcut ctrl s
wait_title "Shore.sne"
shot 09-saved-again
[ "$(md5sum <"$game/Shore.sne")" != "$scene_before" ] || fail "Shore.sne was not saved after the folder came back"
alive "the save"

end_editor
echo "hurried user: ok ($(ls "$work/shots" | wc -l) pictures in $work/shots)"
