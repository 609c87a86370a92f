#!/usr/bin/env bash
# How often a screen reader walk passes the first time: the page's walk (or
# the bare yardstick's) walked RUNS times in a row, none repeated, and each
# failure's step. Run after scripts/web --build.
#   tests/bench/web/walks.sh calculator|rig|bare [RUNS] [KEEP_DIR]
# KEEP_DIR keeps each failed walk's scratch folder (Orca's debug log) there.
set -uo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
route=${1:?calculator, rig or bare}
runs=${2:-30}
keep=${3:-}
site=$root/build-web/site
[ "$route" = bare ] && site=$root/tests/bench/web/bare
failed=0
for run in $(seq "$runs"); do
  log=$(mktemp)
  start=$SECONDS
  keeping=()
  [ -n "$keep" ] && { mkdir -p "$keep/$run"; keeping=(DIPSWITCH_SCREENREADER_KEEP="$keep/$run"); }
  env "${keeping[@]}" bash "$root/tests/web/screenreader.sh" "$site" "$route" >"$log" 2>&1
  status=$?
  if [ $status -eq 0 ]; then
    echo "$run pass $((SECONDS - start)) s"
    [ -n "$keep" ] && rm -rf "${keep:?}/$run"
  else
    failed=$((failed + 1))
    echo "$run FAIL $((SECONDS - start)) s: $(grep -m1 '^FAIL' "$log")"
  fi
  rm -f "$log"
done
echo "$route: $failed of $runs walks failed the first time"
