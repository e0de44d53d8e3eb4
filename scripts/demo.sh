#!/usr/bin/env bash
# Builds the program if needed and starts the operator console on the
# simulated plotter with the bundled demo board. The drawing goes to
# plot.svg in the current folder; extra arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target plotter >/dev/null
exec "$root/build/src/host/plotter" --simulate --board "$root/examples/demo.pdf" --svg plot.svg "$@"
