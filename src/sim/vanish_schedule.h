// When the simulated adapter is pulled out: after every Nth good frame, or a
// few bytes into the frame behind it, a given number of times; and what
// becomes of the bytes the program sends around that point.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

// How long the device stays away unless told otherwise.
inline constexpr std::uint64_t default_absent_ms = 2000;
// Bytes of the next frame the device takes before it goes when it is cut off
// in the middle of one: past the command and the count, short of the checksum.
inline constexpr std::size_t cut_frame_bytes = 7;

struct VanishPlan {
    std::uint64_t after_frames = 0;  // 0: the device never vanishes
    bool mid_frame = false;
    unsigned times = 1;
    std::uint64_t absent_ms = default_absent_ms;
};

// Fed: the byte goes to the controller. Dropped: the device took it but
// loses it when it goes (its receive buffer does not survive the reset), so
// the controller never sees it and a frame resent whole decodes cleanly.
enum class ByteFate { fed, dropped };

class VanishSchedule {
public:
    explicit VanishSchedule(const VanishPlan& plan);

    // The fate of the next byte taken from the line.
    ByteFate take_byte();
    // After a fed byte: the good frames the controller has counted so far.
    void frames_counted(std::uint64_t good_frames);
    // The device has taken all it will take before it goes; it leaves as soon
    // as its answers are out.
    bool cut() const { return stage_ == Stage::cut; }
    // Bytes taken since the cut point and dropped.
    std::uint64_t dropped() const { return dropped_; }
    // The device went; serving again counts towards the next cut, if any.
    void vanished();
    const VanishPlan& plan() const { return plan_; }

private:
    enum class Stage { serving, cutting, cut, finished };

    VanishPlan plan_;
    Stage stage_;
    std::uint64_t next_cut_frames_;
    unsigned vanishes_ = 0;
    std::uint64_t dropped_ = 0;
};

}  // namespace sim
