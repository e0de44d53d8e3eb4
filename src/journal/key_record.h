// The keys the program reads, kept in order: the program's state when a job
// starts follows from them (the menu it stands at, the jogs and the origin
// that gave the pen its position), so the journal's head takes them, and a
// resume hands them to the program again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/keyboard.h"

namespace host {

// Reads from its source and keeps every byte read.
class KeyRecorder : public pc::Keyboard {
public:
    explicit KeyRecorder(pc::Keyboard* source = nullptr) : source_(source) {}

    std::uint8_t read() override;
    void set_source(pc::Keyboard* source) { source_ = source; }
    const std::vector<std::uint8_t>& keys() const { return keys_; }

private:
    pc::Keyboard* source_;
    std::vector<std::uint8_t> keys_;
};

// Gives out the keys of a journal, one a read. Once they are all read,
// `ran_out` gives the next key: from the keyboard that takes over, or it
// throws, since the program asked for more keys than it read before.
class ReplayKeys : public pc::Keyboard {
public:
    ReplayKeys(std::vector<std::uint8_t> keys, std::function<std::uint8_t()> ran_out)
        : keys_(std::move(keys)), ran_out_(std::move(ran_out)) {}

    std::uint8_t read() override;
    bool all_read() const { return next_ == keys_.size(); }

private:
    std::vector<std::uint8_t> keys_;
    std::size_t next_ = 0;
    std::function<std::uint8_t()> ran_out_;
};

}  // namespace host
