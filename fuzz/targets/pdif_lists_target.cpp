// The number lists of the board file: each line of the input is one list,
// converted into pin_store or wire_store as its first byte says. The target
// keeps its own account of what every call must have left in the stores,
// so that a value written over or lost when a store grows is found.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "board/pdif_lists.h"
#include "fuzz_targets.h"
#include "pc/machine.h"

namespace {

using board::token_value;

// The tokens of a list: every blank ends one, and so does the end.
std::vector<std::string_view> tokens_of(std::string_view text) {
    std::vector<std::string_view> tokens;
    for (std::size_t start = 0;;) {
        const std::size_t blank = text.find(' ', start);
        tokens.push_back(text.substr(start, blank == std::string_view::npos ? blank : blank - start));
        if (blank == std::string_view::npos) return tokens;
        start = blank + 1;
    }
}

// A decimal integer of at most seven digits, with an optional leading '-',
// is exact in single precision and must convert to itself.
bool is_small_integer(std::string_view token, double& value) {
    const bool negative = !token.empty() && token[0] == '-';
    const std::string_view digits = token.substr(negative ? 1 : 0);
    if (digits.empty() || digits.size() > 7) return false;
    value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    return true;
}

// Values equal as stored: bit for bit, so that NaN and -0 compare too.
bool same_value(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<float> values_of(std::string_view text) {
    std::vector<float> values;
    for (std::string_view token : tokens_of(text)) {
        const float v = token_value(token.data(), token.size());
        double exact = 0;
        if (is_small_integer(token, exact))
            fuzz_check(v == static_cast<float>(exact), "an integer converts to itself");
        values.push_back(v);
    }
    return values;
}

// What the stores must hold: the values every call wrote, where it wrote them.
struct Expected {
    std::vector<float> pins;
    std::vector<float> wires;
    std::uint32_t wire_count = 0;
};

void check_stores(const Expected& e) {
    fuzz_check(board::pin_capacity >= e.pins.size() && board::wire_capacity >= e.wires.size(),
               "the stores hold what was written");
    for (std::size_t i = 0; i < e.pins.size(); ++i)
        fuzz_check(same_value(board::pin_store[i], e.pins[i]), "pin_store keeps every value");
    for (std::size_t i = 0; i < e.wires.size(); ++i)
        fuzz_check(same_value(board::wire_store[i], e.wires[i]), "wire_store keeps every value");
    fuzz_check(board::wire_next == e.wires.size() && board::wire_count == e.wire_count, "wire counters");
}

void add_wire(const std::string& text, Expected& e) {
    const std::vector<float> values = values_of(text);
    if (!board::parse_wire(text.c_str())) return;
    const std::size_t at = e.wires.size();
    e.wires.push_back(static_cast<float>(static_cast<double>(values.size()) / 2.0));
    e.wires.insert(e.wires.end(), values.begin(), values.end());
    ++e.wire_count;
    const board::WireRecord record = board::wire_record(at);
    if (values.size() < (1u << 24))
        fuzz_check(board::record_values(record) == values.size(), "a record knows its number of values");
}

// Mode 0 appends; mode 1 writes at pin_next without moving it, so the next
// call writes there again. `count` fixes the number of values taken.
void add_points(const std::string& text, std::int16_t mode, std::size_t count, Expected& e) {
    std::vector<float> values = values_of(text);
    if (count != board::every_value) values.resize(count, 0.0f);
    const std::size_t at = board::pin_next;
    fuzz_check(at == e.pins.size(), "pin_next stands behind the appended values");
    if (!board::parse_point_list(text.c_str(), mode, count)) return;
    for (std::size_t i = 0; i < values.size(); ++i)
        fuzz_check(same_value(board::pin_store[at + i], values[i]), "the values are written at pin_next");
    if (mode == board::write_in_place) {
        fuzz_check(board::pin_next == at, "mode 1 leaves pin_next");
        return;
    }
    e.pins.insert(e.pins.end(), values.begin(), values.end());
    fuzz_check(board::pin_next == e.pins.size(), "mode 0 moves pin_next behind the values");
}

void run_line(const std::string& line, Expected& e) {
    if (line.empty()) return;
    const std::string text = line.substr(1);
    switch (static_cast<unsigned char>(line[0]) % 4) {
        case 0:
            add_wire(text, e);
            break;
        case 1:
            add_points(text, 0, board::every_value, e);
            break;
        case 2:
            add_points(text, board::write_in_place, board::every_value, e);
            break;
        default:
            add_points(text, 0, 2, e);
            break;
    }
    check_stores(e);
}

}  // namespace

int fuzz_pdif_lists(const std::uint8_t* data, std::size_t size) {
    pc::Machine machine;
    pc::MachineScope scope(machine);
    fuzz_check(board::obtain_pin_store() && board::obtain_wire_store(), "the stores are obtained");
    Expected expected;
    // A list is a zero-terminated text: a zero byte ends the line's list.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string line(input.substr(start, end - start));
        run_line(line.substr(0, line.find('\0')), expected);
        start = end + 1;
    }
    board::release_pin_store();
    board::release_wire_store();
    fuzz_check(machine.heap.blocks() == 0, "the stores are given back");
    return 0;
}
