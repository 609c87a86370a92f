# The exit button ends the program at once with status 0, also while the
# field holds text that is no address.
source "$(dirname "$0")/lib.sh"
start_program
xdotool type --delay 60 --window "$window" "abc"
click_at "$exit_button_x" "$exit_button_y"
expect_clean_exit "the exit button"
echo "ended with status 0"
