// Notes the link driver leaves for whoever watches the line (a trace file,
// a status row). They change nothing the program or the plotter sees.
#pragma once

#include <cstdint>

namespace pc {

void note_byte_dropped(std::uint8_t byte);
void note_reply_timeout();
void note_reply_wait(bool waiting);
// The program's long job (plotting a board) starts or ends: a host can show
// its progress meanwhile.
void note_job(bool running);
// The board file changed while the job read it, and the job stopped.
void note_board_changed();
// The program printed one of its messages (code page 866, as printed): a
// host without a screen to show it can pass it on.
void note_message(const char* text);

}  // namespace pc
