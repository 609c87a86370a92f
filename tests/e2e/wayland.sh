# On a Wayland-only desktop: a headless weston with its own runtime folder
# and socket, no X display at all. The program must come up there natively,
# keep running until it is asked to stop, and say nothing on the way.
set -uo pipefail
program=${1:?path of the dipswitch binary}
command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../support/wait.sh"

runtime=$(mktemp -d)
chmod 700 "$runtime"
socket="dipswitch-test-$$"
weston_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
  >"$runtime/weston.log" 2>&1 &
weston_pid=$!
wait_until 30 test -S "$runtime/$socket" || { cat "$runtime/weston.log"; fail "weston did not start"; }

env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" \
  "$program" >"$runtime/out" 2>"$runtime/err" &
app_pid=$!
# Up and drawing: the Wayland platform plugin is loaded, not X11's.
wait_until 30 grep -qs libqwayland "/proc/$app_pid/maps" || fail "the Wayland platform plugin was not loaded"
grep -q libqxcb "/proc/$app_pid/maps" && fail "the X11 platform plugin was loaded"
# Staying up is the absence of an event: nothing to poll for but the time.
sleep 2
kill -0 "$app_pid" 2>/dev/null || fail "the program ended by itself: $(cat "$runtime/err")"
kill -TERM "$app_pid"
wait "$app_pid"
status=$?
app_pid=""
[ "$status" -eq 143 ] || fail "asked to stop, it ended with status $status"
[ ! -s "$runtime/err" ] || fail "error output: $(cat "$runtime/err")"
[ ! -s "$runtime/out" ] || fail "output: $(cat "$runtime/out")"

# The compositor knows the program by its desktop entry's name: its icon and
# its menu entry are found by the toplevel's app id.
env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=client \
  "$program" >/dev/null 2>"$runtime/protocol" &
app_pid=$!
wait_until 30 grep -q "set_app_id" "$runtime/protocol" || fail "no app id was set"
app_id=$(grep -o 'set_app_id("[^"]*")' "$runtime/protocol" | tail -n1)
[ "$app_id" = 'set_app_id("org.velkaro.dipswitch")' ] || fail "the app id is $app_id"
echo "ran natively on Wayland until asked to stop, with no output; $app_id"
