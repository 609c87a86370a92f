# Typing 5120 into the running program: the field reads 1023, all ten switches ON.
source "$(dirname "$0")/lib.sh"
start_program
xdotool type --delay 60 --window "$window" 5120

field_reads_1023() { [ "$(field_text)" = 1023 ]; }
wait_until 15 field_reads_1023 || fail "the field reads '$(field_text)'"

# The switch cells: ink in every ON cell, none in the OFF cells.
ink() { # column row -> fraction of dark pixels in that cell
  convert "$scratch/window.png" -crop "$(grid_cell_box "$1" "$2")" \
    -colorspace Gray -threshold 40% -negate -format "%[fx:mean]" info:
}
all_on() {
  import -window "$window" "$scratch/window.png"
  for column in $(seq 0 9); do
    awk -v on="$(ink "$column" 1)" -v off="$(ink "$column" 2)" 'BEGIN { exit !(on > 0.02 && off == 0) }' \
      || return 1
  done
}
wait_until 15 all_on || fail "not all switches show ON: $(for c in $(seq 0 9); do echo -n "S$((c + 1)) $(ink "$c" 1)/$(ink "$c" 2) "; done)"
echo "field 1023, S1 to S10 ON"
