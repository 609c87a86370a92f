# While the print system does not answer, the window stays alive: it answers
# the window manager's pings within a second and repaints when exposed, then
# reports what became of the page; no click given meanwhile prints again.
# The private CUPS server stops answering at the look-up of the default
# printer, and once more as the page arrives.
source "$(dirname "$0")/lib.sh"
[ -n "${DIPSWITCH_TEST_CUPS_DIR:-}" ] || { echo "SKIP: no private CUPS server (run tests/scripts/test)"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
cupsd=$(cat "$DIPSWITCH_TEST_CUPS_DIR/cupsd.pid")
output="$DIPSWITCH_TEST_CUPS_DIR/out/waiting-$$.pdf"
lpadmin -p waiting -E -v "file://$output" -P /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
lpadmin -d waiting
stall_pid=""
finish() {
  kill -CONT "$cupsd" 2>/dev/null || true
  [ -z "$stall_pid" ] || kill "$stall_pid" 2>/dev/null || true
  lpadmin -x waiting 2>/dev/null || true
  stop_program
}
trap finish EXIT

report=""
report_box() { report=$(xdotool search --onlyvisible --name '^dipswitch$' 2>/dev/null | head -n1); [ -n "$report" ]; }

# The window shows what it showed before, but for the caret's blink.
painted_as_before() {
  import -window "$window" "$scratch/exposed.png" || return 1
  local differing
  differing=$(compare -metric AE "$scratch/before.png" "$scratch/exposed.png" null: 2>&1 || true)
  [ "${differing%%.*}" -lt 100 ] 2>/dev/null
}

# waits_alive WHAT REPORT: prints by Ctrl+P and checks the window through
# the wait and the report that ends it.
waits_alive() {
  start_program
  xdotool type --window "$window" --delay 20 5
  import -window "$window" "$scratch/before.png"
  xdotool key --window "$window" ctrl+p
  # Clicks on the printer while it waits: none may print again.
  xdotool mousemove --window "$window" 308 105 click 1 click 1
  "$here/wmping" "$window" 6 || fail "$1: the window did not answer the window manager"
  # Hidden and shown again, it paints itself at once.
  xdotool windowunmap --sync "$window" windowmap --sync "$window"
  wait_until 2 painted_as_before || fail "$1: the window did not repaint when exposed"
  wait_until 10 report_box || fail "$1: no report within the print's patience"
  printf '' | xclip -selection clipboard
  xdotool windowfocus --sync "$report" key --window "$report" ctrl+c
  wait_until 5 sh -c 'xclip -o -selection clipboard 2>/dev/null | grep -q .' || true
  xclip -o -selection clipboard 2>/dev/null | grep -qxF "$2" || fail "$1: the report said $(xclip -o -selection clipboard)"
  xdotool key --window "$report" Return
  report_gone() { ! report_box; }
  wait_until 5 report_gone || fail "$1: the report did not close"
  # No second report: the clicks given while waiting were dropped.
  ! wait_until 1 report_box || fail "$1: a click given while waiting printed again"
  xdotool key --window "$window" alt+n
  expect_clean_exit "$1"
  echo "$1: alive while waiting, then \"$2\""
}

kill -STOP "$cupsd"
waits_alive "stopped at the look-up" \
  "Das Drucksystem hat auf die Frage nach dem Standard-Drucker nicht innerhalb von 8 Sekunden geantwortet. Die Seite wurde nicht gedruckt."
kill -CONT "$cupsd"

# In front of the server, a proxy that stops it when the page arrives.
stall="$scratch/stall.sock"
"$here/../ui/cups-stall" "$stall" "$CUPS_SERVER" "$cupsd" 0x0002 >"$scratch/stall.log" 2>&1 &
stall_pid=$!
wait_until 10 test -S "$stall" || fail "the stalling proxy did not start"
CUPS_SERVER=$stall waits_alive "stopped at the submission" \
  "Das Drucksystem hat auf den Druckauftrag nicht innerhalb von 8 Sekunden geantwortet. Die Seite wird möglicherweise trotzdem gedruckt."
kill "$stall_pid" 2>/dev/null || true
wait "$stall_pid" 2>/dev/null || true
stall_pid=""
kill -CONT "$cupsd"
pending() { lpstat -W not-completed -o 2>/dev/null | grep -q .; }
! pending || fail "a job of the stalled prints is left in the server"
