# Sourced by the editor's window tests after virtual-display.sh: input as a hand gives it (xdotool) into the
# editor's window $window, pictures of it into $work/shots, and the window's title. Needs $work, $window
# (once the window is found), the editor's log in $work/editor.log and $x_frames (tavrel-x-frames).
# Nothing here waits for a guessed time: each step waits until the editor says it has handled the input given
# before it (tavrel-x-frames --handled: the editor answers an input mark set on its window once that input reached
# its interface and the interface settled), so a frame that takes a second on a busy machine is waited for, and
# a quick one is not slept past. The editor sleeps while idle as it does for its users; while something moves
# (a game playing) the answer also waits for the frames asked for. What comes from outside the input (a title,
# a line of the log) is polled for with a deadline.
fail() {
    echo "$(basename "$0" .sh): $*"
    [ -n "${window:-}" ] && timeout 5 import -window "$window" "$work/shots/failed.png" 2>/dev/null || true
    tail -n 30 "$work/editor.log"
    exit 1
}
# The editor says on its log where each of its pane windows is whenever that changes ("Window at X Y W H
# docked|floating NAME"): the tests find the windows it opens there, not where a guess puts them.
export TVR_EDITOR_REPORT_WINDOWS=1
window_place() { # name [docked|floating]: waits (at most a minute) until the editor's last report of the window
    # says it is so, and sets wx, wy, ww and wh to its place (a docked window's whole stack)
    local deadline=$((SECONDS + 60)) line state
    while [ "$SECONDS" -lt "$deadline" ]; do
        line=$(grep -aE "^Window at -?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ (docked|floating) " "$work/editor.log" |
            grep -aF " $1" | tail -n 1 || true)
        if [ -n "$line" ]; then
            read -r _ _ wx wy ww wh state _ <<<"$line"
            [ -z "${2:-}" ] || [ "$state" = "$2" ] && return 0
        fi
        sleep 0.1
    done
    fail "the editor never said the window \"$1\" is ${2:-anywhere}: ${line:-no report}"
}
at() { # x y inside the window window_place found last: the point in the editor's window
    echo $((wx + $1)) $((wy + $2))
}
frames() { # count: waits until the editor has handled the input so far, and drawn that many more frames if it
    # keeps drawing (at most a minute)
    "$x_frames" --handled "$window" "${1:-2}" 60 || fail "the editor did not handle its input within a minute"
}
# The interface sees a press only between two moves and for longer than a frame, as from a hand.
arrive() { # x y, in the window: the mouse comes to the point in two moves, each seen by a whole frame
    xdotool mousemove --window "$window" $(($1 - 4)) $(($2 - 4))
    frames 2
    xdotool mousemove --window "$window" "$1" "$2"
    frames 2
}
click() { # x y [button], in the window (the left button unless given)
    arrive "$1" "$2"
    xdotool mousedown "${3:-1}"
    frames 2
    xdotool mouseup "${3:-1}"
    frames 3
}
shortcut() { # keys held in turn, then let go in the other order: ctrl shift z
    local key
    for key in "$@"; do
        xdotool keydown "$key"
        frames 2
    done
    for ((i = $#; i >= 1; i--)); do
        xdotool keyup "${!i}"
        frames 1
    done
    frames 3
}
type_text() {
    xdotool type --delay 40 "$1"
    frames 3
}
shot() {
    timeout 5 import -window "$window" "$work/shots/$1.png"
}
picture() { # name x y w h: that part of the window, kept as shots/name.png
    timeout 10 import -window "$window" -crop "$4x$5+$2+$3" +repage "$work/shots/$1.png"
}
differing() { # a b: how many pixels of the two pictures differ
    local count
    count=$(compare -metric AE -fuzz 3% "$work/shots/$1.png" "$work/shots/$2.png" null: 2>&1 || true)
    count=${count%% *}
    echo "${count%.*}"
}
title() {
    xdotool getwindowname "$window"
}
wait_title() { # expected title: waited for at most a minute
    local deadline=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$deadline" ]; do
        [ "$(title)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the title is \"$(title)\", not \"$1\""
}
drag() { # x0 y0 x1 y1, in the window: pressed, moved there in steps as a hand moves, let go
    local i
    arrive "$1" "$2"
    xdotool mousedown 1
    frames 2
    for i in 1 2 3 4 5 6 7 8; do
        xdotool mousemove --window "$window" $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8))
        frames 1
    done
    frames 2
    xdotool mouseup 1
    frames 3
}
field() { # x y text: a field clicked, its text replaced by the one typed (a leading "-" too), Return
    click "$1" "$2"
    shortcut ctrl a
    xdotool type --delay 40 -- "$3"
    frames 3
    shortcut Return
}
double_click() { # x y, in the window: two quick clicks as a hand makes them, 60 ms apart (the desktop counts
    # the second as a double click; the editor takes its count however long its frames are)
    arrive "$1" "$2"
    xdotool click --repeat 2 --delay 60 1
    frames 3
}
open_by_double_click() { # x y title: a double click that opens what shows that title, given again until it does
    # Two presses count as one double click only within the interface's double-click time, which frames slower
    # than it (a busy machine) outlast; a press that came as two single clicks only selects.
    local deadline=$((SECONDS + 120)) i
    while :; do
        double_click "$1" "$2"
        for i in 1 2 3 4 5 6 7 8 9 10; do
            [ "$(title)" = "$3" ] && return 0
            frames 1
        done
        [ "$SECONDS" -lt "$deadline" ] || fail "no double click on ($1, $2) opened \"$3\": the title is \"$(title)\""
    done
}
wheel_down() { # x y clicks: the mouse wheel turned towards the user over a point
    local i
    xdotool mousemove --window "$window" "$1" "$2"
    frames 2
    for ((i = 0; i < $3; i++)); do
        xdotool click 5
        frames 1
    done
    frames 3
}
wait_log() { # text: waits at most a minute for a line of the editor's log that holds it
    local deadline=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$deadline" ]; do
        grep -qF -- "$1" "$work/editor.log" && return 0
        sleep 0.1
    done
    fail "the editor never logged \"$1\""
}
wait_for() { # test: waits at most a minute until the shell test holds (false after that)
    local deadline=$((SECONDS + 60))
    until eval "$1"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
settle() { # after a step whose outcome comes over some frames (a pane opening, a file listed): a few of them
    frames "${1:-5}"
}
end_editor() { # the editor ended by SIGTERM as the desktop ends it: it must exit 0 with no sanitizer report
    kill -TERM "$editor_pid"
    local status=0
    wait "$editor_pid" || status=$?
    editor_pid=
    [ "$status" -eq 0 ] || fail "the editor exited with $status after SIGTERM"
    ! grep -q "AddressSanitizer\|runtime error" "$work/editor.log" || fail "the sanitizers reported a fault"
}
