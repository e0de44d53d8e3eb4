#include "session/report.h"

#include <algorithm>
#include <utility>

#include "pc/text_screen.h"
#include "process/timing.h"
#include "settings/options.h"
#include "terminal/terminal.h"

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
    alert_tick_ = now_tick_();
    if (std::find(told_.begin(), told_.end(), text) == told_.end()) told_.push_back(text);
    headless(text);
    if (redraw_) redraw_();
}

void Report::hint(const std::string& text) {
    alert_ = text;
    alert_tick_ = now_tick_();
    hint_ = text;
    hint_fresh_ = true;
    headless(text);
    if (redraw_) redraw_();
}

void Report::job_notice(const std::string& text) {
    job_started();
    job_notice_ = text;
    tell(text);
}

void Report::job_started() {
    if (job_notice_.empty()) return;
    if (alert_ == job_notice_) alert_.clear();
    std::erase(told_, job_notice_);
    job_notice_.clear();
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

namespace {

std::size_t columns(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

}  // namespace

// A message longer than the row gives up its asides in parentheses (a
// DOS path's host file, say), last first, so that its reason stays in
// view; the whole of it is said again at the end.
std::string fitted_to_row(std::string text) {
    const auto width = static_cast<std::size_t>(pc::screen_cols);
    while (columns(text) > width) {
        const std::size_t close = text.rfind(')');
        const std::size_t open = close == std::string::npos ? close : text.rfind(" (", close);
        if (open == std::string::npos) break;
        text.erase(open, close + 1 - open);
    }
    return text;
}

// A hold's notice comes first, on the status row and on the overlay of a
// terminal without a row to spare. At the menu the newest message goes
// first on the row, where the end of a long one (a file that could not be
// opened, with its path) would be cut off. Where the status shows nowhere
// (the Linux console at 80x25), a running job's status goes over the
// screen's last row with the message, as the notice does; the row is the
// screen's again when the job ends.
Report::Shown Report::status_row(const std::string& status, const std::string& notice, std::uint64_t now_us,
                                 bool about_to_wait, const Moment& moment) {
    std::string row = status;
    std::string alert = fitted_to_row(alert_);
    if (hint_fresh_) {
        hint_fresh_ = false;
        hint_until_us_ = now_us + hint_lead_us;
        about_to_wait = true;
    }
    const bool hint_leads = !hint_.empty() && hint_ == alert_ && now_us < hint_until_us_ && notice.empty();
    if ((moment.at_menu || hint_leads) && moment.room == StatusRoom::row)
        row = joined(std::exchange(alert, {}), row);
    // The row shows the notice once, first; over the screen it goes with
    // the message.
    if (!notice.empty()) {
        row = notice + " | " + row;
        if (moment.room != StatusRoom::row) alert = joined(notice, alert);
        about_to_wait = true;
    }
    Shown shown{throttled_status(shown_, row, now_us, about_to_wait), alert};
    if (moment.job_running && moment.room == StatusRoom::none)
        shown.alert = joined(shown.status, fitted_to_row(alert_));
    return shown;
}

void Report::trace_never_left(std::size_t bytes) {
    if (trace_) trace_->never_left(bytes);
}

int usage_error(std::ostream& errors, const std::string& message) {
    errors << "plotter: " << message << '\n';
    return exit_usage;
}

}  // namespace host
