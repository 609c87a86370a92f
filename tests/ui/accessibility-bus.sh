#!/usr/bin/env bash
# Runs a test program the way a screen reader reaches the window: on the
# private X server, inside a private D-Bus session with its own AT-SPI bus,
# so Qt's AT-SPI bridge is switched on and sends its events.
#   accessibility-bus.sh PROGRAM [ARGS...]
set -euo pipefail
[ -n "${DIPSWITCH_TEST_DISPLAY:-}" ] || { echo "needs the X server that tests/run starts"; exit 77; }
export DISPLAY=$DIPSWITCH_TEST_DISPLAY QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset WAYLAND_DISPLAY

if [ "${1:-}" != --inside ]; then
  exec dbus-run-session -- bash "$0" --inside "$@" 2> >(grep -v "Failed to set fd limit" >&2)
fi
shift
source "$(dirname "$0")/../support/wait.sh"
source "$(dirname "$0")/../support/desktop.sh"
start_accessibility_bus /dev/null || echo "the accessibility bus did not come up" >&2
trap 'kill $accessibility_bus_pid 2>/dev/null; wait $accessibility_bus_pid 2>/dev/null || true' EXIT
"$@"
