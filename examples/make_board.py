#!/usr/bin/env python3
"""Writes controller_board.pdf: a plotter test board of realistic size.

Forty-eight components of nine footprints on a grid, each turned by a
random quarter turn, and a few hundred solder-side wires: L- and Z-shaped
runs between nearby pins of different components, each run written as one
polyline or as its single segments (some polylines continued over several
lines, some runs on the component side, which the plotter skips). The seed is fixed, so the file
comes out the same on every run. Lines end in CR LF, as DOS tools wrote
them.

    python3 make_board.py [output]     (default: controller_board.pdf)
"""

import random
import sys

SEED = 866
COLUMNS, ROWS = 8, 6
CELL_X, CELL_Y = 1000, 1050
ORIGIN_X, ORIGIN_Y = 600, 500
BOARD = (0, 0, 9000, 7200)


def two_pads(half):
    return [(-half, 0), (half, 0)]


def two_rows(pins_per_row, pitch, row_y):
    """Pins counted round the body as a DIP or SOIC numbers them."""
    first = -(pins_per_row - 1) * pitch // 2
    top = [(first + i * pitch, row_y) for i in range(pins_per_row)]
    bottom = [(-x, -row_y) for x, _ in top]
    return top + bottom


def four_sides(pins_per_side, pitch, body):
    first = -(pins_per_side - 1) * pitch // 2
    side = [first + i * pitch for i in range(pins_per_side)]
    return ([(-body, -y) for y in side] + [(x, -body) for x in side] +
            [(body, y) for y in side] + [(-x, body) for x in side])


def header(columns, rows, pitch):
    return [(c * pitch, r * pitch) for r in range(rows) for c in range(columns)]


FOOTPRINTS = {
    "R0805": ("R", two_pads(60)),
    "C0805": ("C", two_pads(60)),
    "C1206": ("C", two_pads(90)),
    "SOT23": ("Q", [(-80, -80), (80, -80), (0, 80)]),
    "DIP8": ("U", two_rows(4, 100, 150)),
    "DIP14": ("U", two_rows(7, 100, 150)),
    "DIP16": ("U", two_rows(8, 100, 150)),
    "PLCC28": ("U", four_sides(7, 100, 400)),
    "HDR2X5": ("J", header(2, 5, 100)),
}
WEIGHTS = {"R0805": 9, "C0805": 7, "C1206": 3, "SOT23": 4, "DIP8": 4,
           "DIP14": 3, "DIP16": 2, "PLCC28": 2, "HDR2X5": 3}


def turned(x0, y0, x, y, rotation):
    """Where the plotter puts a pin: rotation 1 is a quarter turn
    counter-clockwise, with y up."""
    return [(x0 + x, y0 + y), (x0 - y, y0 + x),
            (x0 - x, y0 - y), (x0 + y, y0 - x)][rotation]


def place_components(rng):
    names = list(FOOTPRINTS)
    weights = [WEIGHTS[n] for n in names]
    counters = {}
    placed = []
    for row in range(ROWS):
        for column in range(COLUMNS):
            footprint = rng.choices(names, weights)[0]
            prefix = FOOTPRINTS[footprint][0]
            counters[prefix] = counters.get(prefix, 0) + 1
            x0 = ORIGIN_X + column * CELL_X + rng.randrange(0, 300, 25)
            y0 = ORIGIN_Y + row * CELL_Y + rng.randrange(0, 300, 25)
            placed.append((footprint, f"{prefix}{counters[prefix]}", x0, y0, rng.randrange(4)))
    return placed


def pin_points(placed):
    """Every pin's place on the board, with the number of its component."""
    points = []
    for number, (footprint, _, x0, y0, rotation) in enumerate(placed):
        for x, y in FOOTPRINTS[footprint][1]:
            points.append((turned(x0, y0, x, y, rotation), number))
    return points


def route(a, b, rng):
    """An L-shaped run from pin a to pin b, or a Z through a middle column."""
    (x1, y1), (x2, y2) = a, b
    if x1 == x2 or y1 == y2:
        return [a, b]
    if rng.random() < 0.5:
        return [a, (x2, y1), b]
    middle = (x1 + x2) // 2 // 25 * 25
    return [a, (middle, y1), (middle, y2), b]


def wire_lines(points, rng):
    """One {W} wire; a longer one goes on over further lines, two points a line."""
    numbers = [f"{x} {y}" for x, y in points]
    if len(points) < 3 or rng.random() < 0.6:
        return ["{W " + " ".join(numbers) + "}"]
    lines = ["{W " + " ".join(numbers[:2])]
    for at in range(2, len(numbers), 2):
        lines.append(" ".join(numbers[at:at + 2]))
    lines[-1] += "}"
    return lines


def distance(a, b):
    return abs(a[0] - b[0]) + abs(a[1] - b[1])


class FreePins:
    """The pins not yet in a net, searched one by one (enough for a sample
    board; a large board wants an index, as bench/make_board.py has)."""

    def __init__(self, pins, reach=1600):
        self.pins = pins
        self.reach = reach
        self.free = set(range(len(pins)))

    def take(self, p):
        self.free.discard(p)

    def __contains__(self, p):
        return p in self.free

    def near(self, point):
        return (p for p in self.free if distance(self.pins[p][0], point) <= self.reach)


def make_nets(pins, rng, free=None, wanted=None, name_digits=4):
    """Nets of two to four pins of different components near each other,
    chained from one pin to the nearest free pin of another component; at
    most `wanted` of them when it is given."""
    free = free or FreePins(pins)
    order = list(range(len(pins)))
    rng.shuffle(order)
    nets = []
    for start in order:
        if len(nets) == wanted:
            break
        if start not in free:
            continue
        free.take(start)
        members = [start]
        for _ in range(rng.choice([1, 1, 1, 2, 2, 3])):
            last = pins[members[-1]][0]
            taken = {pins[m][1] for m in members}
            near = [p for p in free.near(last) if pins[p][1] not in taken]
            if not near:
                break
            nearest = min(near, key=lambda p: (distance(pins[p][0], last), p))
            free.take(nearest)
            members.append(nearest)
        if len(members) < 2:
            continue
        name = {0: "GND", 1: "VCC", 2: "VDD_3V3"}.get(len(nets), f"N{len(nets):0{name_digits}d}")
        solder, comp = [], []
        for a, b in zip(members, members[1:]):
            path = route(pins[a][0], pins[b][0], rng)
            # CAD tools write a run as one polyline or as its single segments.
            wires = [path] if rng.random() < 0.5 else [list(s) for s in zip(path, path[1:])]
            (comp if rng.random() < 0.08 else solder).extend(wires)
        nets.append((name, solder, comp))
    return nets


def component_section(placed):
    lines = ["{SUBCOMP"]
    for footprint in FOOTPRINTS:
        instances = [p for p in placed if p[0] == footprint]
        if not instances:
            continue
        lines += [f"{{COMP_DEF {footprint}", "{PIN_DEF", '[Ly "PIN"]']
        for number, (x, y) in enumerate(FOOTPRINTS[footprint][1], 1):
            lines.append(f"{{P {number} {number} PAD{footprint[:3]} {{Pt {x} {y}}}}}")
        lines += ["}", "}"]
        for _, name, x0, y0, rotation in instances:
            lines += [f"{{I {footprint}.PRT {name}", f"{{Pl {x0} {y0}}}", f"{{Ro {rotation}}}", "}"]
    return lines + ["}"]


def net_section(nets, rng):
    lines = ["{NET_DEF"]
    for name, solder, comp in nets:
        lines.append(f"{{N {name}")
        if solder:
            lines.append('[Ly "SOLDER"]')
            for wire in solder:
                lines += wire_lines(wire, rng)
        if comp:
            lines.append('[Ly "COMP"]')
            for wire in comp:
                lines += wire_lines(wire, rng)
        lines.append("}")
    return lines + ["}"]


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else "controller_board.pdf"
    rng = random.Random(SEED)
    placed = place_components(rng)
    nets = make_nets(pin_points(placed), rng)
    lines = ["{COMPONENT CONTROLLER.PCB", "{ENVIRONMENT", "{PDIFvrev 3.0}",
             '{Program "make_board.py"}', '{DBtype "PC-Board"}', '{DBunit "MIL"}',
             "{DBgrid 25}", "}"]
    lines += component_section(placed)
    lines += ["{ANNOTATE", "{R %d %d %d %d}" % BOARD, "}"]
    lines += net_section(nets, rng)
    lines.append("}")
    with open(output, "w", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
