# Sourced by the editor's window tests after virtual-display.sh: input as a hand gives it (xdotool) into the
# editor's window $window, pictures of it into $work/shots, and the window's title. Needs $work, $window
# (once the window is found) and the editor's log in $work/editor.log.
fail() {
    echo "$(basename "$0" .sh): $*"
    [ -n "${window:-}" ] && timeout 5 import -window "$window" "$work/shots/failed.png" 2>/dev/null || true
    tail -n 30 "$work/editor.log"
    exit 1
}
# The interface sees a press only between two moves and for longer than a frame, as from a hand.
arrive() { # x y, in the window: the mouse comes to the point in two moves
    xdotool mousemove --window "$window" $(($1 - 4)) $(($2 - 4))
    sleep 0.15
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.15
}
click() { # x y [button], in the window (the left button unless given)
    arrive "$1" "$2"
    xdotool mousedown "${3:-1}"
    sleep 0.1
    xdotool mouseup "${3:-1}"
    sleep 0.4
}
shortcut() { # keys held in turn, then let go in the other order: ctrl shift z
    local key
    for key in "$@"; do
        xdotool keydown "$key"
        sleep 0.1
    done
    for ((i = $#; i >= 1; i--)); do
        xdotool keyup "${!i}"
        sleep 0.1
    done
    sleep 0.4
}
type_text() {
    xdotool type --delay 40 "$1"
    sleep 0.3
}
shot() {
    timeout 5 import -window "$window" "$work/shots/$1.png"
}
title() {
    xdotool getwindowname "$window"
}
wait_title() { # expected title
    for _ in $(seq 100); do
        [ "$(title)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the title is \"$(title)\", not \"$1\""
}
drag() { # x0 y0 x1 y1, in the window: pressed, moved there in steps as a hand moves, let go
    local i
    arrive "$1" "$2"
    xdotool mousedown 1
    sleep 0.2
    for i in 1 2 3 4 5 6 7 8; do
        xdotool mousemove --window "$window" $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8))
        sleep 0.08
    done
    sleep 0.2
    xdotool mouseup 1
    sleep 0.4
}
field() { # x y text: a field clicked, its text replaced by the one typed (a leading "-" too), Return
    click "$1" "$2"
    shortcut ctrl a
    xdotool type --delay 40 -- "$3"
    sleep 0.3
    shortcut Return
}
double_click() { # x y, in the window: two presses a tenth of a second apart
    arrive "$1" "$2"
    xdotool click --repeat 2 --delay 100 1
    sleep 0.4
}
wheel_down() { # x y clicks: the mouse wheel turned towards the user over a point
    local i
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.2
    for ((i = 0; i < $3; i++)); do
        xdotool click 5
        sleep 0.1
    done
    sleep 0.4
}
wait_log() { # text: waits at most 20 s for a line of the editor's log that holds it
    for _ in $(seq 200); do
        grep -qF -- "$1" "$work/editor.log" && return 0
        sleep 0.1
    done
    fail "the editor never logged \"$1\""
}
