#!/usr/bin/env python3
"""Writes a generated plotter test board of a chosen size, for the benchmarks.

The boards of examples/make_board.py, grown to any number of components:
components of nine footprints on a square grid, each turned by a random
quarter turn, and as many nets as components, each of two to four pins of
nearby components joined by L- and Z-shaped solder runs (some written as one
polyline, some as single segments, some continued over several lines, a few
on the component side, which the plotter skips). The seed is fixed, so a
size always gives the same file. Lines end in CR LF, as DOS tools wrote them.

    python3 make_board.py COMPONENTS OUTPUT
"""

import os
import random
import sys

# The footprints, the pin geometry, the routing and the PDIF writing are the
# sample board generator's; only the placement and the nets grow here.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples"))
from make_board import (FOOTPRINTS, SEED, WEIGHTS, component_section, distance,  # noqa: E402
                        make_nets, net_section, pin_points)

CELL_X, CELL_Y = 1000, 1050
ORIGIN_X, ORIGIN_Y = 600, 500
# Nets join pins at most this far apart (Manhattan distance, board units).
REACH = 1600
# The plotter's steps are signed 16-bit at 0.27 steps a unit: the board
# must stay below about 121,000 units on each side.
MAX_UNITS = 120_000
# Boards of more components than fit in reach are stacked: the grid of this
# many cells is filled again and again, each pass on top of the last.
MAX_CELLS = 110 * 110


def grid_of(components):
    """Columns and rows of the smallest near-square grid that holds them."""
    columns = 1
    while columns * columns < components:
        columns += 1
    rows = (components + columns - 1) // columns
    return columns, rows


def place_components(rng, components):
    names = list(FOOTPRINTS)
    weights = [WEIGHTS[n] for n in names]
    columns, rows = grid_of(min(components, MAX_CELLS))
    counters = {}
    placed = []
    for number in range(components):
        row, column = divmod(number % (columns * rows), columns)
        footprint = rng.choices(names, weights)[0]
        prefix = FOOTPRINTS[footprint][0]
        counters[prefix] = counters.get(prefix, 0) + 1
        x0 = ORIGIN_X + column * CELL_X + rng.randrange(0, 300, 25)
        y0 = ORIGIN_Y + row * CELL_Y + rng.randrange(0, 300, 25)
        placed.append((footprint, f"{prefix}{counters[prefix]}", x0, y0, rng.randrange(4)))
    return placed


class FreePins:
    """The pins not yet in a net, bucketed by REACH-sized squares so that a
    near pin is found among a few buckets instead of the whole board."""

    def __init__(self, pins):
        self.pins = pins
        self.buckets = {}
        for p, (point, _) in enumerate(pins):
            self.buckets.setdefault(self.key(point), set()).add(p)

    @staticmethod
    def key(point):
        return point[0] // REACH, point[1] // REACH

    def take(self, p):
        self.buckets[self.key(self.pins[p][0])].discard(p)

    def __contains__(self, p):
        return p in self.buckets[self.key(self.pins[p][0])]

    def near(self, point):
        kx, ky = self.key(point)
        for bx in (kx - 1, kx, kx + 1):
            for by in (ky - 1, ky, ky + 1):
                for p in self.buckets.get((bx, by), ()):
                    if distance(self.pins[p][0], point) <= REACH:
                        yield p


def board_outline(components):
    columns, rows = grid_of(min(components, MAX_CELLS))
    return 0, 0, 2 * ORIGIN_X + columns * CELL_X, 2 * ORIGIN_Y + rows * CELL_Y


def main():
    if len(sys.argv) != 3 or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit("usage: make_board.py COMPONENTS OUTPUT   (COMPONENTS: 1 or more)")
    components, output = int(sys.argv[1]), sys.argv[2]
    outline = board_outline(components)
    if max(outline) > MAX_UNITS:
        sys.exit(f"make_board.py: {components} components make a board wider than the plotter's steps reach")
    rng = random.Random(SEED)
    placed = place_components(rng, components)
    pins = pin_points(placed)
    nets = make_nets(pins, rng, FreePins(pins), components, name_digits=5)
    lines = [f"{{COMPONENT BENCH{components}.PCB", "{ENVIRONMENT", "{PDIFvrev 3.0}",
             '{Program "make_board.py"}', '{DBtype "PC-Board"}', '{DBunit "MIL"}',
             "{DBgrid 25}", "}"]
    lines += component_section(placed)
    lines += ["{ANNOTATE", "{R %d %d %d %d}" % outline, "}"]
    lines += net_section(nets, rng)
    lines.append("}")
    with open(output, "w", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")
    print(f"{output}: {components} components, {len(nets)} nets")


if __name__ == "__main__":
    main()
