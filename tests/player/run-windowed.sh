#!/usr/bin/env bash
# Runs tavrel-player in a window on a virtual X display (Xvfb) and drives it with xdotool: the window must
# open titled and sized by the sample game's stage, real key presses, typing and clicks must reach the
# engine as the input calls they stand for, and SIGTERM must end it through the normal quit path.
#   run-windowed.sh PLAYER SAMPLE_FOLDER WORK_FOLDER X_FRAMES
set -euo pipefail
player=$1 sample=$2 work=$3 x_frames=$4
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool is missing"; exit 1; }
cmake -DSAMPLE="$sample" -DWORK="$work" -P "$(dirname "$0")/../../cmake/PackSample.cmake"

# Xvfb takes the first display number no other server holds and writes it once it listens (-displayfd):
# choosing a number by its lock file races with the other window tests starting beside this one.
rm -f "$work/xvfb.display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/xvfb.display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 600); do [ -s "$work/xvfb.display" ] && break; sleep 0.05; done
display=$(tr -d '\n' <"$work/xvfb.display")
[ -n "$display" ] || { kill "$xvfb" 2>/dev/null; echo "the virtual display did not come up"; cat "$work/xvfb.log"; exit 1; }
player_pid=
cleanup() {
    [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display" XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER=dummy
# The X11 and GLX libraries keep allocations until exit that the sanitizer's fast unwinder cannot
# attribute to them; leaks of the player's own code are checked by the in-process suites instead.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for _ in $(seq 300); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
# The player traces each input call as it makes it (line-buffered): a step is done once its line is there.
wait_trace() { # fixed text of a trace line; at most a minute
    local deadline=$((SECONDS + 60))
    until grep -qF -- "$1" "$work/out.txt"; do
        [ "$SECONDS" -lt "$deadline" ] || { echo "the player never traced \"$1\""; cat "$work/err.txt"; exit 1; }
        sleep 0.05
    done
}
frames() { # count: the player's window drawn that many more times (tavrel-x-frames), at most a minute
    "$x_frames" "$window" "$1" 60 || { echo "the player drew no frame for a minute"; cat "$work/err.txt"; exit 1; }
}

"$player" --trace-input "$work/data.tvk" >"$work/out.txt" 2>"$work/err.txt" &
player_pid=$!
window=$(timeout 120 xdotool search --sync --name '^The Lighthouse Keeper$' | head -n 1)
geometry=$(xdotool getwindowgeometry "$window")
echo "$geometry"
grep -q 'Geometry: 1280x720' <<<"$geometry" || { echo "window is not 1280x720"; exit 1; }

xdotool windowfocus --sync "$window"
frames 2
xdotool mousemove --window "$window" 100 200
frames 2
xdotool mousedown 1
wait_trace 'input: mouse-down 0 -540.0 160.0'
xdotool mouseup 1
wait_trace 'input: mouse-up 0 -540.0 160.0'
xdotool keydown a
# Held until the player has seen it in two frames (its trace is line-buffered): a slow frame, under a
# sanitizer on a busy machine, can outlast any fixed hold.
for _ in $(seq 100); do
    [ "$(grep -c '^input: key-down 0$' "$work/out.txt")" -gt 1 ] && break
    sleep 0.1
done
xdotool keyup a
wait_trace 'input: key-up 0'
xdotool type --delay 50 'hi'
xdotool key BackSpace
wait_trace 'input: key-up 59'

# Half the size: the engine's window becomes 640 x 360 pixels and the stage is drawn at half scale, so
# window (100, 200) is 160 from the bottom and lands at ((100 - 320) / 0.5, (160 - 180) / 0.5).
xdotool windowsize --sync "$window" 640 360
frames 3
xdotool mousemove --window "$window" 100 200
frames 2
xdotool click 1
wait_trace 'input: mouse-up 0 -440.0 -40.0'

kill -TERM "$player_pid"
status=0
wait "$player_pid" || status=$?
player_pid=
cat "$work/out.txt" | sort | uniq -c | sort -rn | head -20
[ "$status" -eq 0 ] || { echo "the player exited with $status"; cat "$work/err.txt"; exit 1; }

# The window is 720 pixels high and SDL counts y downward: window (100, 200) is (100, 520) from the bottom
# left, and the sample's stage puts its origin at the window's centre (640, 360).
for expected in 'input: mouse-down 0 -540.0 160.0' 'input: mouse-up 0 -540.0 160.0' \
    'input: mouse-down 0 -440.0 -40.0' 'input: mouse-up 0 -440.0 -40.0' 'input: key-down 0' \
    'input: key-up 0' 'input: key-down 59' 'input: key-up 59'; do
    grep -qF "$expected" "$work/out.txt" || { echo "missing: $expected"; cat "$work/err.txt"; exit 1; }
done
# KeyDown on every frame while held: more than one for the 0.3 s hold.
[ "$(grep -c '^input: key-down 0$' "$work/out.txt")" -gt 1 ] || { echo "key-down was not repeated"; exit 1; }
[ "$(grep -c '^input: key-up 0$' "$work/out.txt")" -eq 1 ] || { echo "key-up was not sent once"; exit 1; }
# Typed text arrives once per frame: "h" and "i" share a frame when the player draws slower than xdotool
# types (sanitizer builds on a busy machine), so the frames' texts are read joined, in order.
typed=$(sed -n 's/^input: typed "\(.*\)"$/\1/p' "$work/out.txt" | tr -d '\n')
[[ "$typed" == *hi$'\x7f'* ]] || { echo "typed text was not \"hi\" then backspace as 127: $(printf '%q' "$typed")"; exit 1; }
grep -q 'Scene loaded: true' "$work/err.txt" || { echo "the scene did not load"; exit 1; }

# A window without a game to show ends at once with the package's message and exit code 3, as a headless
# run does, instead of staying black.
status=0
timeout 60 "$player" "$work/missing.tvk" >/dev/null 2>"$work/missing-err.txt" || status=$?
[ "$status" -eq 3 ] && grep -q 'Initialize Unable to find a package at' "$work/missing-err.txt" ||
    { echo "a missing package in a window gave $status"; cat "$work/missing-err.txt"; exit 1; }
echo "windowed player: ok"
