# Without a display the program and the run command each say so in one line
# and exit non-zero, without a crash.
set -uo pipefail
program=${1:?path of the dipswitch binary}
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

check() { # name, status, output
  [ "$2" -ne 0 ] || fail "$1 exited with status 0"
  [ "$2" -lt 128 ] || fail "$1 was killed by a signal (status $2): $3"
  [ "$(printf '%s\n' "$3" | grep -c .)" -eq 1 ] || fail "$1 said more than one line: $3"
  echo "$1: $3"
}

output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1); status=$?
check "dipswitch without DISPLAY" "$status" "$output"
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/scripts/run" 2>&1); status=$?
check "run without DISPLAY" "$status" "$output"
# A display that is set but not there: one line of ours names it, and no
# advice to reinstall the program.
output=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:99 "$program" 2>&1); status=$?
[ "$status" -eq 1 ] || fail "unreachable display: status $status"
[ "$output" = "dipswitch: the display :99 could not be opened" ] || fail "unreachable display said: $output"
! grep -qi reinstall <<<"$output" || fail "unreachable display: advice to reinstall"
echo "DISPLAY=:99: $output"
# A failure that is not about the display keeps Qt's own reason in our line.
output=$(env -u WAYLAND_DISPLAY DISPLAY=:99 QT_QPA_PLATFORM=xbc "$program" 2>&1); status=$?
[ "$status" -eq 1 ] || fail "unknown platform plugin: status $status"
[ "$output" = 'dipswitch: the window system could not be started: Could not find the Qt platform plugin "xbc" in ""' ] \
  || fail "unknown platform plugin said: $output"
echo "QT_QPA_PLATFORM=xbc: $output"
