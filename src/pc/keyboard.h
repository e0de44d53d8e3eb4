// The keyboard: one byte a read, without echo; an extended key comes as 0
// followed by its scan code.
#pragma once

#include <cstdint>

namespace pc {

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Blocks until a byte is there. May throw Halt when the machine is to stop.
    virtual std::uint8_t read() = 0;
};

// Reads one key byte from the current machine's keyboard.
int getch();

}  // namespace pc
