#!/usr/bin/env bash
# Runs tavrel-editor in a window on a virtual X display (Xvfb) and drives it with xdotool: with no project
# the window is titled "Tavrel"; Alt+Enter held with auto-repeat toggles full screen once per press; X events
# that are no input bring no frames; a project named on the command line opens ("Untitled Scene"); SIGTERM closes
# the editor cleanly. The close button's question is tested in-process (EditorClientTest): xdotool cannot ask a
# window to close.
#   run-windowed.sh EDITOR SAMPLE_FOLDER WORK_FOLDER X_FRAMES
set -euo pipefail
editor=$1 sample=$2 work=$3 x_frames=$4
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool is missing"; exit 1; }
rm -rf "$work" && mkdir -p "$work"

. "$(dirname "$0")/virtual-display.sh" "$work" 110 1920x1080

size_of() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p'; }
# Waits until the editor says it has handled the input so far (tavrel-x-frames --handled), never for a guessed
# time; the editor sleeps while idle, as it does for its users.
frames() { "$x_frames" --handled "$window" "$1" 60 || { echo "the editor did not handle its input within a minute"; cat "$work/err1.txt"; exit 1; }; }

# No project (a fresh local data folder): the title is the program's.
"$editor" >"$work/out1.txt" 2>"$work/err1.txt" &
editor_pid=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Tavrel$' | head -n 1)
# Sized by the engine's stage: the default project's, since none is open.
initial=$(size_of "$window")
[ "$initial" != "1920x1080" ] || { echo "the window starts full screen"; exit 1; }
xdotool windowfocus --sync "$window" || true
frames 2
# One press held long enough for the X server to repeat it (its own timer, in wall time: a second and more),
# then a second press: full screen, then windowed again. Each is counted once the editor has drawn after it.
xdotool keydown alt keydown Return
sleep 1.2
xdotool keyup Return keyup alt
frames 5
# Without a window manager the X server does not resize a full-screen window, so the editor's own
# record of the mode is read.
[ "$(grep -c 'Window mode: full screen' "$work/err1.txt")" -eq 1 ] || { echo "not one toggle for a held press"; cat "$work/err1.txt"; exit 1; }
xdotool key alt+Return
frames 5
[ "$(grep -c 'Window mode:' "$work/err1.txt")" -eq 2 ] && grep -q 'Window mode: windowed' "$work/err1.txt" ||
    { echo "the second press did not return to a window"; cat "$work/err1.txt"; exit 1; }
[ "$(size_of "$window")" = "$initial" ] || { echo "the window did not keep its size: $(size_of "$window")"; exit 1; }
# Only the editor's own input marks bring frames: at rest, X events that are no input (another tool's property
# set on its window and deleted, a client message nobody knows, the pointer moving outside the window, the
# editor's own answer to a mark) leave it asleep, drawing nothing; a mark after them is still answered. The
# pointer goes to the screen's far corner first, outside the window (its leaving is input, before the check).
xdotool mousemove 1915 1075
"$x_frames" --quiet "$window" 3 || { echo "X events that are no input brought the editor's frames"; cat "$work/err1.txt"; exit 1; }
frames 2
kill -TERM "$editor_pid"
status=0
wait "$editor_pid" || status=$?
editor_pid=
[ "$status" -eq 0 ] || { echo "the editor exited with $status after SIGTERM"; cat "$work/err1.txt"; exit 1; }
grep -q 'Termination requested' "$work/err1.txt" || { echo "SIGTERM was not seen"; exit 1; }

# A project folder: opened, so the title names the (new, unsaved) scene.
"$editor" "$sample" >"$work/out2.txt" 2>"$work/err2.txt" &
editor_pid=$!
timeout 120 xdotool search --sync --name '^Untitled Scene$' >/dev/null || { echo "no project window"; cat "$work/err2.txt"; exit 1; }
kill -TERM "$editor_pid"
status=0
wait "$editor_pid" || status=$?
editor_pid=
[ "$status" -eq 0 ] || { echo "the editor exited with $status"; cat "$work/err2.txt"; exit 1; }
grep -q 'sample-game.tvp: loaded' "$work/err2.txt" || { echo "the project did not load"; exit 1; }
echo "windowed editor: ok"
