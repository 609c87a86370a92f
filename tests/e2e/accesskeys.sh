# The buttons answer their access keys: Alt+F switches to French, Alt+D back
# to German, and Alt+N (the exit button's key in German) ends the program.
source "$(dirname "$0")/lib.sh"
start_program
label1="111x20+15+20"
region() { import -window "$window" -crop "$label1" +repage "$scratch/$1.png"; }
differs() { [ "$(compare -metric AE "$scratch/$1.png" "$scratch/$2.png" null: 2>&1)" != "0" ]; }

region german
xdotool key --window "$window" alt+f
sleep 0.3
region french
differs german french || fail "Alt+F did not change the captions"
xdotool key --window "$window" alt+d
sleep 0.3
region german-again
differs german german-again && fail "Alt+D did not bring the German caption back"
xdotool key --window "$window" alt+n
expect_clean_exit "Alt+N"
echo "Alt+F, Alt+D and Alt+N work"
