#!/usr/bin/env bash
# A blind user's walks through the page with a real screen reader, Orca
# (tests/support/screenreader.sh), in Firefox ESR: the keys go in as a
# keyboard's would (xdotool); each step checks what Orca said, as the
# window's walk does. The calculator's walk, or the rig's: from the
# calculator to the rig, rows of a patch typed and read, three fixtures
# walked at the fixture and one of them set.
#   screenreader.sh SITE_FOLDER [calculator|rig]
#   screenreader.sh tests/bench/web/bare bare     (the yardstick of a bare page)
set -euo pipefail
site=${1:?the built site}
route=${2:-calculator}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/wait.sh"
source "$here/../support/desktop.sh"
walk=$0 walk_arguments=("$@") walk_tools=(node firefox-esr)
source "$here/../support/screenreader.sh"

node "$here/serve.mjs" "$site" 0 >"$scratch/serve.log" 2>&1 &
started
wait_until 10 grep -q '^http' "$scratch/serve.log" || fail "the page's server did not start: $(cat "$scratch/serve.log")"
# A profile of its own that asks nothing at its first start and reaches for
# no network; the browser exposes its pages to the accessibility bus.
mkdir -p "$scratch/profile"
cat >"$scratch/profile/user.js" <<'PREFS'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
// The rig asks to keep its store through storage pressure; answered once
// by a user, here answered yes in advance.
user_pref("dom.storageManager.prompt.testing", true);
user_pref("dom.storageManager.prompt.testing.allow", true);
// This desktop runs no portal: the file picker Firefox's own, as without one.
user_pref("widget.use-xdg-desktop-portal.file-picker", 0);
// Firefox loads a hidden New Tab page a few seconds after the first page,
// and Orca takes its "Finished loading New Tab" for the page the user is
// on, losing its place there: a kiosk never opens a new tab.
user_pref("browser.newtab.preload", false);
PREFS
GNOME_ACCESSIBILITY=1 firefox-esr --no-remote --profile "$scratch/profile" --kiosk "$(head -n1 "$scratch/serve.log")" \
  >/dev/null 2>"$scratch/program.err" &
started
if [ "$route" = rig ]; then
  # The field holds the focus at opening; the rig's button comes after the
  # grid, the languages and the printer.
  focus_window '^Velkaro' "DMX-Adresse: entry 0 selected"
  # As in the calculator's walk: to the notice and back, past the page's loading.
  step "Shift+Tab to the notice" "Velkaro DMX-Adressrechner, dipswitch-Team 2026 $push_button" key shift+Tab
  step "Tab back to the field" "DMX-Adresse: entry 0 selected" key Tab
  step "Tab to the rig's button" "Rig $push_button" key Tab Tab Tab Tab Tab Tab
  step "the rig" "Rechner $push_button" key Return
  # Past the rig's three language buttons at its top and the file picker.
  step "Tab to the pasted rows" "Patch einfügen" key Tab Tab Tab Tab Tab
  # Rows copied from a spreadsheet, pasted: a fixture on switches, one on
  # rotary dials, one with a display.
  printf 'ID\tName\tAddress\tChannels\tSetting\n1\tSpot\t1\t16\t\n2\tWash\t17\t8\tdials 3\n3\tPar\t25\t1\tdisplay A000\n' \
    | xclip -selection clipboard
  step "paste three fixtures" "" key ctrl+v
  step "read them" "3 Geräte gelesen, 0 Probleme" key Tab Return
  step "Tab to the walk" "Am Gerät $push_button" key Tab Tab Tab # past Scan a code and Add fixtures
  step "at the first fixture" "Gerät 1 von 3: 1 Spot, Universum 1, Adresse 1: S1 ON, alle anderen OFF" key Return
  step "set it" "checked" key space
  step "Tab to the next" "Weiter $push_button" key Tab Tab
  step "the second, on dials" "Gerät 2 von 3: 2 Wash, Universum 1, Adresse 17: Drehschalter 0, 1, 7" key Return
  step "the third, with a display" "Gerät 3 von 3: 3 Par, Universum 1, Adresse 25: Display A025" key Return
  step "back to the first" "Gerät 1 von 3: 1 Spot" key shift+Tab Return Return
  step "its tick is kept" "check box checked" key shift+Tab
  # A fixture already hung, found by the setting read off it: its switches.
  step "back to the list" "Am Gerät $push_button" key Tab Tab Tab Tab Tab Return
  step "Tab to finding by setting" "Nach Einstellung suchen $push_button" key Tab
  step "find by switches" "S1.*(not pressed|OFF)" key Return
  step "S1 ON finds the spot" "1 Spot Universum 1 . Adresse 1" key space
elif [ "$route" = bare ]; then
  # The yardstick (tests/bench/web/bare): the calculator's walk at the
  # moments a screen reader can lose the focus, on a page with nothing of ours.
  focus_window '^Bare' "Adresse: entry 0 selected"
  step "Shift+Tab to the notice" "Bare page, no code of the calculator $push_button" key shift+Tab
  step "Tab back to the field" "Adresse: entry 0 selected" key Tab
  step "type 517" "7" type --delay 100 517
  step "English" "Address" key --delay 150 Tab Tab Return shift+Tab shift+Tab
  step "empty the field" "" key ctrl+a BackSpace
  step "Enter on the empty field" "OK $push_button.*Only integer values from 1 to 1023 !" key Return
  step "Enter closes the message" "Address: entry" key Return
else
  # The field holds the focus at opening.
  focus_window '^Velkaro' "DMX-Adresse: entry 0 selected"
  # Orca presents a page it has loaded in browse mode, where digits are its
  # own keys: to the notice and back, as a user would, puts the field in
  # focus mode.
  step "Shift+Tab to the notice" "Velkaro DMX-Adressrechner, dipswitch-Team 2026 $push_button" key shift+Tab
  step "Tab back to the field" "DMX-Adresse: entry 0 selected" key Tab
  step "type 517" "7" type --delay 100 517
  # Orca 48 says the cell without the table's size.
  table="table with 3 rows 10 columns.*"
  [ "$orca_48" = true ] && table=""
  step "Tab into the grid" "${table}S1 column header ON" key Tab
  step "Right onto S2" "S2 column header OFF" key Right
  step "Right onto S3" "S3 column header ON" key Right
  step "Right onto S4" "S4 column header OFF" key Right
  step "Page Up sets S4 ON" "S4 ON, DMX-Adresse: 525" key Prior
  step "Up sets S4 OFF" "S4 OFF, DMX-Adresse: 517" key Up
  step "Tab to the English button" "English $push_button" key Tab
  step "Shift+Tab back into the grid" "${table}OFF" key shift+Tab
  step "Shift+Tab to the field" "DMX-Adresse: entry 517 selected" key shift+Tab
  # At a person's pace: sent at once, the five keys reach Orca within a
  # tenth of a second, before Firefox has told it of any focus, and Orca,
  # folding the focus events together, finds the focus back where it was.
  step "English" "DMX Address" key --delay 150 Tab Tab Return shift+Tab shift+Tab
  step "type 5x" "ERROR!" type --delay 100 5x
  step "empty the field" "" key ctrl+a BackSpace
  step "Enter on the empty field" "OK $push_button.*Only integer values from 1 to 1023 !" key Return
  step "Enter closes the message" "DMX Address: entry 1" key Return
fi
walked
