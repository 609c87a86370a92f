# Shared by the Windows tier: a private Wine prefix on the test X server, in
# which the Windows programs run. Sourced after wait.sh, not run.

# start_wine DIR: makes a fresh prefix in DIR/wine, without the prompts to
# install Mono and Gecko, with Wine's own fonts where Windows programs find
# them (Debian's Wine does not read its fonts folder). Exports WINEPREFIX
# and the settings every Wine run of the tier shares.
start_wine() {
  export WINEPREFIX=$1/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wineboot --init >"$1/wineboot.log" 2>&1 || { cat "$1/wineboot.log" >&2; return 1; }
  wineserver --wait
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  # Windows draws the window's face with its outline twin, Microsoft Sans
  # Serif, which Wine lacks: a stand-in of the same build takes its place.
  "$ROOT/tests/windows/standin-font.py" /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf \
    "$WINEPREFIX/drive_c/windows/Fonts/micross.ttf"
}

stop_wine() {
  [ -n "${WINEPREFIX:-}" ] && wineserver --kill 2>/dev/null
  return 0
}
