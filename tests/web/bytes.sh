#!/usr/bin/env bash
# What the page needs before its first tap (the page, its style, its
# scripts, the switch bank's module, the manifest; not the icons or the
# service worker), raw and compressed as a server sends it (gzip -9): all
# of it must fit one TCP initial window, 14 kB. And what is loaded on use:
# the rig's code when the rig is first opened, with printing and handing it
# on (76 kB, Debian 13's emscripten making the rules' module 366 bytes
# larger than Debian 12's: 71 kB until fixtures took their address from
# rotary dials and displays too, drawn in the list, the walk and the sheet,
# in the rules and in three languages; less before codes were sized for
# cameras and read as sequences; 58 kB until the walk named its banks, units were
# named as such, the sheet measured its rows and the language was kept in
# the rig's store and carried by its link; 54 kB until each tick was kept with when it was made, for the
# crew's phones to merge; 48 kB until the view came in a module a part, each compressed
# on its own, and took a revised patch; 44 kB until the rig searched its
# list, counted its walk and took every type's channel count, and its CSV
# carried types; 32 kB until the sheet had to be there for the browser's
# own print), finding by setting and updating by a revised patch, each on
# use (4.5 kB: 4 kB until Find took dials and displays), the patch readers,
# each when its kind of patch is first read (14 kB in all: 13 kB until a
# UTF-8 file with lines in Windows-1252 read as both, and MVR took its types
# and IDs as its GDTF and exporters give them; 12 kB until MVR
# followed GDTF's geometry references), the QR code's library when a code
# is first drawn (8.5 kB), and labels when first printed (4.5 kB).
#   bytes.sh [SITE_FOLDER]
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
site=${1:-$WEB_BUILD_DIR/site}
version=$(sed -n "s/^const VERSION = '\(.*\)';$/\1/p" "$site/sw.js")

# budget TITLE BYTES FILE...: each file raw and compressed, and the total
# against the budget.
budget() {
  local title=$1 budget=$2 total_raw=0 total_gzip=0 raw compressed file
  shift 2
  printf '%-36s %8s %8s\n' "$title" raw gzip
  for file in "$@"; do
    raw=$(stat -c %s "$site/$file")
    compressed=$(gzip -9c "$site/$file" | wc -c)
    printf '%-36s %8d %8d\n' "$file" "$raw" "$compressed"
    total_raw=$((total_raw + raw)) total_gzip=$((total_gzip + compressed))
  done
  printf '%-36s %8d %8d (budget %d)\n\n' total "$total_raw" "$total_gzip" "$budget"
  [ "$total_gzip" -le "$budget" ] || { echo "over the budget by $((total_gzip - budget)) bytes"; return 1; }
}

budget file 14000 index.html manifest.webmanifest $(web_files first | sed "s#^#$version/#")
budget 'the rig, with printing and handing on' 76000 $(web_files rig | sed "s#^#$version/#")
budget 'finding and updating, each on use' 4500 $(web_files rigtools | sed "s#^#$version/#")
budget 'labels, on use' 4500 $(web_files labels | sed "s#^#$version/#")
budget 'the ticks link, on use' 3000 $(web_files ticks | sed "s#^#$version/#")
budget 'a sequence of codes, on use' 5500 $(web_files parts | sed "s#^#$version/#")
budget 'the scanner and its decoder, on use' 440000 $(web_files scanner | sed "s#^#$version/#")
budget 'the patch readers, each on use' 14000 $(web_files readers | sed "s#^#$version/#")
budget 'the QR code' 8500 $(web_files qr | sed "s#^#$version/#")
