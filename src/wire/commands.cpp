/*
 * Searches the commands table, so a byte that is not in it counts as no motion.
 */
#include "wire/commands.h"

namespace wire {

const Command* command_of(std::uint8_t byte) {
    for (const Command& c : commands)
        if (c.byte == byte) return &c;
    return nullptr;
}

bool is_motion(std::uint8_t byte) {
    const Command* c = command_of(byte);
    return c && c->motion;
}

}  // namespace wire
