# Sourced by the editor's window tests: a virtual X display (Xvfb) of the size given, on a free display
# number (FIRST_DISPLAY is no longer used), for an editor started as $editor_pid; both end with the script.
#   . virtual-display.sh WORK_FOLDER FIRST_DISPLAY WIDTHxHEIGHT
# Xvfb takes the first display number no other server holds and writes it once it listens (-displayfd):
# choosing a number by its lock file races with the other window tests starting beside this one.
rm -f "$1/xvfb.display"
Xvfb -displayfd 3 -screen 0 "$3x24" -nolisten tcp 3>"$1/xvfb.display" >"$1/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 600); do [ -s "$1/xvfb.display" ] && break; sleep 0.05; done
display=$(tr -d '\n' <"$1/xvfb.display")
[ -n "$display" ] || { kill "$xvfb" 2>/dev/null; echo "the virtual display did not come up"; cat "$1/xvfb.log"; exit 1; }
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
