// Keys pressed on pages, on their way from the server's thread to the
// session's: a bounded queue, and an eventfd that is readable while it holds
// keys, so that the loop the session blocks in wakes for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace web {

using KeyBytes = std::vector<std::uint8_t>;  // one PC key: one byte, or 0 and a scan code

class KeyQueue {
public:
    explicit KeyQueue(std::size_t limit = 64);
    ~KeyQueue();
    KeyQueue(const KeyQueue&) = delete;
    KeyQueue& operator=(const KeyQueue&) = delete;

    // False when the queue is full (the key is not taken) or the eventfd
    // could not be made.
    bool push(const KeyBytes& key);
    // Every key queued, oldest first, as one run of bytes; the eventfd is
    // quiet again until the next push.
    KeyBytes take();
    // Readable while keys wait; -1 if it could not be made.
    int fd() const { return fd_; }

private:
    const std::size_t limit_;
    int fd_ = -1;
    std::mutex mutex_;
    std::deque<KeyBytes> keys_;
};

}  // namespace web
