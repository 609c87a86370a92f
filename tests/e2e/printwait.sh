# While the print system does not answer, the window stays alive: it answers
# the window manager's pings within a second and repaints when exposed, then
# reports what became of the page; no click given meanwhile prints again.
# The private CUPS server stops answering at the look-up of the default
# printer, and once more as the page arrives.
source "$(dirname "$0")/lib.sh"
[ -n "${DIPSWITCH_TEST_CUPS_DIR:-}" ] || { echo "SKIP: no private CUPS server (run tests/run)"; exit 77; }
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

# The window shows what it showed before in its lower half, the switches and
# the language buttons: above them the field's focus mark goes with the focus
# when the window is hidden, and the printer button shows the pointer on it.
painted_as_before() {
  import -window "$window" "$scratch/exposed.png" || return 1
  local differing
  differing=$(compare -metric AE "$scratch/before.png[368x125+0+125]" "$scratch/exposed.png[368x125+0+125]" null: 2>&1 || true)
  [ "${differing%%.*}" -lt 100 ] 2>/dev/null
}

# waits_alive WHAT: prints by Ctrl+P and checks the window through the wait
# and the report that ends it. (The report's words, which differ by where
# the server stopped, are checked by the printing tests, which read them.)
waits_alive() {
  start_program
  xdotool type --window "$window" --delay 20 5
  import -window "$window" "$scratch/before.png"
  xdotool key --window "$window" ctrl+p
  # Clicks on the printer while it waits: none may print again.
  xdotool mousemove --window "$window" 308 105 click 1 click 1
  "$here/../support/wmping" "$window" 5 || fail "$1: the window did not answer the window manager"
  # Hidden and shown again, it paints itself at once, still waiting.
  xdotool windowunmap --sync "$window" windowmap --sync "$window"
  wait_until 1 painted_as_before || fail "$1: the window did not repaint when exposed"
  ! report_box || fail "$1: the report came before the check of the repaint was done"
  wait_until 10 report_box || fail "$1: no report within the print's patience"
  xdotool windowfocus --sync "$report" key Return
  report_gone() { ! report_box; }
  wait_until 5 report_gone || fail "$1: the report did not close"
  # No second report: the clicks given while waiting were dropped.
  ! wait_until 1 report_box || fail "$1: a click given while waiting printed again"
  xdotool windowfocus --sync "$window" key alt+n
  expect_clean_exit "$1"
  echo "$1: alive while waiting, then the report"
}

kill -STOP "$cupsd"
waits_alive "stopped at the look-up"
kill -CONT "$cupsd"

# In front of the server, a proxy that stops it when the page arrives.
stall="$scratch/stall.sock"
"$here/../ui/cups-stall" "$stall" "$CUPS_SERVER" "$cupsd" 0x0002 >"$scratch/stall.log" 2>&1 &
stall_pid=$!
wait_until 10 test -S "$stall" || fail "the stalling proxy did not start"
CUPS_SERVER=$stall waits_alive "stopped at the submission"
kill "$stall_pid" 2>/dev/null || true
wait "$stall_pid" 2>/dev/null || true
stall_pid=""
kill -CONT "$cupsd"
pending() { lpstat -W not-completed -o 2>/dev/null | grep -q .; }
! pending || fail "a job of the stalled prints is left in the server"
