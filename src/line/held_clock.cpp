/*
 * Program time is the inner clock's raw reading minus offset_, except during a hold, when stood_
 * is given instead. raw_now() adds a stop's gap to offset_; release() recomputes offset_ from
 * stood_, so a stop inside a hold is not taken out twice.
 */
#include "line/held_clock.h"

namespace host {

HeldClock::HeldClock(std::unique_ptr<pc::Clock> inner, std::function<unsigned()> continues)
    : inner_(std::move(inner)), continues_(std::move(continues)) {
    if (continues_) seen_continues_ = continues_();
    last_raw_ = inner_->now_us();
}

// The inner reading, after taking out the gap of a stop that has ended
// since the last one.
std::uint64_t HeldClock::raw_now() {
    const std::uint64_t raw = inner_->now_us();
    if (continues_) {
        const unsigned continues = continues_();
        if (continues != seen_continues_) {
            seen_continues_ = continues;
            if (raw > last_raw_) offset_ += raw - last_raw_;
        }
    }
    last_raw_ = raw;
    return raw;
}

std::uint64_t HeldClock::now_us() {
    const std::uint64_t raw = raw_now();
    return held() ? stood_ : raw - offset_;
}

bool HeldClock::wait_until(std::uint64_t deadline_us, int fd, short poll_events) {
    const std::uint64_t raw = raw_now();
    const std::uint64_t now = held() ? stood_ : raw - offset_;
    if (deadline_us <= now) return false;
    // The deadline is program time, so the remaining span is added to the raw reading: raw 1000,
    // offset_ 300 and deadline 900 wait until raw 1200.
    return inner_->wait_until(raw + (deadline_us - now), fd, poll_events);
}

bool HeldClock::run_ahead_to(std::uint64_t us) {
    if (held()) return false;
    const std::uint64_t raw = raw_now();
    const std::uint64_t now = raw - offset_;
    return us <= now || inner_->run_ahead_to(raw + (us - now));
}

void HeldClock::skip_to(std::uint64_t us) {
    const std::uint64_t now = now_us();
    if (us <= now) return;
    // Without a hold, offset_ may wrap below zero; unsigned arithmetic still makes raw - offset_
    // equal us.
    if (held())
        stood_ = us;
    else
        offset_ -= us - now;
}

void HeldClock::hold() {
    if (holds_ == 0) stood_ = now_us();
    ++holds_;
}

void HeldClock::release_all() {
    if (holds_ == 0) return;
    // Collapses nested holds into one, so that release() sees the last hold end.
    holds_ = 1;
    release();
}

void HeldClock::release() {
    if (holds_ == 0 || --holds_ > 0) return;
    offset_ = raw_now() - stood_;
}

}  // namespace host
