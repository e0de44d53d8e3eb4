#!/usr/bin/env bash
# Says why each test of the last ctest run in BUILD_DIR was skipped: ctest
# lists a skipped test by name only, and the reason it gave is in the log.
#
# Usage: scripts/skipped-tests.sh BUILD_DIR
set -euo pipefail
log="${1:?usage: scripts/skipped-tests.sh BUILD_DIR}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || { echo "no test log in $log" >&2; exit 2; }
awk '
  /^[0-9]+\/[0-9]+ Test: / {
    name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); sub(/  # GetParam\(\).*/, "", name)
    reason = ""; grab = 0; next
  }
  / Skipped$/ { grab = 1; next }
  grab && /^\[  SKIPPED \]/ { grab = 0; next }
  grab { reason = reason (reason == "" ? "" : " ") $0; next }
  /^Skip regular expression found in output/ {
    skipped++
    print "skipped: " name ": " (reason == "" ? "(no reason given)" : reason)
  }
  END { if (skipped == 0) print "skipped: none" }
' "$log"
