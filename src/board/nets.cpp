#include "board/nets.h"

#include <string>

#include "board/messages.h"
#include "board/pass_files.h"
#include "board/pdif_lines.h"
#include "board/pdif_lists.h"
#include "pc/cp866.h"
#include "pc/dos_file.h"

namespace board {

using pc::operator""_cp866;

namespace {

// What one run of the pass keeps: its files, its line buffer and the brace
// counters of the block and the net it is inside.
struct NetRun : PassFiles {
    std::int16_t block_depth = 1;
    std::int16_t net_depth = 0;
    bool out_of_memory = false;
};

// Reads the next line; false when the pass has to end there.
bool next_line(NetRun& run, std::initializer_list<std::int16_t*> counters) {
    const LineRead got = read_line(run.board, run.line, counters);
    if (got == LineRead::out_of_memory) run.out_of_memory = true;
    return got == LineRead::line;
}

// Stores a record; a store that cannot grow ends the pass.
bool store_wire(NetRun& run, const char* text) {
    if (parse_wire(text)) return true;
    run.out_of_memory = true;
    return false;
}

// Phases 1 and 3: skips lines up to the one that equals the keyword; false
// when the file ends first.
bool seek_block(NetRun& run, const char* keyword) {
    while (next_line(run, {}))
        if (whole_line_is(run.line, keyword)) return true;
    return false;
}

// The outline line "{R x1 y1 x2 y2}" becomes the closed rectangle through
// its four corners, traced first along X.
bool take_outline(NetRun& run) {
    cut_end(run.line, 1);
    char* first = text_from(run.line, 3);
    pc::fprintf(run.log, "размеры пп\n{%s}\n\n"_cp866, first);
    // Starts of tokens 1 to 4; a token the line does not supply is token 1.
    const char* token[4] = {first, first, first, first};
    int found = 1;
    for (char* p = first; *p; ++p) {
        if (*p != ' ') continue;
        *p = '\0';
        if (found < 4) token[found++] = p + 1;
    }
    // x1 y1, x2 y1, x2 y2, x1 y2, x1 y1 from the tokens x1 y1 x2 y2. The text
    // takes the tokens whole, however long (the DOS buffer held 255 bytes).
    static constexpr int order[10] = {0, 1, 2, 1, 2, 3, 0, 3, 0, 1};
    std::string outline_text;
    for (int place = 0; place < 10; ++place) {
        if (place > 0) outline_text += ' ';
        outline_text += token[order[place]];
    }
    pc::fprintf(run.log, "размеры пп преобразованные\n{%s}\n\n"_cp866, outline_text.c_str());
    return store_wire(run, outline_text.c_str());
}

// Phase 2: every line that begins with "{R" is an outline.
bool annotation_block(NetRun& run) {
    while (run.block_depth != 0) {
        if (!next_line(run, {&run.block_depth})) return false;
        if (prefix_is(run.line, "{R") && !take_outline(run)) return false;
    }
    return true;
}

// A wire whose line does not end in its closing brace goes on over the next
// lines up to that brace: a blank where the line ended, then the characters
// read, line breaks as blanks. Only that brace is counted; false when the
// file ends first.
bool continue_wire(NetRun& run) {
    for (int ch = ' '; ch != '}'; ch = pc::fgetc(run.board)) {
        if (ch < 0) return false;
        if (!append_char(run.line, ch == '\n' ? ' ' : static_cast<char>(ch))) {
            run.out_of_memory = true;
            return false;
        }
    }
    pc::fgetc(run.board);  // the line feed behind the brace
    count_brace('}', {&run.net_depth, &run.block_depth});
    return true;
}

// The wire's numbers from the line's fourth character on. Whether the line
// ends in its closing brace is judged on the line as read, which the "{W"
// test's zero does not change.
bool take_wire(NetRun& run) {
    if (run.line.last == '}') {
        cut_end(run.line, 1);
    } else if (!continue_wire(run)) {
        return false;
    }
    const char* text = text_from(run.line, 3);
    pc::fprintf(run.log, "{W %s}\n", text);
    return store_wire(run, text);
}

// Phase 6: the solder wires, up to a component-side section or a line that
// begins with "}".
bool solder_wires(NetRun& run) {
    for (;;) {
        if (!next_line(run, {&run.net_depth, &run.block_depth})) return false;
        if (whole_line_is(run.line, "[Ly \"COMP\"]") || run.line.text[0] == '}') return true;
        if (prefix_is(run.line, "{W") && !take_wire(run)) return false;
    }
}

// Phase 5: one net, whose solder sections are read by phase 6.
bool one_net(NetRun& run) {
    while (run.net_depth != 0) {
        if (!next_line(run, {&run.net_depth, &run.block_depth})) return false;
        if (!whole_line_is(run.line, "[Ly \"SOLDER\"]")) continue;
        pc::fprintf(run.log, "%s\n", run.line.text);
        if (!solder_wires(run)) return false;
    }
    return true;
}

// Phase 4: the net block, one "{N" line per net.
bool net_block(NetRun& run) {
    while (run.block_depth != 0) {
        if (!next_line(run, {&run.block_depth})) return false;
        if (!prefix_is(run.line, "{N")) continue;
        pc::fprintf(run.log, "\n[%s]\n", text_from(run.line, 3));
        run.net_depth = 1;
        if (!one_net(run)) return false;
    }
    return true;
}

// The program may end inside the pass (the host's heap failing the outline
// text): the run's buffer and files go back on the way out all the same, so
// that the log is closed with what was written.

}  // namespace

// The file's end, wherever it comes, ends the pass as the net block's end
// does: the final count line is written and both files are closed.
void read_nets(const char* path, BoardWatch* watch) {
    NetRun run;
    if (!run.open(path, nets_log, watch)) return;
    if (seek_block(run, "{ANNOTATE") && annotation_block(run) && seek_block(run, "{NET_DEF")) {
        run.block_depth = 1;
        net_block(run);
    }
    pc::fprintf(run.log, "\nобщее количество проводников (net): %i\n"_cp866, static_cast<int>(wire_count));
    if (run.out_of_memory) say(no_memory_board_cut);
}

}  // namespace board
