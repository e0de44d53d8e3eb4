#!/usr/bin/env python3
"""The figures of board_job_bench's JSON output: time per frame and per
input byte of the plot job on the test machine for each board size, and
how flat the time per frame stays. Each figure is the least of the
repetitions: other programs on a shared machine only ever add time.

    gbench_summary.py RESULTS.json
"""

import json
import sys

from report import figure

FLAT_WITHIN = 1.25


def main():
    with open(sys.argv[1]) as out:
        runs = [r for r in json.load(out)["benchmarks"] if r.get("run_type") == "iteration" and "per_frame" in r]
    if not runs:
        sys.exit("gbench_summary: no plot job results")
    best = {}
    for r in runs:
        size = int(r["run_name"].split("/")[1])
        if size not in best or r["per_frame"] < best[size]["per_frame"]:
            best[size] = r
    repetitions = len(runs) // len(best)
    print(f"### Board job on the test machine (Google Benchmark board_job_bench, best of {repetitions})")
    for size, r in sorted(best.items()):
        figure(f"{size} components", f"{int(r['frames'])} frames, {r['per_frame'] * 1e9:.0f} ns per frame, "
               f"{r['per_input_byte'] * 1e9:.0f} ns per input byte")
    per_frame = [r["per_frame"] for r in best.values()]
    spread = max(per_frame) / min(per_frame)
    figure("time per frame, largest / smallest of the sizes", f"{spread:.2f}", f"at most {FLAT_WITHIN}",
           spread <= FLAT_WITHIN)


if __name__ == "__main__":
    main()
