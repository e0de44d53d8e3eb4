#include "web/key_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace web {

KeyQueue::KeyQueue(std::size_t limit) : limit_(limit), fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

KeyQueue::~KeyQueue() {
    if (fd_ >= 0) close(fd_);
}

bool KeyQueue::push(const KeyBytes& key) {
    if (fd_ < 0 || key.empty()) return false;
    std::lock_guard lock(mutex_);
    if (keys_.size() >= limit_) return false;
    keys_.push_back(key);
    const std::uint64_t one = 1;
    // A full counter (never, at one a key) would only mean it is readable already.
    [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
    return true;
}

KeyBytes KeyQueue::take() {
    KeyBytes bytes;
    std::lock_guard lock(mutex_);
    std::uint64_t count = 0;
    if (fd_ >= 0 && read(fd_, &count, sizeof count) < 0) count = 0;  // nothing to read: quiet already
    for (const KeyBytes& key : keys_) bytes.insert(bytes.end(), key.begin(), key.end());
    keys_.clear();
    return bytes;
}

}  // namespace web
