#!/usr/bin/env bash
# Runs the browser test (browser_test.mjs) from WORK_DIR, where npm installs
# its driver, puppeteer-core, as package-lock.json pins it; Debian's
# chromium is the browser. Skipped, saying why, where either is missing.
#
# Usage: run.sh WORK_DIR PLOTTER PLOTTER_SIM BOARD [SCREENSHOT.png]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=${1:?usage: run.sh WORK_DIR PLOTTER PLOTTER_SIM BOARD [SCREENSHOT.png]}
shift

skip() {
  printf ' Skipped\n%s\n[  SKIPPED ]\n' "$*"
  exit 0
}
command -v node >/dev/null || skip "node is not installed (scripts/install-deps.sh installs it)"
command -v npm >/dev/null || skip "npm is not installed (scripts/install-deps.sh installs it)"
[ -x /usr/bin/chromium ] || skip "chromium is not installed (scripts/install-deps.sh installs it)"

mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$here/browser_test.mjs" "$work/"
stamp="$work/node_modules/.installed-from-lock.json"
if ! cmp -s "$here/package-lock.json" "$stamp"; then
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$here/package-lock.json" "$stamp"
fi
rm -rf "$work/run"
exec node "$work/browser_test.mjs" "$1" "$2" "$3" "$work/run" "${4:-}"
