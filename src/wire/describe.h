// A frame in words, for the people who read what crossed the line: the
// trace's decoding ("rails_forward 40 speed 80"), the same for the first
// bytes of a frame cut off ("carriage_right 40"), and the status row's
// word or two ("R 40").
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "wire/frame.h"

namespace wire {

// "rails_forward 40 speed 80", "carriage_free", "stop", "start",
// "unknown 'X'", "bad header" or "bad checksum".
std::string describe(FrameBytes frame);

// What the first bytes of a frame tell of it before the rest has come: the
// command's name once its byte is in ("carriage_right", "carriage_free",
// "stop" or "start" once the byte after it is in too), with the count once
// both its bytes are in ("carriage_right 40"); "" before that, or when the
// bytes do not begin with the header.
std::string describe_head(std::span<const std::uint8_t> head);

// A frame's command in a word or two, from as many of its bytes as there
// are: "R 40", "up 10", "free", "stop", "start", "stop/start" before the
// byte that tells them apart, "R" before the count, "?" for a byte that is
// no command; "" before the command byte.
std::string brief(std::span<const std::uint8_t> head);

}  // namespace wire
