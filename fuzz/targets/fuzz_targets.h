// Entry functions of the fuzz targets, shared by the libFuzzer programs and
// the regression test that replays every input that ever failed.
#pragma once

#include <cstddef>
#include <cstdint>

// Each entry takes one input and returns 0; a fault ends the process (a
// sanitizer report, or abort() when a check of the target fails).

// The whole plot job with the input as the board file.
int fuzz_plot_job(const std::uint8_t* data, std::size_t size);
// The same on a heap as small as the job can start with, so that the paths
// where a store or the line buffer cannot grow are run too.
int fuzz_plot_job_small_heap(const std::uint8_t* data, std::size_t size);
// The whole program with the input as the keys typed.
int fuzz_console_keys(const std::uint8_t* data, std::size_t size);
// Lines of number lists, each converted into pin_store or wire_store.
int fuzz_pdif_lists(const std::uint8_t* data, std::size_t size);
// A byte stream into the simulated controller's frame decoder and model.
int fuzz_sim_frames(const std::uint8_t* data, std::size_t size);
// The board file read as plain text and as DOS saves it (CR LF, Ctrl-Z at
// the end): the job must come out the same.
int fuzz_board_text_mode(const std::uint8_t* data, std::size_t size);
// A fixed board plotted while the controller answers as the input says.
int fuzz_link_replies(const std::uint8_t* data, std::size_t size);
// Command lines of the host program.
int fuzz_host_options(const std::uint8_t* data, std::size_t size);
// The settings file's bytes, read as the file and as the run's options.
int fuzz_settings_file(const std::uint8_t* data, std::size_t size);
// --keys lists and terminal key codes turned into PC key bytes.
int fuzz_host_keys(const std::uint8_t* data, std::size_t size);

// Any bytes as a job journal, read back as the program reads one at start.
int fuzz_journal_reader(const std::uint8_t* data, std::size_t size);

// Requests to the web face (a request line, headers, a body) and the
// events its pages are sent.
int fuzz_web_requests(const std::uint8_t* data, std::size_t size);

// The checks of the targets: abort() with the reason on stderr, so that
// libFuzzer keeps the input and the replay test fails loudly.
void fuzz_check(bool ok, const char* what);
