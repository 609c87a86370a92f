#!/usr/bin/env bash
# Lighthouse's mobile audit of the built page (its defaults: a phone, slow 4G
# and a CPU four times slower, all simulated) on a local server, with
# Debian's Chromium: the four scores, Total Blocking Time and Cumulative
# Layout Shift, median of RUNS runs. In turns with it, the same audit of a
# bare page (a label and a text field, no style, no script): what this
# machine's browser alone blocks for while it shows a page.
#   tests/bench/web/lighthouse.sh [RUNS]     (after scripts/web --build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
runs=${1:-5}
(cd "$here" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
work=$(mktemp -d /tmp/dipswitch-lighthouse.XXXXXX)
mkdir "$work/page" "$work/bare" "$work/bare-site"
cat >"$work/bare-site/index.html" <<'HTML'
<!doctype html>
<html lang="de">
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Velkaro</title>
<meta name="description" content="Ein Textfeld ohne Stil und ohne Skript, zum Vergleich.">
<label for="address">DMX-Adresse:</label> <input id="address" value="0">
</html>
HTML
node "$root/tests/web/serve.mjs" "$root/build-web/site" 8091 &
servers=$!
node "$root/tests/web/serve.mjs" "$work/bare-site" 8092 &
servers="$servers $!"
trap 'kill $servers; rm -rf "$work"' EXIT
for run in $(seq "$runs"); do
  for which in page:8091 bare:8092; do
    CHROME_PATH=/usr/bin/chromium "$here/node_modules/.bin/lighthouse" "http://127.0.0.1:${which#*:}/" --quiet \
      --chrome-flags="--headless=new --no-sandbox --disable-gpu --disable-background-networking --disable-component-update --disable-sync --no-first-run" \
      --output=json --output-path="$work/${which%:*}/$run.json"
  done
done
python3 - "$work" <<'PY'
import json, pathlib, statistics, sys
def median(values): return statistics.median(values)
for which in ('page', 'bare'):
    reports = [json.loads(p.read_text()) for p in sorted(pathlib.Path(sys.argv[1], which).glob('*.json'))]
    print(f'-- {"the page" if which == "page" else "a bare page, in turns with it"}')
    for category in ('performance', 'accessibility', 'best-practices', 'seo'):
        scores = [round(r['categories'][category]['score'] * 100) for r in reports]
        print(f'{category:26} {median(scores):8}      runs: {scores}')
    for audit, unit in (('total-blocking-time', 'ms'), ('cumulative-layout-shift', '  '),
                        ('first-contentful-paint', 'ms'), ('largest-contentful-paint', 'ms')):
        values = [r['audits'][audit]['numericValue'] for r in reports]
        print(f'{audit:26} {median(values):8.3f} {unit}   runs: {[round(v, 3) for v in values]}')
PY
