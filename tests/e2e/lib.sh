# Shared by the end-to-end scripts: start the program on the test X server
# and find its window. Sourced, not run.
set -euo pipefail
program=${1:?path of the dipswitch binary}
if [ -z "${DIPSWITCH_TEST_DISPLAY:-}" ]; then
  echo "SKIP: no test X server (run tests/scripts/test)"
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

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts the program and sets $window to its one top-level window.
start_program() {
  "$program" 2>"$scratch/stderr" &
  app_pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Velkaro$' 2>/dev/null || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window captioned Velkaro appeared"
  [ "$(echo "$window" | wc -l)" -eq 1 ] || fail "more than one window: $window"
  xdotool windowfocus --sync "$window"
}

# Sets x, y, width and height of the window's client area.
window_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  x=$X; y=$Y; width=$WIDTH; height=$HEIGHT
}

# Clicks at a point of the client area.
click_at() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
}

# Waits up to five seconds for the program to end by itself, with status 0.
expect_clean_exit() {
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "$1 did not end the program"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
  grep -qiE "core dumped|segmentation" "$scratch/stderr" && fail "crashed: $(cat "$scratch/stderr")"
  return 0
}
