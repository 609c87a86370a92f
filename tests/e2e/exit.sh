# The exit button ends the program at once with status 0, also while the
# field holds text that is no address.
source "$(dirname "$0")/lib.sh"
start_program
xdotool type --delay 60 --window "$window" "abc"
click_at $((270 + 38)) $((40 + 20))
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "still running after the exit button"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
grep -qiE "core dumped|segmentation" "$scratch/stderr" && fail "crashed: $(cat "$scratch/stderr")"
echo "ended with status 0"
