# Sourced by the editor's window tests: a virtual X display (Xvfb) of the size given, on the first free
# display number from the one given, for an editor started as $editor_pid; both end with the script.
#   . virtual-display.sh WORK_FOLDER FIRST_DISPLAY WIDTHxHEIGHT
display=$2
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 "$3x24" -nolisten tcp >"$1/xvfb.log" 2>&1 &
xvfb=$!
editor_pid=
cleanup() {
    [ -n "$editor_pid" ] && kill -KILL "$editor_pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display" XDG_CONFIG_HOME="$1/config" SDL_AUDIODRIVER=dummy
# The X11 and GLX libraries keep allocations until exit that the sanitizer cannot attribute.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for _ in $(seq 300); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
