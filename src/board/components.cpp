#include "board/components.h"

#include "board/kept_pads.h"
#include "board/messages.h"
#include "board/pass_files.h"
#include "board/pdif_lines.h"
#include "board/pdif_lists.h"
#include "board/plot_items.h"
#include "board/steps.h"
#include "pc/cp866.h"

namespace board {

using pc::operator""_cp866;

namespace {

enum class State { search, section, definition, pin_block, pin_list, instances, instance, rotation, done };

// What one run of the pass keeps: its files, its line buffer, the nesting
// counters of the blocks it is inside, and the counts of the definition.
struct ComponentRun : PassFiles {
    std::int16_t section = 0;
    std::int16_t definition = 0;
    std::int16_t pin_block = 0;
    std::int16_t instance_part = 0;
    std::int16_t instance = 0;
    std::int32_t pin_lines = 0;  // 32 bits: it places the instance behind the pins
    std::int16_t instances = 0;
    // The instance part has read the line that opens the next definition.
    bool pending_line = false;
    bool out_of_memory = false;
};

// Reads the next line; false when the pass has to end there.
bool next_line(ComponentRun& run, std::initializer_list<std::int16_t*> counters) {
    const LineRead got = read_line(run.board, run.line, counters);
    if (got == LineRead::out_of_memory) run.out_of_memory = true;
    return got == LineRead::line;
}

// The instance test has already cut the line at position 2, so that
// character goes unexamined: "{CXMP_DEF" opens a definition here too.
bool definition_behind_instances(LineBuffer& line) {
    if (line.length < 9) return false;
    line.text[9] = '\0';
    return same_text(line.text, "{C") && same_text(line.text + 3, "MP_DEF");
}

// What follows the fourth blank from position 3 on; empty when the line has
// fewer blanks.
const char* coordinate_text(const LineBuffer& line) {
    int blanks = 0;
    for (const char* p = text_from(line, 3); *p; ++p)
        if (*p == ' ' && ++blanks == 4) return p + 1;
    return "";
}

State search(ComponentRun& run) {
    if (!next_line(run, {})) return State::done;
    if (!whole_line_is(run.line, "{SUBCOMP")) return State::search;
    run.section = 1;
    return State::section;
}

State section(ComponentRun& run) {
    if (run.section == 0) return State::done;
    if (run.pending_line) {
        run.pending_line = false;
    } else {
        if (!next_line(run, {&run.section})) return State::done;
        if (!prefix_is(run.line, "{COMP_DEF")) return State::section;
    }
    pc::fprintf(run.log, "component [%s]\n", text_from(run.line, 10));
    pin_next = 0;
    run.definition = 1;
    return State::definition;
}

State close_definition(ComponentRun& run) {
    pc::fprintf(run.log, "кол-во выводов : %i\n"_cp866, run.pin_lines);
    pin_count = run.pin_lines;
    run.pin_lines = 0;
    pc::fputs("------------------------------------------\n", run.log);
    run.instance_part = 1;
    return State::instances;
}

State definition(ComponentRun& run) {
    if (run.definition == 0) return close_definition(run);
    if (!next_line(run, {&run.section, &run.definition})) return State::done;
    if (!whole_line_is(run.line, "{PIN_DEF")) return State::definition;
    run.pin_block = 1;
    return State::pin_block;
}

State pin_block(ComponentRun& run) {
    if (run.pin_block == 0) return State::definition;
    if (!next_line(run, {&run.section, &run.definition, &run.pin_block})) return State::done;
    return whole_line_is(run.line, "[Ly \"PIN\"]") ? State::pin_list : State::pin_block;
}

// Every pin line stores exactly one pin, its first two numbers (missing ones
// 0), so that a malformed line cannot shift the pins behind it.
State pin_line(ComponentRun& run) {
    cut_end(run.line, 2);
    const char* text = coordinate_text(run.line);
    pc::fprintf(run.log, "pin [%s]\n", text);
    if (!parse_point_list(text, 0, 2)) {
        run.out_of_memory = true;
        return State::done;
    }
    ++run.pin_lines;
    return State::pin_list;
}

State pin_list(ComponentRun& run) {
    if (!next_line(run, {&run.section, &run.definition, &run.pin_block})) return State::done;
    if (run.line.text[0] != '{') return State::pin_block;
    return prefix_is(run.line, "{P") ? pin_line(run) : State::pin_list;
}

State instances(ComponentRun& run) {
    if (run.instance_part == 0) return State::section;
    if (!next_line(run, {&run.section, &run.instance_part})) return State::done;
    if (prefix_is(run.line, "{I")) {
        run.instance = 1;
        return State::instance;
    }
    if (!definition_behind_instances(run.line)) return State::instances;
    pc::fprintf(run.log, "кол-во корпусов : %i\n"_cp866, run.instances);
    pc::fputs("\n==========================================\n", run.log);
    run.instances = 0;
    run.pending_line = true;
    return State::section;
}

// The placement point always takes exactly two floats behind the pins.
State instance(ComponentRun& run) {
    if (run.instance == 0) {
        ++run.instances;
        return State::instances;
    }
    if (!next_line(run, {&run.section, &run.instance_part, &run.instance})) return State::done;
    cut_end(run.line, 1);
    if (!prefix_is(run.line, "{Pl")) return State::instance;
    const char* text = text_from(run.line, 4);
    pc::fprintf(run.log, "x0,y0 [%s]\n", text);
    if (!parse_point_list(text, write_in_place, 2)) {
        run.out_of_memory = true;
        return State::done;
    }
    return State::rotation;
}

// The one line behind a placement line: a rotation line, or rotation 0.
State rotation_line(ComponentRun& run) {
    if (!next_line(run, {&run.section, &run.instance_part, &run.instance})) return State::done;
    cut_end(run.line, 1);
    if (prefix_is(run.line, "{Ro")) {
        const char* text = text_from(run.line, 4);
        pc::fprintf(run.log, "rotate [%s]\n", text);
        rotation = static_cast<std::uint8_t>(static_cast<unsigned char>(text[0]) - '0');
    } else {
        pc::fprintf(run.log, "rotate [%s]\n", "0");
        rotation = 0;
    }
    if (plot_component_pins(run.log)) return State::instance;
    run.out_of_memory = true;
    return State::done;
}

State step(ComponentRun& run, State state) {
    switch (state) {
        case State::search:
            return search(run);
        case State::section:
            return section(run);
        case State::definition:
            return definition(run);
        case State::pin_block:
            return pin_block(run);
        case State::pin_list:
            return pin_list(run);
        case State::instances:
            return instances(run);
        case State::instance:
            return instance(run);
        case State::rotation:
            return rotation_line(run);
        case State::done:
            break;
    }
    return State::done;
}

// The pin at (x, y) of an instance placed at (x0, y0), turned by the
// rotation code: 1 is a quarter turn counter-clockwise, with y up.
void turned_pin(double x0, double y0, double x, double y, double& px, double& py) {
    switch (rotation) {
        case 0:
            px = x0 + x, py = y0 + y;
            break;
        case 1:
            px = x0 - y, py = y0 + x;
            break;
        case 2:
            px = x0 - x, py = y0 - y;
            break;
        default:
            px = x0 + y, py = y0 - x;
            break;
    }
}

}  // namespace

bool plot_component_pins(pc::File* log) {
    const std::size_t n = static_cast<std::size_t>(pin_count);
    const float x0 = pin_store[2 * n];
    const float y0 = pin_store[2 * n + 1];
    pc::fprintf(log, "kolp=%i ", pin_count);
    pc::fprintf(log, "rot=%i ", rotation);
    pc::fprintf(log, "x=%.f ", x0);
    pc::fprintf(log, "y=%.f \n", y0);
    for (std::size_t i = 0; i < n; ++i)
        pc::fprintf(log, "->[%.f %.f]\n", pin_store[2 * i], pin_store[2 * i + 1]);
    pc::fputs("\n", log);
    if (rotation > 3) return true;
    for (std::size_t i = 0; i < n; ++i) {
        double px = 0, py = 0;
        turned_pin(x0, y0, pin_store[2 * i], pin_store[2 * i + 1], px, py);
        const std::int16_t x = step_value(px);
        const std::int16_t y = step_value(py);
        if (!kept_pads)
            plot_pad(x, y);
        else if (!keep_pad(x, y))
            return false;
        pc::fprintf(log, "X>%i Y>%i \n", x, y);
    }
    return true;
}

void read_components(const char* path, BoardWatch* watch) {
    ComponentRun run;
    if (!run.open(path, components_log, watch)) return;
    for (State state = State::search; state != State::done;) state = step(run, state);
    if (run.out_of_memory) say(no_memory_board_cut);
}

}  // namespace board
