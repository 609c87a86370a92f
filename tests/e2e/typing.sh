# Typing 5120 into the running program: the field reads 1023, all ten switches ON.
source "$(dirname "$0")/lib.sh"
start_program
xdotool type --delay 60 --window "$window" 5120
sleep 0.3

# What the field holds, read the way a person would copy it.
xdotool key --window "$window" ctrl+a ctrl+c
sleep 0.3
text=$(xclip -o -selection clipboard)
[ "$text" = "1023" ] || fail "the field reads '$text'"

# The switch cells: ink in every ON cell, none in the OFF cells.
import -window "$window" "$scratch/window.png"
ink() { # column row -> fraction of dark pixels in that cell
  convert "$scratch/window.png" -crop "28x20+$((15 + 2 + $1 * 33 + 2))+$((125 + 2 + $2 * 25 + 2))" \
    -colorspace Gray -threshold 40% -negate -format "%[fx:mean]" info:
}
for column in $(seq 0 9); do
  on=$(ink "$column" 1)
  off=$(ink "$column" 2)
  awk -v on="$on" -v off="$off" 'BEGIN { exit !(on > 0.02 && off == 0) }' \
    || fail "switch S$((column + 1)): ON cell ink $on, OFF cell ink $off"
done
echo "field 1023, S1 to S10 ON"
