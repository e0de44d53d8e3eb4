// The program's own frame encoder (the code the emulated PC runs) against
// the wire vocabulary that the host, the simulated plotter and the tests
// read frames with: for every command, the bytes the program sends are the
// frame the vocabulary builds from the same fields, decode back to them,
// and are named as the vocabulary names them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "plotter/link.h"
#include "wire/commands.h"
#include "wire/describe.h"
#include "wire/frame.h"

namespace {

struct Row {
    std::uint8_t command;
    char program_command;                   // the motions': the byte the program puts in
    const plotter::CommandFrame* constant;  // the others': the program's constant frame
    std::int16_t count;                     // of the constant frame
};

// Every command of the vocabulary, the start frame and the exit frame.
const Row rows[] = {
    {wire::rails_forward, plotter::forward_command, nullptr, 0},
    {wire::rails_back, plotter::back_command, nullptr, 0},
    {wire::carriage_left, plotter::left_command, nullptr, 0},
    {wire::carriage_right, plotter::right_command, nullptr, 0},
    {wire::carriage_down, plotter::down_command, nullptr, 0},
    {wire::carriage_up, plotter::up_command, nullptr, 0},
    {wire::carriage_free, plotter::free_command, &plotter::free_frame, 0},
    {wire::stop_start, 0, &plotter::stop_frame, 0},
    {wire::stop_start, 0, &plotter::exit_frame, 0},
    {wire::stop_start, 0, &plotter::start_frame, wire::start_count},
};

const std::int16_t counts[] = {0, 1, 40, 0x5A41, 300, -5, 32767, -32768};
const std::uint8_t speeds[] = {0, plotter::speed, 255};

TEST(ProgramEncoder, EveryMotionIsTheWireFrameOfItsFields) {
    for (const Row& row : rows) {
        if (!row.program_command || row.constant) continue;
        SCOPED_TRACE(wire::command_of(row.command)->name);
        EXPECT_EQ(static_cast<std::uint8_t>(row.program_command), row.command);
        EXPECT_TRUE(wire::is_motion(row.command));
        for (const std::int16_t count : counts)
            for (const std::uint8_t speed : speeds) {
                SCOPED_TRACE(count);
                const wire::Fields fields{row.command, count, speed};
                const plotter::EncodedFrame sent =
                    plotter::encode_frame(plotter::motion_frame(row.program_command, count, speed));
                EXPECT_EQ(sent, wire::encode(fields));
                EXPECT_EQ(wire::decode(sent), fields);
                EXPECT_TRUE(wire::checksum_ok(sent));
                EXPECT_EQ(wire::describe(sent), std::string(wire::command_of(row.command)->name) + " " +
                                                    std::to_string(count) + " speed " +
                                                    std::to_string(speed));
            }
    }
}

TEST(ProgramEncoder, EveryConstantFrameIsTheWireFrameOfItsCommand) {
    for (const Row& row : rows) {
        if (!row.constant) continue;
        const bool start = row.count == wire::start_count;
        const std::string name = start ? wire::start_name : wire::command_of(row.command)->name;
        SCOPED_TRACE(name);
        if (row.program_command) {
            EXPECT_EQ(static_cast<std::uint8_t>(row.program_command), row.command);
        }
        EXPECT_FALSE(wire::is_motion(row.command));
        const plotter::EncodedFrame sent = plotter::encode_frame(*row.constant);
        EXPECT_EQ(sent, wire::encode({row.command, row.count, 0}));
        EXPECT_TRUE(wire::checksum_ok(sent));
        EXPECT_EQ(wire::describe(sent), name);
    }
}

// The table above leaves no command of the vocabulary out.
TEST(ProgramEncoder, TheTableHoldsEveryCommand) {
    for (const wire::Command& c : wire::commands) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(std::any_of(std::begin(rows), std::end(rows),
                                [&](const Row& row) { return row.command == c.byte; }));
    }
}

}  // namespace
