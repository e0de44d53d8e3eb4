/*
 * Turns the options into what the program finds at its start: a drive map, a board file and an
 * environment entry. The folder check comes before the drive set-up, whose own look-up of the
 * current folder throws on failure. The clash check needs the drives already mapped, since it
 * resolves the program's file names through them.
 */
#include "outputs/run_paths.h"

#include <filesystem>
#include <vector>

#include "board/components.h"
#include "board/nets.h"
#include "board/plot_job.h"
#include "board/plot_order.h"
#include "files/output_identity.h"

namespace host {

std::string current_folder_refusal() {
    std::error_code ec;
    [[maybe_unused]] const std::filesystem::path here = std::filesystem::current_path(ec);
    if (!ec) return {};
    return "cannot find the current folder (" + ec.message() +
           "): the log files are written there; start in a folder that exists";
}

void set_up_environment(std::map<std::string, std::string>& environment, const Options& options) {
    environment[board::order_variable] = options.order;
}

void set_up_drives(pc::DosDrives& drives, const Options& options) {
    const std::filesystem::path here = std::filesystem::current_path();
    drives.map_drive('D', here);
    drives.set_current(here);
    // These come after D:, so an option for D: replaces the starting folder there, while paths
    // without a drive letter still start in the current folder.
    for (const DriveMapping& d : options.drives)
        drives.map_drive(d.letter, std::filesystem::absolute(d.folder));
    // resolve() looks at redirects before drives, so this file wins over any mapping of the
    // board's drive.
    if (!options.board.empty()) drives.redirect(board::board_file, std::filesystem::absolute(options.board));
}

std::string output_clash(const Options& o, const pc::DosDrives& drives) {
    std::vector<files::NamedFile> outputs;
    if (!o.trace.empty()) outputs.push_back({"--trace", o.trace});
    if (!o.screen.empty()) outputs.push_back({"--screen", o.screen});
    // Without --simulate no drawing is written, so its name cannot clash.
    if (o.simulate) outputs.push_back({"--svg", o.svg});
    if (!o.journal.empty()) outputs.push_back({"--journal", o.journal});
    // The program finds its own files ignoring case, as DOS would.
    std::vector<files::NamedFile> own;
    for (const char* log : {board::components_log, board::nets_log})
        own.push_back({"the log file", drives.resolve(log).string(), true});
    const std::string board = drives.resolve(board::board_file).string();
    own.push_back(o.board.empty() ? files::NamedFile{"the board file", board, true}
                                  : files::NamedFile{"--board", o.board});
    return files::clashing_files(outputs, own);
}

}  // namespace host
