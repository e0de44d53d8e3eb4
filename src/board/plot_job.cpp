#include "board/plot_job.h"

#include "board/components.h"
#include "board/kept_pads.h"
#include "board/messages.h"
#include "board/nets.h"
#include "board/ordered_plot.h"
#include "board/pass_files.h"
#include "board/pdif_lists.h"
#include "board/plot_items.h"
#include "board/plot_order.h"
#include "board/wire_records.h"
#include "pc/diagnostics.h"
#include "pc/machine.h"

namespace board {

namespace {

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
        release_kept_pads();
    }
};

void run_job() {
    JobStores stores;
    BoardWatch watch;
    if (!obtain_pin_store()) {
        say(no_memory_for_pins);
        return;
    }
    // In an order of its own the job plots once the board is read whole:
    // the component pass keeps the pads for it (or, with no room for them,
    // draws them as it reads, and only the wires are ordered).
    const PlotOrder order = plot_order();
    if (order != PlotOrder::file) static_cast<void>(obtain_kept_pads());
    read_components(board_file, &watch);
    release_pin_store();
    if (stopped_for_change(watch)) return;
    if (!obtain_wire_store()) {
        say(no_memory_for_wires);
        return;
    }
    read_nets(board_file, &watch);
    if (stopped_for_change(watch)) return;
    if (order == PlotOrder::file)
        for_each_record(plot_record);
    else
        plot_in_order(order);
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
