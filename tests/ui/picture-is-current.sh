#!/usr/bin/env bash
# The README's picture is current: the window drawn twice gives the same file
# byte for byte, and that file is the picture. The picture was taken with one
# version of the window's font, named beside it; another version draws the
# same window with glyphs a few pixels apart, so there the two are compared
# at a quarter of their size, where glyphs blur to grey while every control,
# line, colour and switch state still shows.
#   picture-is-current.sh WINDOW_PICTURE_PROGRAM PICTURE.png
set -euo pipefail
program=${1:?the window_picture program}
picture=${2:?the picture to compare with}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$program" "$scratch/a.png"
"$program" "$scratch/b.png"
cmp "$scratch/a.png" "$scratch/b.png" || fail "two pictures of one window differ"

recorded=$(cat "${picture%.png}-font.txt")
current=$("$(dirname "$0")/../../scripts/window-font")
if [ "$current" = "$recorded" ]; then
  cmp "$scratch/a.png" "$picture" || fail "the picture is not current: run scripts/screenshot"
  echo "the picture is current, byte for byte ($current)"
  exit 0
fi
convert "$scratch/a.png" -scale 25% "$scratch/a-quarter.png"
convert "$picture" -scale 25% "$scratch/picture-quarter.png"
differing=$(compare -metric AE -fuzz 8% "$scratch/a-quarter.png" "$scratch/picture-quarter.png" null: 2>&1) || true
[ "$differing" = 0 ] || fail "the picture is not current ($differing pixels differ at a quarter size; font $current, picture taken with $recorded): run scripts/screenshot"
echo "the picture is current at a quarter size (font $current; taken with $recorded)"
