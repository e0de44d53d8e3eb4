#include "board/plot_job.h"

#include "board/components.h"
#include "board/messages.h"
#include "board/nets.h"
#include "board/pass_files.h"
#include "board/pdif_lists.h"
#include "board/steps.h"
#include "pc/diagnostics.h"
#include "pc/machine.h"
#include "plotter/link.h"
#include "plotter/moves.h"

namespace board {

namespace {

// Raises the pen, travels to the point, sets the carriage free.
void start_at(const float* point) {
    plotter::carriage_up(travel_lift, plotter::speed);
    plotter::move_to(step_value(point[0]), step_value(point[1]), 0);
    plotter::carriage_free();
}

// Draws the straight line to the point, then raises and frees the pen.
void draw_to(const float* point) {
    plotter::move_to(step_value(point[0]), step_value(point[1]), 1);
    plotter::carriage_up(travel_lift, plotter::speed);
    plotter::carriage_free();
}

// Draws the records of wire_store as polylines. A record with an odd number
// of values is drawn by its whole points; its last value, half a point, is
// stepped over, so the next record is read from its own start.
void plot_wires() {
    const std::size_t stored = wire_next;
    wire_next = 0;
    // The reading never passes the end of what the net pass stored.
    for (std::uint32_t record = 0; record < wire_count && wire_next < stored; ++record) {
        const WireRecord wire = wire_record(wire_next);
        const std::size_t values = record_values(wire);
        if (wire_next + 1 + values > stored) break;
        const std::size_t points = values / 2;
        if (points > 0) start_at(wire.values);
        for (std::size_t point = 1; point < points; ++point) draw_to(wire.values + 2 * point);
        wire_next += 1 + values;
    }
}

// The board file changed under the job: what has been plotted is of the
// board first read, what would follow might be of another. The job plots
// nothing further and tells the host; the screen stays as it is.
bool stopped_for_change(const BoardWatch& watch) {
    if (watch.changed) pc::note_board_changed();
    return watch.changed;
}

// However the job ends (the operator may end it at any frame), its stores
// go back to the heap. Releasing a store twice is harmless.
struct JobStores {
    JobStores() = default;
    JobStores(const JobStores&) = delete;
    JobStores& operator=(const JobStores&) = delete;
    ~JobStores() {
        release_pin_store();
        release_wire_store();
    }
};

void run_job() {
    JobStores stores;
    BoardWatch watch;
    if (!obtain_pin_store()) {
        say(no_memory_for_pins);
        return;
    }
    read_components(board_file, &watch);
    release_pin_store();
    if (stopped_for_change(watch)) return;
    if (!obtain_wire_store()) {
        say(no_memory_for_wires);
        return;
    }
    read_nets(board_file, &watch);
    if (!stopped_for_change(watch)) plot_wires();
    release_wire_store();
}

}  // namespace

// The notes let a host show the job's progress; the plotter sees nothing.
void plot_job() {
    pc::note_job(true);
    try {
        run_job();
    } catch (const pc::CommandAborted&) {
        pc::note_job(false);
        throw;
    }
    pc::note_job(false);
}

}  // namespace board
