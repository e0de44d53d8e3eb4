// The keyboard service, reading the current machine's keyboard.
#include "pc/keyboard.h"

#include "pc/machine.h"

namespace pc {

int getch() {
    Machine& m = machine();
    if (!m.keyboard) throw Halt{3};
    return m.keyboard->read();
}

}  // namespace pc
