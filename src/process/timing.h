// The host's timing in one place: how often it looks at things, how long it
// waits for them, and how much of the time its extras may take. None of it
// is the program's own timing (its time-outs and pauses, in ticks), which
// the host never changes.
#pragma once

#include <cstdint>

namespace host {

// --- the terminal and the operator ------------------------------------------

// Short, so that Esc alone is not mistaken for the start of a key's sequence.
inline constexpr int escape_delay_ms = 25;
// How often a run in the background (continued after a stop from outside)
// looks whether the shell has given it the terminal again: `fg` sends no
// signal to a job that runs.
inline constexpr int away_check_ms = 100;
// How often the menu's wait for a key looks at the clock: reading it now
// and then keeps what a stop of the process takes out of the program's
// time to the stop itself.
inline constexpr int menu_clock_turn_ms = 1000;
// How long a turn of a hold waits for a key: about a tick, so that the hold
// looks at signals and at a device coming back often enough.
inline constexpr int hold_turn_ms = 55;
// How long a hint (what a key does, what became of keys) leads the status
// row while a command runs, where the counts would push it off the row:
// long enough to read it twice.
inline constexpr std::uint64_t hint_lead_us = 5'000'000;
// How often the status row may change: its counts and time left move many
// times a second during a job, and every change costs terminal output.
inline constexpr std::uint64_t status_interval_us = 250'000;  // four changes a second

// --- the serial device ---------------------------------------------------------

// How long close() lets queued bytes (the exit or stop frame) leave before
// it lets go of the device, looking this often.
inline constexpr std::uint64_t drain_limit_us = 1'000'000;
inline constexpr std::uint64_t drain_step_us = 2'000;
// While the kernel refuses our bytes no descriptor event tells when it
// takes them again (POLLOUT says it has room, not that it sends): look again
// after a fraction of a byte time, so that a late byte costs little of the
// line's rate and the wait little CPU.
inline constexpr std::uint64_t min_recheck_us = 250;
// How often the device node is looked for: a pulled adapter's node goes a
// moment after its line hangs up, so this only catches the rare device whose
// node goes without a hang-up.
inline constexpr std::uint64_t node_check_interval_us = 250'000;
// How often the path is tried again while the device is away.
inline constexpr std::uint64_t reopen_interval_us = 250'000;
// How long a read or poll that found no input for us stands for the kernel
// having none: long enough for a frame and the waits inside it, short of
// the time a pause takes, so that a hang-up during a pause is seen by the
// first look at the line after it, as one at any other time.
inline constexpr std::uint64_t quiet_for_us = 50'000;

// --- the clock --------------------------------------------------------------------

// The kernel lets a sleep run on by the thread's timer slack (50 us unless
// set) so that it can group wake-ups; a pause of the program must end where
// it says.
inline constexpr unsigned long timer_slack_ns = 1000;
// How far the machine's clock may run ahead of the host's time while the
// program fills its transmitter. The bytes taken in that time are written at
// once, all of them before their time on the wire begins; a few byte times
// at 9600 baud, so that a far end that stops reading in the middle of a
// frame still stops the rest of it.
inline constexpr std::uint64_t max_ahead_us = 4000;

// --- the dry run -----------------------------------------------------------------

// Real time after which the dry run is given up: a job whose estimate takes
// longer is better shown without one than with one that comes too late.
inline constexpr int dry_run_limit_ms = 30'000;
// The time left follows the job's own pace only once the part done is worth
// this much (5 s), so that the first frames, whose time says little, do not
// swing it.
inline constexpr std::uint32_t pace_basis_ticks = 91;

// --- the journal and the outputs -------------------------------------------------

// How long a journal record may wait for its data sync.
inline constexpr std::uint64_t journal_sync_interval_us = 1'000'000;
// How often the terminal gets a turn while a journal's job is brought
// forward on virtual time.
inline constexpr std::uint64_t resume_draw_interval_us = 100'000;
// How long a stream output (a FIFO as --trace, --screen or --svg) whose
// reader has stopped taking it is waited for each time once a stop signal
// has come, before the write is given up.
inline constexpr int stream_stop_grace_ms = 1000;

// --- the picture and the drawing -------------------------------------------------

// How often the picture of the plot is drawn again at most.
inline constexpr std::uint64_t view_interval_ms = 250;
// How often the SVG is written while a job runs beside its picture, at most.
inline constexpr std::uint64_t drawing_interval_ms = 2000;
// A picture or a drawing so large that rendering or writing it takes long is
// done less often: each takes at most this share (a fiftieth) of the time.
inline constexpr std::uint64_t picture_time_share = 50;
inline constexpr std::uint64_t drawing_time_share = 50;

}  // namespace host
