"""How the benchmark scripts print their figures: one Markdown list line
each, with the goal and whether it holds, so that scripts/bench.sh can put
them straight into the results file."""

import statistics


def figure(name, value, goal=None, holds=None):
    line = f"- {name}: {value}"
    if goal is not None:
        line += f" (goal {goal}: {'holds' if holds else 'MISSES'})"
    print(line, flush=True)


def note(text):
    print(f"  - {text}", flush=True)


def median(values):
    return statistics.median(values)


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]
