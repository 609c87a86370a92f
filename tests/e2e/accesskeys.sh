# The buttons answer their access keys: Alt+F switches to French, Alt+D back
# to German, and Alt+N (the exit button's key in German) ends the program.
source "$(dirname "$0")/lib.sh"
start_program
region() { import -window "$window" -crop "$label1_box" +repage "$scratch/$1.png"; }
differs() { [ "$(compare -metric AE "$scratch/$1.png" "$scratch/$2.png" null: 2>&1)" != "0" ]; }
now_differs() { region now && differs "$1" now; }
now_same() { region now && ! differs "$1" now; }

region german
xdotool key --window "$window" alt+f
wait_until 15 now_differs german || fail "Alt+F did not change the captions"
xdotool key --window "$window" alt+d
wait_until 15 now_same german || fail "Alt+D did not bring the German caption back"
xdotool key --window "$window" alt+n
expect_clean_exit "Alt+N"
echo "Alt+F, Alt+D and Alt+N work"
