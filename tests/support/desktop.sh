# Shared by the test command and the tests that bring their own display:
# a private Xvfb, and the AT-SPI accessibility bus a desktop session has.
# Sourced after wait.sh, not run.

xvfb_pid=""
xvfb_display=""
# start_xvfb DIR: starts Xvfb on a free display (written to DIR/display, its
# log to DIR/xvfb.log) and waits until a client can really connect: the
# display number comes before the server takes connections. Sets xvfb_pid
# and xvfb_display (":N").
start_xvfb() {
  local dir=$1
  : >"$dir/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  wait_until 30 test -s "$dir/display" || return 1
  xvfb_display=":$(head -n1 "$dir/display")"
  wait_until 30 xvfb_answers
}
xvfb_answers() { xdpyinfo -display "$xvfb_display" >/dev/null 2>&1; }
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}

# start_accessibility_bus LOG: in a D-Bus session, starts the accessibility
# bus launcher in the background (output to LOG) and waits until the bus is
# registered. Sets accessibility_bus_pid.
start_accessibility_bus() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$1" 2>&1 &
  accessibility_bus_pid=$!
  wait_until 30 accessibility_bus_up
}
accessibility_bus_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true
}
