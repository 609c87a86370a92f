# One window captioned Velkaro, client area 368 x 250, centred on the screen.
source "$(dirname "$0")/lib.sh"
start_program
window_geometry
[ "$width" -eq 368 ] && [ "$height" -eq 250 ] || fail "client area ${width}x${height}"
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
[ $((x * 2 + width - screen_width)) -le 1 ] && [ $((x * 2 + width - screen_width)) -ge -1 ] \
  || fail "left $x on a screen $screen_width wide"
[ $((y * 2 + height - screen_height)) -le 1 ] && [ $((y * 2 + height - screen_height)) -ge -1 ] \
  || fail "top $y on a screen $screen_height high"
xprop -id "$window" WM_NAME | grep -q '"Velkaro"' || fail "title: $(xprop -id "$window" WM_NAME)"
# Not resizable: the window manager is told the minimum and maximum are equal.
xprop -id "$window" WM_NORMAL_HINTS | grep -q "minimum size: 368 by 250" || fail "no minimum size"
xprop -id "$window" WM_NORMAL_HINTS | grep -q "maximum size: 368 by 250" || fail "no maximum size"
# Printing is loaded on the first print, not at start: neither by linking nor by now.
! ldd "$program" | grep -E "libcups|libQt6PrintSupport" || fail "the program links the print libraries"
! grep -E "libcups|libQt6PrintSupport" "/proc/$app_pid/maps" >/dev/null || fail "the print libraries are loaded at start"
echo "window at $x,$y ${width}x${height}, print libraries not loaded"
