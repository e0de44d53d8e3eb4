/*
 * Turns blank-separated number lists into floats kept in two heap blocks, one for pins and one for
 * wires. Both parsers split the text with the same tokenizer and make room before they write, so a
 * refused growth leaves the store and its index as they were. Stores and indexes are globals, and
 * plotting reuses wire_next as its read position. Obtaining a store resets its index; releasing it
 * does not.
 */
#include "board/pdif_lists.h"

#include "pc/heap.h"

namespace board {

float* pin_store = nullptr;
std::size_t pin_capacity = 0;
std::size_t pin_next = 0;
std::int32_t pin_count = 0;
std::uint8_t rotation = 0;

float* wire_store = nullptr;
std::size_t wire_capacity = 0;
std::size_t wire_next = 0;
std::uint32_t wire_count = 0;

namespace {

// Calls visit(start, length) for every token of the text, empty ones too.
template <class Visit>
void for_each_token(const char* text, Visit visit) {
    const char* start = text;
    for (const char* p = text;; ++p) {
        // Two blanks in a row enclose an empty token, so 10, two blanks and 20 make three tokens,
        // valued 10, 0 and 20.
        if (*p != ' ' && *p != '\0') continue;
        visit(start, static_cast<std::size_t>(p - start));
        if (*p == '\0') return;
        start = p + 1;
    }
}

// Makes the store hold at least `floats` floats, doubling its block; the
// old block stays valid when the heap refuses.
bool make_room(float*& store, std::size_t& capacity, std::size_t floats) {
    if (floats <= capacity) return true;
    // Doubling has to start above 0 or the loop would not end; from 1000 floats, a need of 1001
    // gives 2000.
    std::size_t bigger = capacity > 0 ? capacity : 1;
    while (bigger < floats) bigger *= 2;
    void* block = pc::realloc(store, bigger * sizeof(float));
    if (!block) return false;
    store = static_cast<float*>(block);
    capacity = bigger;
    return true;
}

bool obtain(float*& store, std::size_t& capacity, std::size_t bytes) {
    store = static_cast<float*>(pc::malloc(bytes));
    capacity = store ? bytes / sizeof(float) : 0;
    return store != nullptr;
}

// Clearing both fields makes a second release pass nullptr instead of the old block.
void release(float*& store, std::size_t& capacity) {
    pc::free(store);
    store = nullptr;
    capacity = 0;
}

}  // namespace

bool obtain_pin_store() {
    pin_next = 0;
    return obtain(pin_store, pin_capacity, pin_store_bytes);
}

void release_pin_store() { release(pin_store, pin_capacity); }

bool obtain_wire_store() {
    wire_next = 0;
    wire_count = 0;
    return obtain(wire_store, wire_capacity, wire_store_bytes);
}

void release_wire_store() { release(wire_store, wire_capacity); }

// The values point into the store, so the record holds only until the store grows or is released.
WireRecord wire_record(std::size_t at) { return {wire_store[at], wire_store + at + 1}; }

std::size_t record_values(const WireRecord& record) {
    // Undoes the halving in parse_wire: 5 values are stored as 2.5 points, and 2.5 * 2.0 gives 5
    // again.
    return static_cast<std::size_t>(static_cast<double>(record.point_count) * 2.0);
}

float token_value(const char* token, std::size_t length) {
    float value = 0.0f;
    double power = 1.0;  // 10^k for the character k places from the end
    for (std::size_t k = 0; k < length; ++k, power *= 10.0) {
        const auto ch = static_cast<signed char>(token[length - 1 - k]);
        // The sign takes up a place like a digit: "-12" runs 2, 12, -12, while "1-2" runs 2, -2
        // and then adds 100, giving 98.
        if (ch == '-') {
            value = -value;
            continue;
        }
        // Every character adds its term, a zero digit too: -0 + 0 is +0, so
        // "0-" is 0. A zero's term is 0 even where 10^k has left the range
        // of double (0 * inf would be NaN).
        const int digit = ch - '0';
        const double term = digit == 0 ? 0.0 : digit * power;
        value = static_cast<float>(static_cast<double>(value) + term);
    }
    return value;
}

std::size_t count_tokens(const char* text) {
    std::size_t tokens = 0;
    for_each_token(text, [&](const char*, std::size_t) { ++tokens; });
    return tokens;
}

bool parse_point_list(const char* text, std::int16_t mode, std::size_t values) {
    const std::size_t n = values == every_value ? count_tokens(text) : values;
    if (!make_room(pin_store, pin_capacity, pin_next + n)) return false;
    float* out = pin_store + pin_next;
    std::size_t written = 0;
    for_each_token(text, [&](const char* token, std::size_t length) {
        if (written < n) out[written++] = token_value(token, length);
    });
    while (written < n) out[written++] = 0.0f;
    // In mode 1 the next call overwrites these same floats.
    if (mode != write_in_place) pin_next += n;
    return true;
}

bool parse_wire(const char* text) {
    const std::size_t tokens = count_tokens(text);
    if (!make_room(wire_store, wire_capacity, wire_next + 1 + tokens)) return false;
    float* record = wire_store + wire_next;
    std::size_t written = 0;
    for_each_token(text, [&](const char* token, std::size_t length) {
        record[1 + written++] = token_value(token, length);
    });
    // Five tokens store 2.5 here and move wire_next by 6, the count's own float included.
    record[0] = static_cast<float>(static_cast<double>(tokens) / 2.0);
    wire_next += 1 + tokens;
    ++wire_count;
    return true;
}

}  // namespace board
