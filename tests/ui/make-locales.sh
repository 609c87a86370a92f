#!/usr/bin/env bash
# Compiles the locales the reading-order tests run under into a folder of
# their own (used through LOCPATH): the machine's locale setup is neither
# needed nor touched.   make-locales.sh FOLDER LOCALE...
set -euo pipefail
folder=${1:?folder}
shift
mkdir -p "$folder"
for locale in "$@"; do
  [ -f "$folder/$locale.UTF-8/LC_CTYPE" ] && continue
  # localedef exits 1 when it only warned; the compiled locale is what counts.
  localedef -i "$locale" -f UTF-8 "$folder/$locale.UTF-8" 2>/dev/null || true
  [ -f "$folder/$locale.UTF-8/LC_CTYPE" ] || { echo "could not compile $locale" >&2; exit 1; }
done
