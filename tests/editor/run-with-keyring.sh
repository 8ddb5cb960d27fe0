#!/usr/bin/env bash
# Runs a test program inside a private session bus with gnome-keyring's Secret Service, its keyring in a
# folder of its own (unlocked with a throw-away password), and tells the program where that folder is.
#   run-with-keyring.sh WORK_FOLDER PROGRAM [ARGUMENTS]
set -euo pipefail
work=$1
shift
command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null && command -v secret-tool >/dev/null ||
    { echo "dbus-run-session, gnome-keyring-daemon or secret-tool is missing"; exit 1; }
rm -rf "$work" && mkdir -p "$work"
chmod 700 "$work"
export HOME="$work" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
export TVR_TEST_KEYRING="$XDG_DATA_HOME"
exec dbus-run-session -- bash -c 'printf "keyring-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' \
    run-with-keyring "$@"
