// What the operator is told of the run as it happens, beside the status
// row's counts: the board file changing under the job and, without a
// screen (headless), the board job's own messages and the link's faults.
// A fault of the link is told once per command, not once per byte.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pc/link_observer.h"

namespace host {

inline constexpr const char* reply_timeout_text =
    "no answer from the plotter to a motion frame (reply time-out)";
inline constexpr const char* byte_dropped_text =
    "a byte to the plotter was dropped (the serial line stayed busy)";

class RunReports : public pc::LinkObserver {
public:
    using Tell = std::function<void(const std::string&)>;
    // `headless`: there is no screen, so the program's messages and the
    // link's faults are told too.
    // `line_gone`: the device has gone away, which the operator was told
    // of; the bytes that then cannot leave are no news.
    RunReports(Tell tell, bool headless, std::function<bool()> line_gone = {})
        : tell_(std::move(tell)), headless_(headless), line_gone_(std::move(line_gone)) {}

    void byte_dropped(std::uint32_t tick, std::uint8_t byte) override;
    void reply_timed_out(std::uint32_t tick) override;
    void board_changed(std::uint32_t tick) override;
    void message(std::uint32_t tick, const char* text) override;

    // A new command starts (the program reads a menu key): its faults are
    // told afresh.
    void next_command();

private:
    Tell tell_;
    bool headless_;
    std::function<bool()> line_gone_;
    bool told_timeout_ = false;
    bool told_dropped_ = false;
};

// A message of the program's (code page 866, with its line ends) as one
// line of UTF-8 without control characters.
std::string message_line(const char* text);

}  // namespace host
