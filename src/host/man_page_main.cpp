// Writes a manual page from its template at build time, with the parts that
// come from the programs' own option tables and usage texts.
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "host/man_page.h"
#include "sim/sim_options.h"

namespace {

std::map<std::string, std::string> parts_of(const std::string& page) {
    if (page == "plotter")
        return {{"VERSION", PLOTTER_VERSION},
                {"OPTIONS", host::plotter_options_roff()},
                {"KEY_NAMES", host::plotter_key_names_roff()},
                {"EXIT_STATUS", host::plotter_exit_status_roff()}};
    const std::string usage = sim::sim_usage();
    return {{"VERSION", PLOTTER_VERSION},
            {"OPTIONS", host::sim_options_roff(usage)},
            {"EXIT_STATUS", host::sim_exit_status_roff(usage)}};
}

int fail(const std::string& message) {
    std::cerr << "man-page: " << message << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "plotter" && std::string(argv[1]) != "plotter-sim"))
        return fail("usage: man-page plotter|plotter-sim TEMPLATE OUTPUT");
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) return fail(std::string("cannot read ") + argv[2]);
    std::ostringstream page;
    page << in.rdbuf();
    std::string error;
    const std::string filled = host::fill_page(page.str(), parts_of(argv[1]), error);
    if (!error.empty()) return fail(std::string(argv[2]) + ": " + error);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << filled;
    out.close();
    if (!out) return fail(std::string("cannot write ") + argv[3]);
    return 0;
}
