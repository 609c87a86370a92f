# Shared by the walks with a real screen reader (through the window, and
# through the page): Orca on an X server of its own with a small window
# manager, a private D-Bus session and AT-SPI bus, and speech-dispatcher whose
# one voice writes every utterance to a file. A walk sets walk=$0,
# walk_arguments=("$@") and walk_tools (what it needs besides Orca and its
# desktop), then sources this, which runs the walk again inside the session (its arguments, then
# --inside SCRATCH) and, there, returns with Orca speaking. The walk then
# starts what it walks through (its error output to $scratch/program.err),
# focuses its window (focus_window) and takes its steps: step NAME EXPECTED
# XDOTOOL-ARGS...
# For looking closer: DIPSWITCH_SPEECH_LOG=FILE appends what was said at each
# step; DIPSWITCH_SCREENREADER_KEEP=DIR keeps the scratch folder (Orca's debug
# log among it); DIPSWITCH_SCREENREADER_WAIT=SECONDS waits longer per step;
# DIPSWITCH_SCREENREADER_GO_ON=1 walks on past a step that missed its speech
# (as with another Orca version), so the speech log holds the whole walk,
# and fails at the end.
# Sourced after wait.sh and desktop.sh.
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "${#walk_arguments[@]}" -lt 2 ] || [ "${walk_arguments[-2]}" != --inside ]; then
  for tool in orca speech-dispatcher openbox Xvfb xdotool dbus-run-session "${walk_tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-packages)"; exit 77; }
  done
  scratch=$(mktemp -d)
  # The document portal that Firefox may start on the walk's bus keeps its
  # file system mounted in the runtime folder until it has seen the bus go,
  # which on a busy machine may be after the walk: waited for, else
  # detached, so that the folder can go.
  portal_unmounted() { ! mountpoint -q "$scratch/runtime/doc"; }
  cleanup() {
    stop_xvfb
    wait_until 10 portal_unmounted || fusermount3 -uz "$scratch/runtime/doc" 2>/dev/null \
      || fusermount -uz "$scratch/runtime/doc" 2>/dev/null || true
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
  dbus-run-session -- bash "$walk" "${walk_arguments[@]}" --inside "$scratch" 2> >(grep -avE "Failed to set fd limit|ctivat(ing|ed) service" >&2) || status=$?
  exit "$status"
fi

scratch=${walk_arguments[-1]}
# Started in the background; stop_all ends them and reaps them itself. A
# process that ends after the walk's shell is left to init, which may be
# slow to reap it, and the next walk's Orca refuses to start while a
# process of Orca's name is there, even a zombie ("Another screen reader
# process is already running").
pids=()
started() { pids+=("$!"); }
ended() { local state; ! state=$(ps -o stat= -p "$1") || [[ $state = Z* ]]; }
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    wait_until 5 ended "$pid" || kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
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
  echo "--- Orca wrote:" >&2
  cat "$scratch/orca.log" >&2 || true
  # Where Orca was in its own code: a reader that says nothing may be stuck
  # in a call. Aborted, it writes every thread's stack to its debug log.
  if [ -n "$orca_pid" ] && kill -ABRT "$orca_pid" 2>/dev/null; then
    wait "$orca_pid" 2>/dev/null || true
    echo "--- Orca's threads:" >&2
    sed -n '/^Fatal Python error/,$p' "$scratch/orca.debug" >&2 || true
  fi
  echo "(DIPSWITCH_SCREENREADER_KEEP=DIR keeps Orca's debug log)" >&2
}

start_accessibility_bus "$scratch/bus.log" || fail "the accessibility bus did not come up"
pids+=("$accessibility_bus_pid")

openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
started

# speech-dispatcher with one voice: its generic module runs a command per
# utterance, and ours appends the text to a file. No sound device is opened.
# The module hands the text over in Latin-1, turned back into UTF-8 here:
# in UTF-8, Debian 13's module garbles the typed keys Orca echoes, and
# Orca 48 asks for the C locale's language, which has no charset of its own.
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
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' | iconv -f ISO-8859-1 -t UTF-8 >> $scratch/spoken"
AddVoice "en" "MALE1" "capture"
GenericLanguage "en" "en" "iso-8859-1"
EOF
speech-dispatcher --run-single --timeout 0 --config-dir "$scratch/speechd" \
  --communication-method unix_socket --socket-path "$scratch/speechd.sock" >"$scratch/speechd.log" 2>&1 &
started
export SPEECHD_ADDRESS="unix_socket:$scratch/speechd.sock"
wait_until 30 test -S "$scratch/speechd.sock" || fail "speech-dispatcher did not start: $(cat "$scratch/speechd.log")"

# Where Orca's versions say the same thing in other words, a walk expects
# the words of the Orca it runs with: 48 says "button" where 43 says
# "push button", and on entering a table reads the cell (in a desktop
# window's table, its whole row) without the table's size first.
orca_version=$(orca --version 2>/dev/null | grep -oE '[0-9]+' | head -n1)
if [ "${orca_version:-0}" -ge 48 ]; then
  push_button=button
  orca_48=true
else
  push_button="push button"
  orca_48=false
fi

said_since() { tail -n +"$(($1 + 1))" "$scratch/spoken"; }
spoken_lines() { wc -l <"$scratch/spoken"; }
heard() { said_since "$mark" | tr '\n' ' ' | grep -qE -- "$1"; }
transcript() { [ -n "${DIPSWITCH_SPEECH_LOG:-}" ] && printf '%s\n' "$@" >>"$DIPSWITCH_SPEECH_LOG"; return 0; }

mkdir -p "$scratch/orca"
orca_pid=
orca --user-prefs "$scratch/orca" --debug-file "$scratch/orca.debug" >"$scratch/orca.log" 2>&1 &
started
orca_pid=$!
mark=0
wait_until 60 heard "Screen reader on" || { on_failure; fail "Orca did not start speaking"; }

# focus_window TITLE SPEECH: waits for the visible window whose title
# matches TITLE (a regular expression), activates it and waits until Orca
# has said SPEECH and gone quiet. Sets window.
focus_window() {
  local title=$1 speech=$2
  find_window() { window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1); [ -n "$window" ]; }
  wait_until 60 find_window || { on_failure; fail "no window titled /$title/ appeared"; }
  mark=$(spoken_lines)
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  wait_until 30 heard "$speech" || { on_failure; fail "the window's focus was not heard"; }
  gone_quiet # a user starts when the reader has finished
}

missed=()
# walked: ends a walk, failing it if a step missed its speech.
walked() {
  [ ${#missed[@]} -eq 0 ] || { on_failure; fail "steps that missed their speech: ${missed[*]}"; }
  echo "PASS: Orca said what each step needs"
}

# step NAME EXPECTED XDOTOOL-ARGS...: does what a user does and waits until
# Orca has said what is expected (an extended regular expression over all it
# said since, lines joined by blanks), and until it has gone quiet.
step() {
  local name=$1 expected=$2
  shift 2
  mark=$(spoken_lines)
  xdotool "$@"
  if ! wait_until "${DIPSWITCH_SCREENREADER_WAIT:-15}" heard "$expected"; then
    if [ -n "${DIPSWITCH_SCREENREADER_GO_ON:-}" ]; then
      missed+=("$name")
      transcript "MISSED /$expected/"
    else
      on_failure
      fail "$name: Orca did not say /$expected/; it said: $(said_since "$mark" | tr '\n' ' ')"
    fi
  fi
  gone_quiet
  transcript "$name: $(said_since "$mark" | tr '\n' ' ')"
}

gone_quiet() {
  local lines=-1
  until [ "$lines" -eq "$(spoken_lines)" ]; do
    lines=$(spoken_lines)
    sleep 0.3 # quiet for this long: the reader has no event for having finished
  done
}

