#!/usr/bin/env bash
# Lighthouse's mobile audit of the built page (its defaults: a phone, slow 4G
# and a CPU four times slower, all simulated) on a local server, with
# Debian's Chromium: the four scores, Total Blocking Time and Cumulative
# Layout Shift, median of RUNS runs.
#   tests/bench/web/lighthouse.sh [RUNS]     (after tests/scripts/web --build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
runs=${1:-5}
(cd "$here" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
work=$(mktemp -d /tmp/dipswitch-lighthouse.XXXXXX)
node "$root/tests/web/serve.mjs" "$root/build-web/site" 8091 &
server=$!
trap 'kill $server; rm -rf "$work"' EXIT
for run in $(seq "$runs"); do
  CHROME_PATH=/usr/bin/chromium "$here/node_modules/.bin/lighthouse" http://127.0.0.1:8091/ --quiet \
    --chrome-flags="--headless=new --no-sandbox --disable-gpu --disable-background-networking --disable-component-update --disable-sync --no-first-run" \
    --output=json --output-path="$work/$run.json"
done
python3 - "$work" <<'PY'
import json, pathlib, statistics, sys
reports = [json.loads(p.read_text()) for p in sorted(pathlib.Path(sys.argv[1]).glob('*.json'))]
def median(values): return statistics.median(values)
for category in ('performance', 'accessibility', 'best-practices', 'seo'):
    scores = [round(r['categories'][category]['score'] * 100) for r in reports]
    print(f'{category:16} {median(scores):5}   runs: {scores}')
for audit, unit in (('total-blocking-time', 'ms'), ('cumulative-layout-shift', ''),
                    ('first-contentful-paint', 'ms'), ('largest-contentful-paint', 'ms')):
    values = [r['audits'][audit]['numericValue'] for r in reports]
    print(f'{audit:26} {median(values):8.3f} {unit}   runs: {[round(v, 3) for v in values]}')
PY
