// The link driver's notes, passed to the current machine's observer.
#include "pc/diagnostics.h"

#include "pc/machine.h"
#include "pc/timer.h"

namespace pc {

// The observer is looked up at each call; with none set the note is dropped and the tick count is
// not read. The other notes work the same way.
void note_byte_dropped(std::uint8_t byte) {
    if (LinkObserver* o = machine().observer) o->byte_dropped(bios_ticks(), byte);
}

void note_reply_timeout() {
    if (LinkObserver* o = machine().observer) o->reply_timed_out(bios_ticks());
}

void note_reply_wait(bool waiting) {
    if (LinkObserver* o = machine().observer) o->reply_wait(bios_ticks(), waiting);
}

void note_job(bool running) {
    if (LinkObserver* o = machine().observer) o->job(bios_ticks(), running);
}

void note_board_changed() {
    if (LinkObserver* o = machine().observer) o->board_changed(bios_ticks());
}

// Only the pointer is handed on, with the bytes still in CP866.
void note_message(const char* text) {
    if (LinkObserver* o = machine().observer) o->message(bios_ticks(), text);
}

}  // namespace pc
