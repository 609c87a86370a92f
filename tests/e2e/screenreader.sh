#!/usr/bin/env bash
# A blind user's walk through the window with a real screen reader: Orca on
# an X server of its own with a small window manager, a private D-Bus session
# and AT-SPI bus, and speech-dispatcher whose one voice writes every utterance
# to a file. The keys go in as a keyboard's would (xdotool); each step checks
# what Orca said.
#   screenreader.sh DIPSWITCH
# For looking closer: DIPSWITCH_SPEECH_LOG=FILE appends what was said at each
# step; DIPSWITCH_SCREENREADER_KEEP=DIR keeps the scratch folder (Orca's debug
# log among it); DIPSWITCH_SCREENREADER_WAIT=SECONDS waits longer per step.
set -euo pipefail
program=${1:?path of the dipswitch binary}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/wait.sh"
source "$here/../support/desktop.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "${2:-}" != --inside ]; then
  for tool in orca speech-dispatcher openbox Xvfb xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tests/scripts/install-packages)"; exit 77; }
  done
  scratch=$(mktemp -d)
  cleanup() {
    stop_xvfb
    rm -rf "$scratch"
  }
  trap cleanup EXIT
  start_xvfb "$scratch" || fail "Xvfb did not take connections: $(cat "$scratch/xvfb.log")"
  export DISPLAY=$xvfb_display
  # Nothing of the user's own desktop session, settings or printers.
  export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/home/.config"
  export XDG_DATA_HOME="$scratch/home/.local/share" XDG_CACHE_HOME="$scratch/home/.cache"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  # The print server: one that is not there.
  export CUPS_SERVER="$scratch/no-cups.sock"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_LINUX_ACCESSIBILITY_ALWAYS_ON DBUS_SESSION_BUS_ADDRESS
  status=0
  dbus-run-session -- bash "$0" "$program" --inside "$scratch" 2> >(grep -vE "Failed to set fd limit|ctivat(ing|ed) service" >&2) || status=$?
  exit "$status"
fi

scratch=$3
# Started in the background and left to us: stop_all ends them, so the shell
# need not report how.
pids=()
started() { pids+=("$!"); disown "$!"; }
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  gone() { ! kill -0 "$1" 2>/dev/null; }
  for pid in "${pids[@]}"; do
    wait_until 5 gone "$pid" || kill -9 "$pid" 2>/dev/null || true
  done
  [ -n "${DIPSWITCH_SCREENREADER_KEEP:-}" ] && cp -r "$scratch" "$DIPSWITCH_SCREENREADER_KEEP"
  return 0
}
trap stop_all EXIT
on_failure() {
  echo "--- Orca said:" >&2
  cat "$scratch/spoken" >&2 || true
  echo "--- the program wrote:" >&2
  cat "$scratch/program.err" >&2 || true
  echo "(DIPSWITCH_SCREENREADER_KEEP=DIR keeps Orca's debug log)" >&2
}

start_accessibility_bus "$scratch/bus.log" || fail "the accessibility bus did not come up"
pids+=("$accessibility_bus_pid")
disown "$accessibility_bus_pid"

openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
started

# speech-dispatcher with one voice: its generic module runs a command per
# utterance, and ours appends the text to a file. No sound device is opened.
: >"$scratch/spoken"
mkdir -p "$scratch/speechd/modules" "$scratch/speechd/log"
cat >"$scratch/speechd/speechd.conf" <<EOF
LogDir "$scratch/speechd/log"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "capture" "sd_generic" "capture.conf"
DefaultModule capture
EOF
cat >"$scratch/speechd/modules/capture.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $scratch/spoken"
AddVoice "en" "MALE1" "capture"
GenericLanguage "en" "en" "utf-8"
EOF
speech-dispatcher --run-single --timeout 0 --config-dir "$scratch/speechd" \
  --communication-method unix_socket --socket-path "$scratch/speechd.sock" >"$scratch/speechd.log" 2>&1 &
started
export SPEECHD_ADDRESS="unix_socket:$scratch/speechd.sock"
wait_until 30 test -S "$scratch/speechd.sock" || fail "speech-dispatcher did not start: $(cat "$scratch/speechd.log")"

said_since() { tail -n +"$(($1 + 1))" "$scratch/spoken"; }
spoken_lines() { wc -l <"$scratch/spoken"; }
heard() { said_since "$mark" | tr '\n' ' ' | grep -qE -- "$1"; }
transcript() { [ -n "${DIPSWITCH_SPEECH_LOG:-}" ] && printf '%s\n' "$@" >>"$DIPSWITCH_SPEECH_LOG"; return 0; }

mkdir -p "$scratch/orca"
orca --user-prefs "$scratch/orca" --debug-file "$scratch/orca.debug" >"$scratch/orca.log" 2>&1 &
started
mark=0
wait_until 60 heard "Screen reader on" || { on_failure; fail "Orca did not start speaking"; }

"$program" 2>"$scratch/program.err" &
started
find_window() { window=$(xdotool search --onlyvisible --name '^Velkaro$' 2>/dev/null | head -n1); [ -n "$window" ]; }
wait_until 30 find_window || { on_failure; fail "no window captioned Velkaro appeared"; }
mark=$(spoken_lines)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
wait_until 20 heard "DMX-Adresse" || { on_failure; fail "the window's focus was not heard"; }

# step NAME EXPECTED XDOTOOL-ARGS...: does what a user does and waits until
# Orca has said what is expected (an extended regular expression over all it
# said since, lines joined by blanks), and until it has gone quiet.
step() {
  local name=$1 expected=$2
  shift 2
  mark=$(spoken_lines)
  xdotool "$@"
  if ! wait_until "${DIPSWITCH_SCREENREADER_WAIT:-15}" heard "$expected"; then
    on_failure
    fail "$name: Orca did not say /$expected/; it said: $(said_since "$mark" | tr '\n' ' ')"
  fi
  local lines=-1
  until [ "$lines" -eq "$(spoken_lines)" ]; do
    lines=$(spoken_lines)
    sleep 0.3 # quiet for this long: the reader has no event for having finished
  done
  transcript "$name: $(said_since "$mark" | tr '\n' ' ')"
}

step "type 517" "7" type --delay 100 517
step "Tab to the exit button" "Ende" key Tab
step "Tab into the grid" "table with 2 rows 10 columns.*S1 ON" key Tab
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

grep -iE "accessib|atspi|at-spi" "$scratch/program.err" && { on_failure; fail "accessibility warnings on stderr"; }
echo "PASS: Orca said what each step needs"
