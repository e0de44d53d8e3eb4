// The heap. A limit on what it hands out lets a test run the program short
// of memory, as a DOS machine with its 640 KB would be.
#pragma once

#include <cstddef>
#include <limits>

namespace pc {

class Heap {
public:
    Heap() = default;
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;
    // Whatever the program still holds goes away with the machine, as a
    // program's memory does when it ends (a run ended by Halt, say).
    ~Heap();

    void* allocate(std::size_t bytes);  // nullptr when the limit is reached
    void* reallocate(void* block, std::size_t bytes);
    void release(void* block);

    void set_limit(std::size_t bytes) { limit_ = bytes; }
    // The next `count` allocations succeed, the ones after them fail.
    void fail_after(std::size_t count) { fail_after_ = count; }
    std::size_t in_use() const { return in_use_; }
    std::size_t peak() const { return peak_; }
    std::size_t blocks() const { return blocks_; }

private:
    struct Header;
    bool may_grant(std::size_t extra);
    void link(Header* h);
    void unlink(Header* h);

    Header* first_ = nullptr;

    std::size_t limit_ = std::numeric_limits<std::size_t>::max();
    std::size_t fail_after_ = std::numeric_limits<std::size_t>::max();
    std::size_t in_use_ = 0, peak_ = 0, blocks_ = 0;
};

void* malloc(std::size_t bytes);
void* realloc(void* block, std::size_t bytes);
void free(void* block);

}  // namespace pc
