# --help and --version answer on the terminal, with no display at all.
set -uo pipefail
program=${1:?path of the dipswitch binary}
fail() { echo "FAIL: $*" >&2; exit 1; }

output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version 2>&1); status=$?
[ "$status" -eq 0 ] || fail "--version: status $status: $output"
[[ "$output" =~ ^dipswitch\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version said: $output"
echo "--version: $output"

output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" -platform xcb --help 2>&1); status=$?
[ "$status" -eq 0 ] || fail "--help: status $status: $output"
grep -q -- "--version" <<<"$output" || fail "--help does not list --version: $output"
grep -q "DMX start address" <<<"$output" || fail "--help does not say what the program does: $output"
! grep -q -- "--help-all" <<<"$output" || fail "--help offers --help-all, which it does not answer: $output"
echo "--help: $(head -n 2 <<<"$output" | tail -n 1)"
