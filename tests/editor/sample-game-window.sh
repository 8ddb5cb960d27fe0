# Sourced first by the editor's window tests that work on a copy of the sample game, after they named $editor,
# $work, $sample and $x_frames:
#   . sample-game-window.sh
# The X tools these tests use must be there (Xvfb, xdotool, xwininfo, ImageMagick's import and compare); WORK/shots
# is made empty and the sample game copied to $game; then the virtual display (virtual-display.sh) and the input
# helpers (input-events.sh). start_editor opens one of the copy's scenes in the editor and finds its window.
for tool in Xvfb xdotool xwininfo import compare; do
    command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done
rm -rf "$work" && mkdir -p "$work/shots"
game=$work/sample-game
cp -r "$sample" "$game"

. "$(dirname "${BASH_SOURCE[0]}")/virtual-display.sh" "$work" 0 1600x900

. "$(dirname "${BASH_SOURCE[0]}")/input-events.sh"

start_editor() { # scene: the editor on the copy with that scene open; sets editor_pid and window
    "$editor" "$game" --scene "$1" >"$work/editor.out" 2>"$work/editor.log" &
    editor_pid=$!
    window=$(timeout 120 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1)
    [ -n "$window" ] || fail "no editor window"
}
