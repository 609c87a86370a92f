#!/usr/bin/env bash
# The Windows program at the display scales people run: 100%, 125%, 150% and
# 200% (the prefix's LogPixels 96, 120, 144, 192). At each the window opens
# at its designed size times the scale, is pictured in German, English and
# French with an address, its switches and ERROR! showing, and printed
# through Wine to the private CUPS server; measure-scales.py then reads the
# texts off the pictures and the pages. Run by the Windows tier, in its prefix.
#   scales.sh PROGRAM
set -euo pipefail
exe=${1:?the Windows program}
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${WINEPREFIX:-}" ] && [ -n "${CUPS_SERVER:-}" ] || { echo "SKIP: run by the Windows tier"; exit 77; }

launcher=$(mktemp)
printf '#!/bin/sh\nexec wine "%s"\n' "$exe" >"$launcher"
chmod +x "$launcher"
source "$here/../e2e/lib.sh" "$launcher"
pictures=$(mktemp -d)
queue=scales-$$
set_scale() {
  timeout -k 5 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
still_since=0
# steady PICTURE: the window pictured the same for longer than the caret
# takes to blink (so no caret shows and no key is still on its way); the
# last take is in PICTURE (PPM, which holds nothing but the pixels).
steady() {
  import -window "$window" "ppm:$pictures/take.ppm"
  if cmp -s "$pictures/take.ppm" "$1"; then
    [ $(($(date +%s%N) - still_since)) -ge 1200000000 ]
    return
  fi
  mv "$pictures/take.ppm" "$1"
  still_since=$(date +%s%N)
  return 1
}
# changed BEFORE AFTER: the window steady, and other than BEFORE.
changed() { steady "$2" && ! cmp -s "$1" "$2"; }
finish() {
  stop_program
  set_scale 96
  lpadmin -x "$queue" 2>/dev/null || true
  rm -rf "$launcher" "$pictures"
}
trap finish EXIT

lpadmin -p "$queue" -E -v "file://$DIPSWITCH_TEST_CUPS_DIR/out/$queue.pdf" \
  -P /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
lpadmin -d "$queue"

for dpi in 96 120 144 192; do
  set_scale "$dpi"
  start_program
  window_geometry
  # The window's designed client size times the scale, rounded as Windows does.
  expected="$(((368 * dpi + 48) / 96))x$(((250 * dpi + 48) / 96))"
  [ "${width}x${height}" = "$expected" ] || fail "at $dpi dpi the window is ${width}x${height}, not $expected"

  # 341 sets every other switch, so ON and OFF cells lie side by side; the
  # "!" makes the text no address, and ERROR! shows. Tab takes the caret out
  # of the field, where it would be read as a stroke of the text (and where
  # its blinking keeps the window from standing still).
  import -window "$window" "ppm:$pictures/before.ppm"
  xdotool type --window "$window" --delay 20 '341!'
  xdotool key --window "$window" Tab
  for language in de:'' en:alt+e fr:alt+f; do
    [ -z "${language#*:}" ] || xdotool key --window "$window" "${language#*:}"
    picture="$pictures/window-$dpi-${language%%:*}.ppm"
    wait_until 20 changed "$pictures/before.ppm" "$picture" || fail "at $dpi dpi the window did not change (${language%%:*})"
    cp "$picture" "$pictures/before.ppm"
  done

  # Printed at this scale: the page, read at the scale's resolution, holds
  # the picture of the window as it shows on screen.
  output="$DIPSWITCH_TEST_CUPS_DIR/out/$queue.pdf"
  rm -f "$output"
  xdotool key --window "$window" ctrl+p
  pages=$((${pages:-0} + 1))
  printed() { [ -s "$output" ] && [ "$(lpstat -W completed -o "$queue" 2>/dev/null | grep -c .)" -ge "$pages" ]; }
  wait_until 60 printed || fail "at $dpi dpi no page came out of the queue"
  pdftoppm -r "$dpi" -png -singlefile "$output" "$pictures/full"
  convert "$pictures/full.png" -trim +repage "$pictures/page-$dpi.ppm"
  xdotool key --window "$window" alt+q # "&Quitter"
  expect_clean_exit "Alt+Q at $dpi dpi"
  echo "at $dpi dpi: the window ${width}x${height}, pictured in three languages and printed"
done

# DIPSWITCH_KEEP_PICTURES=DIR keeps the pictures and pages, to look at.
if [ -n "${DIPSWITCH_KEEP_PICTURES:-}" ]; then
  for picture in "$pictures"/window-*.ppm "$pictures"/page-*.ppm; do
    name=$(basename "$picture" .ppm)
    convert "$picture" "$DIPSWITCH_KEEP_PICTURES/windows-$name.png"
  done
fi
/usr/bin/python3 "$here/measure-scales.py" "$pictures" 96 120 144 192
