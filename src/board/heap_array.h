// An array of plain values on the program's heap, released with its owner,
// so that however the job ends (the operator may end it at any frame) the
// memory goes back to the heap.
#pragma once

#include <cstddef>
#include <limits>
#include <type_traits>

#include "pc/heap.h"

namespace board {

template <class T>
class HeapArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    HeapArray() = default;
    HeapArray(const HeapArray&) = delete;
    HeapArray& operator=(const HeapArray&) = delete;
    ~HeapArray() { release(); }

    // Room for n values, their contents undefined; false, with nothing
    // held, when the heap refuses.
    [[nodiscard]] bool obtain(std::size_t n) {
        release();
        if (n == 0) return true;
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) return false;
        data_ = static_cast<T*>(pc::malloc(n * sizeof(T)));
        size_ = data_ ? n : 0;
        return data_ != nullptr;
    }
    // Room for n values, each `value`.
    [[nodiscard]] bool obtain(std::size_t n, T value) {
        if (!obtain(n)) return false;
        for (std::size_t i = 0; i < n; ++i) data_[i] = value;
        return true;
    }
    void release() {
        pc::free(data_);
        data_ = nullptr;
        size_ = 0;
    }

    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace board
