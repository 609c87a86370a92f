# Shared by the end-to-end scripts: start the program on the test X server
# and find its window. Sourced, not run.
set -euo pipefail
program=${1:?path of the dipswitch binary}
source "$(dirname "${BASH_SOURCE[0]}")/../support/wait.sh"
if [ -z "${DIPSWITCH_TEST_DISPLAY:-}" ]; then
  echo "SKIP: no test X server (run tests/run)"
  exit 77
fi
export DISPLAY=$DIPSWITCH_TEST_DISPLAY
unset QT_QPA_PLATFORM
app_pid=""
scratch=$(mktemp -d)
stop_program() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
  return 0
}
trap stop_program EXIT

# What the program itself said goes with the failure: a window that never
# came may be a program that never started.
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$scratch/stderr" ]; then sed 's/^/  dipswitch: /' "$scratch/stderr" >&2; fi
  # A display the program could not open: whether it answers another client
  # now (or why not), and what its server wrote.
  if grep -q 'display .* could not be opened' "$scratch/stderr" 2>/dev/null; then
    xdpyinfo >/dev/null 2>"$scratch/xdpyinfo" && echo "  xdpyinfo: $DISPLAY answers now" >&2
    sed 's/^/  xdpyinfo: /' "$scratch/xdpyinfo" >&2
    if [ -n "${DIPSWITCH_TEST_DISPLAY_LOG:-}" ]; then tail -n 20 "$DIPSWITCH_TEST_DISPLAY_LOG" | sed 's/^/  X server: /' >&2; fi
  fi
  exit 1
}

find_window() {
  window=$(xdotool search --onlyvisible --name '^Velkaro$' 2>/dev/null || true)
  [ -n "$window" ]
}

# Starts the program and sets $window to its one top-level window.
start_program() {
  local attempt status
  for attempt in 1 2; do
    "$program" 2>"$scratch/stderr" &
    app_pid=$!
    window=""
    shown_or_ended() { find_window || program_ended; }
    wait_until 30 shown_or_ended || fail "no window captioned Velkaro appeared within 30 s"
    [ -z "$window" ] || break
    status=0
    wait "$app_pid" || status=$?
    app_pid=""
    # On a busy machine the test's X server now and then refuses a client
    # that it takes a moment later (on 2 cores with a build beside the
    # tests, 5 of 120 starts; why is not known). Where it answers another
    # client at once, the program is started once more, and the test says
    # so; the program's own report of a display that cannot be opened is
    # tested where there is none (nodisplay.sh).
    if [ "$attempt" -eq 1 ] && grep -q 'display .* could not be opened' "$scratch/stderr" && xdpyinfo >/dev/null 2>&1; then
      echo "the test display refused the program once ($(cat "$scratch/stderr")); starting it again" >&2
      continue
    fi
    fail "the program ended before its window appeared, with status $status"
  done
  [ "$(echo "$window" | wc -l)" -eq 1 ] || fail "more than one window: $window"
  xdotool windowfocus --sync "$window"
}

# Sets x, y, width and height of the window's client area.
window_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  x=$X; y=$Y; width=$WIDTH; height=$HEIGHT
}

# Where the window's controls are, in its client area, as its layout puts them.
label1_box="111x20+15+20"                  # WIDTHxHEIGHT+LEFT+TOP
exit_button_x=$((270 + 38)) exit_button_y=$((40 + 20)) # its centre
# The inside of a switch cell, clear of its lines: grid_cell_box COLUMN ROW.
grid_cell_box() {
  echo "28x20+$((15 + 2 + $1 * 33 + 2))+$((125 + 2 + $2 * 25 + 2))"
}

# What the address field holds, read the way a person would copy it.
field_text() {
  xdotool key --window "$window" ctrl+a ctrl+c
  xclip -o -selection clipboard 2>/dev/null || true
}

# Clicks at a point of the client area.
click_at() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
}

program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# Waits for the program to end by itself, with status 0.
expect_clean_exit() {
  wait_until 15 program_ended || fail "$1 did not end the program"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
  grep -qiE "core dumped|segmentation" "$scratch/stderr" && fail "crashed: $(cat "$scratch/stderr")"
  return 0
}
