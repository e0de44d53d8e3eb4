// The two records a run leaves, read line by line for the tests that look
// into them: the plotter's --trace file ("1200 > 41 5A ...  # start",
// "1200 < 06", "1200 ! stopped by signal 15") and plotter-sim's frame record
// ("12.345 41 5A ...  # start", "# vanished ...", "# back ...").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct RecordLine {
    // A frame, a byte the plotter read, a note of the plotter's, a mark of
    // plotter-sim's; `other` for a line of neither form.
    enum class Kind { frame, answer, note, mark, other };
    Kind kind = Kind::other;
    std::string time;  // the trace's tick, the record's milliseconds; empty on a mark
    // A frame's bytes and decoding ("41 5A ...  # start"), an answer's byte
    // ("06"), a note or a mark without its sign ("vanished 12.345"), or the
    // whole of another line.
    std::string text;

    // A frame's decoding, the text behind "  # ": "rails_forward 40 speed 80".
    std::string decoding() const;
    // The trace's tick as a number.
    std::uint32_t tick() const;
};
using Record = std::vector<RecordLine>;

Record trace_lines(const std::string& trace);
Record record_lines(const std::string& record);

// The frames of either record as their decodings, in order.
std::vector<std::string> decodings(const Record& lines);
// The frames of either record as their bytes and decodings, in order; a
// trace's and plotter-sim's agree for the frames both saw whole.
std::vector<std::string> frame_texts(const Record& lines);
// The trace without its ticks: "> start" (a frame, by its decoding),
// "< 06", "! stopped by signal 15".
std::vector<std::string> trace_events(const std::string& trace);
// The trace's frames without the host's own: each note "host: ..." is
// followed by the frame it tells of.
Record without_host_frames(const Record& trace);

// The ticks from each free frame of the host's (the pen put back after a
// pause) to the next frame: the pen's settle.
std::vector<std::uint32_t> settle_after_host_free_frames(const Record& trace);
// The settle is 500 ms: 9 whole ticks of the 18.2 a second at least.
inline constexpr std::uint32_t settle_ticks = 9;

}  // namespace e2e
