#!/usr/bin/env bash
# What the page needs before its first tap (the page, its style, its
# scripts, the switch bank's module, the manifest; not the icons or the
# service worker), raw and compressed as a server sends it (gzip -9): all
# of it must fit one TCP initial window, 14 kB.
#   bytes.sh [SITE_FOLDER]
set -euo pipefail
site=${1:-$(dirname "$0")/../../build-web/site}
budget=14000
total_raw=0 total_gzip=0
printf '%-36s %8s %8s\n' file raw gzip
version=$(sed -n "s/^const VERSION = '\(.*\)';$/\1/p" "$site/sw.js")
for file in index.html manifest.webmanifest "$version"/{dip.css,dip.js,forms.js,switchbank.js,core.wasm}; do
  raw=$(stat -c %s "$site/$file")
  compressed=$(gzip -9c "$site/$file" | wc -c)
  printf '%-36s %8d %8d\n' "$file" "$raw" "$compressed"
  total_raw=$((total_raw + raw)) total_gzip=$((total_gzip + compressed))
done
printf '%-36s %8d %8d (budget %d)\n' total "$total_raw" "$total_gzip" "$budget"
[ "$total_gzip" -le "$budget" ] || { echo "over the budget by $((total_gzip - budget)) bytes"; exit 1; }
