// The page's events (Server-Sent Events): what a stream has yet to send,
// as one "update" event of JSON whose id is the stream's position, so that
// a page that lost its connection names in Last-Event-ID where it stood
// and gets only what it missed.
#pragma once

#include <string>
#include <string_view>

#include "web/snapshot_board.h"

namespace web {

// The most strokes one event carries: a job's thousands go as several.
inline constexpr std::size_t strokes_per_event = 4000;

// The position as an event id, and back: a malformed id is the position
// of a stream that has sent nothing.
std::string position_id(const StreamPosition& position);
StreamPosition parse_position(std::string_view id);

// The event for `up`; `hello` (the first event of a stream) also tells the
// page whether it may press keys.
std::string update_event(const CatchUp& up, bool hello, bool view_only);

// A comment that keeps an idle stream open through proxies and shows a
// page that its server is still there.
inline constexpr std::string_view keep_alive_event = ": still here\n\n";

}  // namespace web
