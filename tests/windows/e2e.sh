#!/usr/bin/env bash
# The Windows program as a user meets it, under Wine on the test X server:
# installed silently for the user, found where the installer put it with its
# menu and "Apps & features" entries, used with mouse and keys, printed
# through Wine to the private CUPS server (Wine's printers are its queues),
# also while that server stops answering, and uninstalled without a trace; then installed elevated, for every user,
# and uninstalled again. Run by the Windows tier, in its prefix.
#   e2e.sh SETUP_EXE
set -euo pipefail
setup=${1:?the installer}
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${WINEPREFIX:-}" ] && [ -n "${CUPS_SERVER:-}" ] || { echo "SKIP: run by the Windows tier"; exit 77; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\dipswitch'

# Every Wine run with a time limit: a Windows program that stops to ask
# something would wait for ever.
wine_run() { timeout -k 5 60 wine "$@"; }
windows_folder() { winepath -u "$(wine_run cmd /c echo "$1" | tr -d '\r')"; }
registered() { wine_run reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }

# Installed silently, for this user only.
wine_run "$setup" /S /CurrentUser
folder=$(windows_folder '%LOCALAPPDATA%')/Programs/dipswitch
menu=$(windows_folder '%APPDATA%')/Microsoft/Windows/Start\ Menu/Programs
installed=$folder/dipswitch.exe

# The program lib.sh starts: the installed one, under Wine, which tells the
# text of every system message box it opens (its msgbox channel).
launcher=$(mktemp)
printf '#!/bin/sh\nWINEDEBUG=-all,+msgbox exec wine "%s"\n' "$installed" >"$launcher"
chmod +x "$launcher"
source "$here/../e2e/lib.sh" "$launcher"
trap 'stop_program; rm -f "$launcher"' EXIT

[ -f "$installed" ] || fail "no program at $installed"
for file in LICENSE.txt THIRD-PARTY.txt LGPL-3.txt GPL-3.txt uninstall.exe; do
  [ -f "$folder/$file" ] || fail "the installer left out $file"
done
[ -f "$menu/DIP Switch Calculator.lnk" ] || fail "no Start menu entry in $menu"
[ "$(registered DisplayName)" = "DIP Switch Calculator" ] || fail "Apps & features name: $(registered DisplayName)"
[ "$(registered DisplayVersion)" = "1.0.0" ] || fail "Apps & features version: $(registered DisplayVersion)"
[ "$(registered Publisher)" = "The dipswitch team" ] || fail "publisher: $(registered Publisher)"
registered DisplayIcon | grep -q 'dipswitch.exe,0$' || fail "icon: $(registered DisplayIcon)"
echo "installed for the user in $folder, with its menu and Apps & features entries"

# No print queue at all: the report says there is no default printer.
{ lpstat -p 2>/dev/null || true; } | awk '/^printer / { print $2 }' | while read -r queue; do lpadmin -x "$queue"; done
start_program
window_geometry
[ "$width" -eq 368 ] && [ "$height" -eq 250 ] || fail "client area ${width}x${height}"
xdotool key --window "$window" ctrl+p
report=""
report_box() { report=$(xdotool search --onlyvisible --name '^dipswitch$' 2>/dev/null | head -n1); [ -n "$report" ]; }
report_gone() { ! report_box; }
# expect_report SECONDS TEXT: the system's message box comes within SECONDS,
# its text starting with TEXT (as Wine's msgbox channel writes it: quoted,
# non-ASCII letters as \XXXX), and closes with Enter.
expect_report() {
  wait_until "$1" report_box || fail "no report within $1 s (expected: $2)"
  grep -qF "msgbox:MSGBOX_OnInit L\"$2" "$scratch/stderr" \
    || fail "the report said: $(grep msgbox "$scratch/stderr" | tail -n1)"
  xdotool windowactivate --sync "$report" key Return
  wait_until 10 report_gone || fail "the report did not close"
}
expect_report 20 'Zur Zeit ist kein Standard-Drucker gew\00e4hlt."'
xdotool key --window "$window" alt+n
expect_clean_exit "Alt+N after the report"
echo "without a printer: \"Zur Zeit ist kein Standard-Drucker gewählt.\""

# A default printer that refuses jobs: the report names it and gives the
# spooler's reason (Wine's words for it), and no page comes out.
refused="$DIPSWITCH_TEST_CUPS_DIR/out/closed-$$.pdf"
lpadmin -p closed -E -v "file://$refused" -P /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
lpadmin -d closed
cupsreject closed
start_program
xdotool key --window "$window" ctrl+p
expect_report 20 'Der Drucker closed hat den Druckauftrag nicht angenommen: '
xdotool key --window "$window" alt+n
expect_clean_exit "Alt+N after the refusal"
[ ! -e "$refused" ] || fail "a refused job printed"
echo "refused: $(grep -o 'nicht angenommen: [^"]*' "$scratch/stderr")"
lpadmin -x closed

# A PDF queue as the default printer; the program started anew finds it, as
# a Windows program finds the printers at its start.
output="$DIPSWITCH_TEST_CUPS_DIR/out/wine-$$.pdf"
lpadmin -p winpdf -E -v "file://$output" -P /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
lpadmin -d winpdf
start_program
window_geometry
xdotool type --window "$window" --delay 20 517
[ "$(field_text)" = 517 ] || fail "typed 517, the field holds $(field_text)"
# S2 ON: 519.
read -r cell_w cell_h cell_x cell_y < <(grid_cell_box 1 1 | tr 'x+' '  ') # S2, the ON row
click_at $((cell_x + cell_w / 2)) $((cell_y + cell_h / 2))
# Back to the field from the grid (the tab order: field, Ende, grid) to copy it.
xdotool key --window "$window" shift+Tab shift+Tab
wait_until 5 test "$(field_text)" = 519 || fail "a click on S2 ON left the field at $(field_text)"
import -window "$window" "$scratch/window.png"
xdotool key --window "$window" ctrl+p
printed() { [ -s "$output" ] && lpstat -W completed -o winpdf 2>/dev/null | grep -q .; }
wait_until 60 printed || fail "no page came out of the queue: $(lpstat -W all -o 2>&1)"
echo "printed $(stat -c %s "$output") bytes"

# The page holds the window at its screen size, as it was shown.
pdftoppm -r 96 -png -singlefile "$output" "$scratch/page"
convert "$scratch/page.png" -trim +repage "$scratch/printed.png"
printed_size=$(identify -format '%wx%h' "$scratch/printed.png")
read -r printed_w printed_h < <(tr 'x' ' ' <<<"$printed_size")
[ $((printed_w - 368)) -le 2 ] && [ $((368 - printed_w)) -le 2 ] && [ $((printed_h - 250)) -le 2 ] \
  && [ $((250 - printed_h)) -le 2 ] || fail "the printed window is ${printed_size} at 96 dpi, not 368x250"
convert "$scratch/printed.png" -resize '368x250!' "$scratch/printed-368.png"
difference=$(compare -metric MAE "$scratch/window.png" "$scratch/printed-368.png" null: 2>&1 | sed -E 's/.*\((.*)\).*/\1/') || true
awk -v d="$difference" 'BEGIN { exit !(d < 0.04) }' || fail "the page differs from the window: $difference"
# DIPSWITCH_KEEP_PICTURES=DIR keeps both, to look at.
[ -z "${DIPSWITCH_KEEP_PICTURES:-}" ] || cp "$scratch/window.png" "$scratch/page.png" "$DIPSWITCH_KEEP_PICTURES/"
echo "the page shows the window at 368x250 (mean difference $difference)"

# A print server that stops answering: Wine's spooler call hangs. The window
# goes on answering the window manager and reports after 8 seconds that
# the page may still come out (it does, once the server goes on).
cupsd=$(cat "$DIPSWITCH_TEST_CUPS_DIR/cupsd.pid")
trap 'kill -CONT "$cupsd"; stop_program; rm -f "$launcher"' EXIT
kill -STOP "$cupsd"
xdotool key --window "$window" ctrl+p
"$here/../support/wmping" "$window" 6 || fail "the window did not answer while the spooler hung"
expect_report 10 'Der Drucker winpdf hat nicht innerhalb von 8 Sekunden geantwortet. Die Seite wird m\00f6glicherweise trotzdem gedruckt."'
kill -CONT "$cupsd"
echo "a print server that stops answering: the window answered throughout, reported after 8 s"
xdotool key --window "$window" alt+n
expect_clean_exit "Alt+N"

# Uninstalled silently: nothing left behind.
wine_run "$folder/uninstall.exe" /S
uninstalled() { [ ! -e "$folder" ] && [ ! -e "$menu/DIP Switch Calculator.lnk" ]; }
wait_until 30 uninstalled || fail "left behind: $(ls -A "$folder" 2>/dev/null) $(ls "$menu" 2>/dev/null)"
! wine_run reg query "$uninstall_key" >/dev/null 2>&1 || fail "the Apps & features entry is still there"
echo "uninstalled: no file, no registry key left"

# Run with administrator rights (Wine's user has them), for every user: into
# Program Files, its entry in the machine's part of the registry; and gone
# again with the uninstaller.
wine_run "$setup" /S
everyone=$(windows_folder '%ProgramW6432%')/dipswitch
everyones_menu=$(windows_folder '%ProgramData%')/Microsoft/Windows/Start\ Menu/Programs
machine_key=${uninstall_key/HKCU/HKLM}
[ -f "$everyone/dipswitch.exe" ] || fail "an elevated install put no program in $everyone"
[ -f "$everyones_menu/DIP Switch Calculator.lnk" ] || fail "no Start menu entry for every user"
wine_run reg query "$machine_key" /v DisplayName >/dev/null 2>&1 || fail "no Apps & features entry for every user"
[ ! -e "$folder" ] || fail "an elevated install went to the user's folder"
wine_run "$everyone/uninstall.exe" /S
uninstalled_for_everyone() { [ ! -e "$everyone" ] && [ ! -e "$everyones_menu/DIP Switch Calculator.lnk" ]; }
wait_until 30 uninstalled_for_everyone || fail "left behind for every user: $(ls -A "$everyone")"
! wine_run reg query "$machine_key" >/dev/null 2>&1 || fail "the entry for every user is still there"
echo "installed for every user in $everyone, and uninstalled without a trace"
