#include "session/report.h"

#include <algorithm>

#include "settings/options.h"

namespace host {

Report::Report(bool headless, std::ostream& errors, std::function<std::uint32_t()> now_tick,
               std::function<void()> redraw)
    : headless_(headless), errors_(errors), now_tick_(std::move(now_tick)), redraw_(std::move(redraw)) {}

void Report::trace(const std::string& text) {
    if (trace_) trace_->note(now_tick_(), text);
}

void Report::flush_trace() {
    if (trace_) trace_->flush();
}

void Report::headless(const std::string& text) {
    if (headless_) line(text);
}

void Report::tell(const std::string& text) {
    alert_ = text;
    if (std::find(told_.begin(), told_.end(), text) == told_.end()) told_.push_back(text);
    headless(text);
    if (redraw_) redraw_();
}

void Report::output_failed(const std::string& text) {
    output_failed_ = true;
    if (std::find(told_.begin(), told_.end(), text) != told_.end()) return;
    tell(text);
}

void Report::line(const std::string& text) { errors_ << "plotter: " << text << '\n'; }

void Report::told_again() {
    for (const std::string& text : told_) line(text);
}

// A hold's notice comes first, on the status row and on the overlay of a
// terminal without a row to spare.
Report::Shown Report::status_row(const std::string& status, const std::string& notice, std::uint64_t now_us,
                                 bool about_to_wait) {
    if (notice.empty()) return {throttled_status(shown_, status, now_us, about_to_wait), alert_};
    return {throttled_status(shown_, notice + " | " + status, now_us, true),
            alert_.empty() ? notice : notice + " | " + alert_};
}

int usage_error(std::ostream& errors, const std::string& message) {
    errors << "plotter: " << message << '\n';
    return exit_usage;
}

}  // namespace host
