/*
 * Builds the text of a board from a seed: a component block, then an outline and a net block.
 * Components of each footprint are placed with random shifts and turns, and their pins' board
 * positions are collected on the way. The nets then join pins drawn from that collection, so the
 * component loop must run first. One random engine feeds both parts, so adding, dropping or
 * reordering a draw changes everything after it.
 */
#include "generated_board.h"

#include <random>
#include <vector>

namespace board_test {

namespace {

struct Pin {
    int x, y;
};

struct Footprint {
    const char* name;
    std::vector<Pin> pins;
};

const Footprint footprints[] = {
    {"R1206", {{-50, 0}, {50, 0}}},
    {"SOT23", {{-40, -45}, {40, -45}, {0, 45}}},
    {"DIP8",
     {{-150, -150}, {-150, -50}, {-150, 50}, {-150, 150}, {150, 150}, {150, 50}, {150, -50}, {150, -150}}},
};

// The pin turned by the rotation code and placed, as the board job turns it.
Pin placed(Pin at, Pin pin, int rotation) {
    // Quarter turns about the component's origin: with code 1, pin (50, 0) at (600, 600) lands on
    // (600, 650).
    switch (rotation) {
        case 0:
            return {at.x + pin.x, at.y + pin.y};
        case 1:
            return {at.x - pin.y, at.y + pin.x};
        case 2:
            return {at.x - pin.x, at.y - pin.y};
        default:
            return {at.x + pin.y, at.y - pin.x};
    }
}

std::string point_text(Pin p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

}  // namespace

std::string generated_board(unsigned seed, int components) {
    std::mt19937 engine(seed);
    // Both ends are included, so lo must not exceed hi. Plain modulo on mt19937 gives the same
    // numbers everywhere, which the standard library's distributions don't promise.
    auto pick = [&](int lo, int hi) {
        return lo + static_cast<int>(engine() % static_cast<unsigned>(hi - lo + 1));
    };
    int columns = 1;
    while (columns * columns < components) ++columns;
    std::vector<std::vector<Pin>> by_footprint(std::size(footprints));
    std::vector<Pin> pins;
    std::string comp = "{SUBCOMP\n";
    for (std::size_t f = 0; f < std::size(footprints); ++f) {
        comp += std::string("{COMP_DEF ") + footprints[f].name + "\n{PIN_DEF\n[Ly \"PIN\"]\n";
        for (std::size_t p = 0; p < footprints[f].pins.size(); ++p)
            comp += "{P " + std::to_string(p + 1) + " A B {C " + point_text(footprints[f].pins[p]) + "}}\n";
        comp += "}\n}\n";
        // Starting at f and stepping by the footprint count gives every number to exactly one
        // footprint: U0, U3, U6 go to the first.
        for (int c = static_cast<int>(f); c < components; c += static_cast<int>(std::size(footprints))) {
            // Braces evaluate left to right, which fixes the order of the two draws.
            const Pin at{600 + (c % columns) * 700 + pick(0, 200), 600 + (c / columns) * 700 + pick(0, 200)};
            const int rotation = pick(0, 3);
            comp += "{I U" + std::to_string(c) + "\n{Pl " + point_text(at) + "}\n{Ro " +
                    std::to_string(rotation) + "}\n}\n";
            for (const Pin& pin : footprints[f].pins) pins.push_back(placed(at, pin, rotation));
        }
    }
    comp += "}\n";
    // The furthest pin coordinate is columns * 700 + 250, so the outline encloses all pins.
    const int side = columns * 700 + 800;
    std::string nets =
        "{ANNOTATE\n{R 0 0 " + std::to_string(side) + " " + std::to_string(side) + "}\n}\n{NET_DEF\n";
    for (int n = 0; n < components; ++n) {
        // With no components this loop never runs, so pick never sees an empty range. Both ends
        // may be the same pin.
        const Pin a = pins[static_cast<std::size_t>(pick(0, static_cast<int>(pins.size()) - 1))];
        const Pin b = pins[static_cast<std::size_t>(pick(0, static_cast<int>(pins.size()) - 1))];
        nets += "{N NET" + std::to_string(n) + "\n[Ly \"SOLDER\"]\n";
        switch (n % 5) {
            case 0:  // bent
                nets += "{W " + point_text(a) + " " + point_text({b.x, a.y}) + " " + point_text(b) + "}\n";
                break;
            case 1:  // slanting, in two segments
                nets += "{W " + point_text(a) + " " + point_text({(a.x + b.x) / 2 + 37, (a.y + b.y) / 2}) +
                        " " + point_text(b) + "}\n";
                break;
            case 2:  // continued over two lines
                nets += "{W " + point_text(a) + " " + point_text({a.x, b.y}) + "\n" + point_text(b) + "}\n";
                break;
            case 3:  // a single point, and a slanting run
                nets += "{W " + point_text(a) + "}\n{W " + point_text(a) + " " + point_text(b) + "}\n";
                break;
            default:  // on the component side too, which is not plotted
                nets += "{W " + point_text(a) + " " + point_text(b) + "}\n[Ly \"COMP\"]\n{W " +
                        point_text(b) + " " + point_text(a) + "}\n";
                break;
        }
        nets += "}\n";
    }
    nets += "}\n";
    return comp + nets;
}

}  // namespace board_test
