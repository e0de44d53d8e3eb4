/*
 * Hands out C library blocks with a Header in front of each, and accounts for them. Callers hold
 * the address just past the header; reallocate and release step back one Header from it, so they
 * take only pointers from this same heap. The free functions use the current machine's heap.
 */
#include "pc/heap.h"

#include <cstdlib>
#include <cstring>

#include "pc/machine.h"

namespace pc {

// Each block carries its size in front, so that release and reallocate can
// keep the account of what is in use, and links to the other blocks, so
// that the heap can release them all at the end.
struct alignas(std::max_align_t) Heap::Header {
    // The bytes asked for, without the header.
    std::size_t size;
    Header* prev;
    Header* next;
};

Heap::~Heap() {
    while (first_) {
        Header* h = first_;
        unlink(h);
        std::free(h);
    }
}

void Heap::link(Header* h) {
    h->prev = nullptr;
    h->next = first_;
    if (first_) first_->prev = h;
    first_ = h;
}

void Heap::unlink(Header* h) {
    if (h->prev)
        h->prev->next = h->next;
    else
        first_ = h->next;
    if (h->next) h->next->prev = h->prev;
}

bool Heap::may_grant(std::size_t extra) {
    if (fail_after_ == 0) return false;
    // Subtracting avoids an overflowing sum: with a limit of 100 and 60 in use, 40 more is granted
    // and 41 refused.
    if (extra > limit_ || in_use_ > limit_ - extra) return false;
    // The maximum value means no countdown.
    if (fail_after_ != std::numeric_limits<std::size_t>::max()) --fail_after_;
    return true;
}

void* Heap::allocate(std::size_t bytes) {
    if (bytes > std::numeric_limits<std::size_t>::max() - sizeof(Header)) return nullptr;
    if (!may_grant(bytes)) return nullptr;
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + bytes));
    if (!h) return nullptr;
    h->size = bytes;
    link(h);
    in_use_ += bytes;
    ++blocks_;
    if (in_use_ > peak_) peak_ = in_use_;
    return h + 1;
}

void* Heap::reallocate(void* block, std::size_t bytes) {
    if (!block) return allocate(bytes);
    if (bytes > std::numeric_limits<std::size_t>::max() - sizeof(Header)) return nullptr;
    Header* old = static_cast<Header*>(block) - 1;
    const std::size_t old_size = old->size;
    // Only growth needs a grant, so shrinking works even when the countdown has reached 0.
    if (bytes > old_size && !may_grant(bytes - old_size)) return nullptr;
    // The block may move, which would leave its neighbours pointing at the old address. If realloc
    // fails, the old block is still valid and is linked again.
    unlink(old);
    auto* h = static_cast<Header*>(std::realloc(old, sizeof(Header) + bytes));
    if (!h) {
        link(old);
        return nullptr;
    }
    link(h);
    h->size = bytes;
    in_use_ = in_use_ - old_size + bytes;
    if (in_use_ > peak_) peak_ = in_use_;
    return h + 1;
}

void Heap::release(void* block) {
    if (!block) return;
    Header* h = static_cast<Header*>(block) - 1;
    unlink(h);
    in_use_ -= h->size;
    --blocks_;
    std::free(h);
}

void* malloc(std::size_t bytes) { return machine().heap.allocate(bytes); }
void* realloc(void* block, std::size_t bytes) { return machine().heap.reallocate(block, bytes); }
void free(void* block) { machine().heap.release(block); }

}  // namespace pc
