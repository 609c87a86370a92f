#!/usr/bin/env bash
# A blind user's walk through the window with a real screen reader, Orca
# (tests/support/screenreader.sh). The keys go in as a keyboard's would
# (xdotool); each step checks what Orca said.
#   screenreader.sh DIPSWITCH
# For looking closer: DIPSWITCH_SPEECH_LOG, DIPSWITCH_SCREENREADER_KEEP and
# DIPSWITCH_SCREENREADER_WAIT, as that file says.
set -euo pipefail
program=${1:?path of the dipswitch binary}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/wait.sh"
source "$here/../support/desktop.sh"
walk=$0 walk_arguments=("$@") walk_tools=()
source "$here/../support/screenreader.sh"

"$program" 2>"$scratch/program.err" &
started
focus_window '^Velkaro$' "DMX-Adresse"

step "type 517" "7" type --delay 100 517
step "Tab to the exit button" "Ende" key Tab
entering="table with 2 rows 10 columns.*S1 ON"
# Orca 48 reads the row the focus enters, each switch with its state.
[ "$orca_48" = true ] && entering="S1 ON\. S2 OFF\. .*S3 ON\. S4 OFF\. .*S10 ON"
step "Tab into the grid" "$entering" key Tab
step "Right onto S2" "S2 OFF" key Right
step "Right onto S3" "S3 ON" key Right
step "Right onto S4" "S4 OFF" key Right
step "Page Up sets S4 ON" "S4 ON, DMX-Adresse: 525" key Prior
step "Up sets S4 OFF" "S4 OFF, DMX-Adresse: 517" key Up
# The ON cell of S2, clear of its lines (grid at 15,125; cells 32 x 24 with 1-pixel lines).
step "click S2 ON" "S2 ON, DMX-Adresse: 519" mousemove --window "$window" $((15 + 2 + 33 + 16)) $((125 + 2 + 25 + 12)) click 1
step "Tab to the English button" "English" key Tab
step "Shift+Tab back into the grid" "S2 ON" key shift+Tab
step "Shift+Tab to the exit button" "Ende" key shift+Tab
step "Shift+Tab to the field" "DMX-Adresse" key shift+Tab
step "type 5x" "ERROR!" type --delay 100 5x
step "Ctrl+P with no print server" "Das Drucksystem ist nicht erreichbar" key ctrl+p
step "Enter closes the report" "DMX-Adresse" key Return
step "empty the field" "" key ctrl+a BackSpace
step "Enter on the empty field" "Only integer values from 1 to 1023 !" key Return
step "Enter closes the message" "DMX-Adresse" key Return

# Qt 6.8's bridge notes, for Orca 48, each kind of event asked for that Qt
# never sends, questions about objects already gone (the message boxes),
# and text events of Qt's own widgets from parts that have no text to give:
# no fault of the window's.
grep -iE "accessib|atspi|at-spi" "$scratch/program.err" |
  grep -vE "Subscription string not handled|Could not find accessible on path|Received text event for invalid interface" &&
  { on_failure; fail "accessibility warnings on stderr"; }
walked
