// The line a job is brought forward on when it resumes: it takes every byte
// at once, sends nothing anywhere, and answers each motion frame at once,
// as a controller whose motions take no time would; the program runs its
// frames as fast as it can make them, and the plotter hears nothing.
#pragma once

#include <cstdint>

#include "pc/serial_line.h"
#include "wire/frame_assembler.h"

namespace host {

class InstantLine : public pc::SerialLine {
public:
    bool rx_ready() override { return !stalled() && answers_ > 0; }
    std::uint8_t rx() override;
    bool tx_ready() override { return !stalled(); }
    void tx(std::uint8_t byte) override;

    // Once it has taken `bytes` in all, the line neither takes nor gives a
    // byte, so that the program waits (an idle turn) where a command of the
    // run being brought back was ended: inside a frame, or for its answer.
    void stall_after(std::uint64_t bytes) { stall_at_ = bytes; }
    void end_stall() { stall_at_ = no_stall; }
    bool stalled() const { return taken_ >= stall_at_; }
    std::uint64_t taken() const { return taken_; }
    // Answers not read yet are forgotten (their command was ended).
    void drop_answers() { answers_ = 0; }
    // The bytes taken of the frame under way: the next byte starts a frame.
    void restart_frame() { frames_.restart(); }

    // The controller's answer byte.
    static constexpr std::uint8_t answer = 0x06;

private:
    wire::FrameAssembler frames_;
    unsigned answers_ = 0;
    std::uint64_t taken_ = 0;
    static constexpr std::uint64_t no_stall = UINT64_MAX;
    std::uint64_t stall_at_ = no_stall;
};

}  // namespace host
