#!/usr/bin/env bash
# Builds the programs and their manual pages if needed and starts the
# operator console on the simulated plotter with the bundled demo board.
# The drawing goes to plot.svg in the current folder; extra arguments go to
# the program. build/ is configured as scripts/test.sh configures it (one
# build type a folder), so that neither rebuilds everything after the other.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DPLOTTER_WERROR=ON >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target plotter plotter-sim man_pages >/dev/null
exec "$root/build/src/host/plotter" --simulate --board "$root/examples/demo.pdf" --svg plot.svg "$@"
