// What the web face shows of a run: the 80x25 cells, the status, the pen,
// the resume offer and the strokes of the picture, as plain values the
// session fills in and the server turns into the page's events.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/text_screen.h"

namespace web {

using Cells = std::array<std::uint8_t, pc::video_bytes>;  // character, attribute, 80 a row

// A stroke of the picture in plotter steps: done with the pen on the paper,
// travel with it up, or the plan the dry run laid out for the job.
enum class StrokeKind : std::uint8_t { done = 0, travel = 1, plan = 2 };

struct Stroke {
    StrokeKind kind = StrokeKind::done;
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Stroke&) const = default;
};

struct PenPlace {
    std::int32_t x = 0, y = 0;
    bool down = false;
    bool operator==(const PenPlace&) const = default;
};

// The status as the terminal's row tells it, and its fields one by one. A
// count not known yet is -1.
struct StatusFields {
    std::string line;  // the row's text as the terminal shows it
    std::string link;  // what the link does
    std::int64_t frames = 0, replies = 0, timeouts = 0;
    std::int64_t job_sent = -1, job_total = -1;
    std::string time_left;
    bool paused = false, held = false;
    std::string notice, message;
    bool operator==(const StatusFields&) const = default;
};

// The offer of a job cut short, with the keys that answer it.
struct ResumeOffer {
    struct Choice {
        std::string label;
        std::string key;  // a key name of the page (key_names.h)
        bool operator==(const Choice&) const = default;
    };
    std::string text;
    std::vector<Choice> choices;
    bool operator==(const ResumeOffer&) const = default;
};

// Everything but the strokes, published whole on each change.
struct FaceState {
    Cells cells{};
    int cursor_col = 0, cursor_row = 0;  // 1-based; 0 when the cursor is hidden
    StatusFields status;
    std::optional<PenPlace> pen;
    std::optional<ResumeOffer> offer;
    bool operator==(const FaceState&) const = default;
};

}  // namespace web
