// The keyboard service, reading the current machine's keyboard.
#include "pc/keyboard.h"

#include "pc/machine.h"

namespace pc {

// The read may wait for the operator: what the line holds back of the
// frame sent last (a stop frame, say) goes out first.
int getch() {
    Machine& m = machine();
    if (SerialLine* line = m.uart.line()) line->send_held();
    if (!m.keyboard) throw Halt{3};
    return m.keyboard->read();
}

}  // namespace pc
