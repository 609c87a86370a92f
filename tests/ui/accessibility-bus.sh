#!/usr/bin/env bash
# Runs a test program the way a screen reader reaches the window: on the
# private X server, inside a private D-Bus session with its own AT-SPI bus,
# so Qt's AT-SPI bridge is switched on and sends its events.
#   accessibility-bus.sh PROGRAM [ARGS...]
set -euo pipefail
[ -n "${DIPSWITCH_TEST_DISPLAY:-}" ] || { echo "needs the X server that tests/scripts/test starts"; exit 77; }
export DISPLAY=$DIPSWITCH_TEST_DISPLAY QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset WAYLAND_DISPLAY

if [ "${1:-}" != --inside ]; then
  exec dbus-run-session -- bash "$0" --inside "$@" 2> >(grep -v "Failed to set fd limit" >&2)
fi
shift
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill $launcher 2>/dev/null; wait $launcher 2>/dev/null || true' EXIT
source "$(dirname "$0")/../support/wait.sh"
accessibility_bus_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true
}
wait_until 30 accessibility_bus_up || echo "the accessibility bus did not come up" >&2
"$@"
