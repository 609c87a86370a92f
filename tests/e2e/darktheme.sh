# Under a dark desktop theme the window keeps the colours it is designed
# with: its own light background, and black switch texts on the grid's
# silver, readable (contrast at least 4.5:1).
source "$(dirname "$0")/lib.sh"
export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
start_program
xdotool type --delay 60 --window "$window" 517
field_reads_517() { [ "$(field_text)" = 517 ]; }
wait_until 15 field_reads_517 || fail "the field reads '$(field_text)'"
import -window "$window" "$scratch/window.png"

background=$(convert "$scratch/window.png" -crop 1x1+360+245 -format "%[hex:p{0,0}]" info:)
[ "$background" = EFEFEF ] || fail "the window's background is #$background, not its own #EFEFEF"
# Relative luminance of the darkest and the lightest pixel of S1's ON cell.
read -r darkest lightest < <(convert "$scratch/window.png" -crop "$(grid_cell_box 0 1)" -colorspace RGB \
  -grayscale Rec709Luminance -format "%[fx:minima] %[fx:maxima]\n" info:)
contrast=$(awk -v d="$darkest" -v l="$lightest" 'BEGIN { printf "%.1f", (l + 0.05) / (d + 0.05) }')
awk -v c="$contrast" 'BEGIN { exit !(c >= 4.5) }' || fail "ON on the grid has a contrast of only $contrast:1"
echo "dark desktop theme: background #$background, ON on silver at $contrast:1"
