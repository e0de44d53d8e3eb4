// Writes a manual page from its template at build time, with the parts that
// come from the programs' own option tables.
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "cli/roff.h"
#include "host/man_page.h"
#include "sim/sim_options.h"

namespace {

// A page name other than "plotter" gets the simulator's parts; main() has let only the two known
// names through.
std::map<std::string, std::string> parts_of(const std::string& page) {
    if (page == "plotter")
        return {{"VERSION", PLOTTER_VERSION},
                {"OPTIONS", host::plotter_options_roff()},
                {"KEY_NAMES", host::plotter_key_names_roff()},
                {"EXIT_STATUS", host::plotter_exit_status_roff()}};
    return {{"VERSION", PLOTTER_VERSION},
            {"OPTIONS", cli::options_roff(sim::sim_option_help())},
            {"EXIT_STATUS", cli::roff_text(sim::sim_exit_status) + "\n"}};
}

// Returns the failing exit status, so that main() can report and leave in one statement.
int fail(const std::string& message) {
    std::cerr << "man-page: " << message << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is read only when it exists.
    if (argc != 4 || (std::string(argv[1]) != "plotter" && std::string(argv[1]) != "plotter-sim"))
        return fail("usage: man-page plotter|plotter-sim TEMPLATE OUTPUT");
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) return fail(std::string("cannot read ") + argv[2]);
    std::ostringstream page;
    page << in.rdbuf();
    std::string error;
    // The page is filled before the output is opened: a template with an error leaves an existing
    // output file untouched, not truncated.
    const std::string filled = cli::fill_page(page.str(), parts_of(argv[1]), error);
    if (!error.empty()) return fail(std::string(argv[2]) + ": " + error);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << filled;
    // Closing flushes the buffer, so a failed write may show only here; the stream is tested
    // afterwards for that reason.
    out.close();
    if (!out) return fail(std::string("cannot write ") + argv[3]);
    return 0;
}
