// The number lists and the two stores: token conversion, list splitting,
// pin_store modes, wire records, and growth past the first blocks.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "board/pdif_lists.h"
#include "board_fixture.h"

namespace board_test {
namespace {

using namespace board;

// Copies the first count floats from the front of the store. It doesn't look at pin_next, so a
// test can also read values that were written past it, but count must stay within what has been
// allocated.
std::vector<float> pins(std::size_t count) { return {pin_store, pin_store + count}; }
std::vector<float> wires(std::size_t count) { return {wire_store, wire_store + count}; }

struct TokenCase {
    const char* token;
    float value;
};

// GoogleTest finds this overload by argument lookup and shows the token in a failure message
// instead of the raw bytes of the struct.
void PrintTo(const TokenCase& c, std::ostream* out) { *out << '"' << c.token << '"'; }

class TokenValue : public ::testing::TestWithParam<TokenCase> {};

// Every character takes up a decimal place and counts as its code minus '0', except '-', which
// negates the sum so far. "1-5" runs 5, -5, then 100 - 5 = 95. In "1.5" the '.' is 46 - 48 = -2
// tens, so 5 - 20 + 100 = 85.
TEST_P(TokenValue, ConvertsFromTheLastCharacterBack) {
    const std::string token = GetParam().token;
    const float value = token_value(token.data(), token.size());
    // Exact equality is intended, because the table pins the rounding of each step and a tolerance
    // would hide a changed order of operations.
    EXPECT_EQ(value, GetParam().value);
    // 0 and -0 compare equal but print apart ("%.f" gives "-0").
    EXPECT_EQ(std::signbit(value), std::signbit(GetParam().value));
}

// Trace of "116777221": the last eight digits reach 16777221, a tie that rounds to the even single
// 16777220. Adding 100000000 gives 116777220, again a tie, now between multiples of 8, and it
// rounds to 116777216. Rounding once at the end would give 116777224.
INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenValue,
    ::testing::Values(TokenCase{"100", 100.0f}, TokenCase{"-50", -50.0f}, TokenCase{"0", 0.0f},
                      TokenCase{"", 0.0f}, TokenCase{"1-5", 95.0f}, TokenCase{"1.5", 85.0f},
                      TokenCase{"--5", 5.0f}, TokenCase{"-1200", -1200.0f},
                      // Rounded to single after every step, not once at the end
                      // (116777224, 123456792), and the term added in double
                      // (9999998976 when the term is rounded first).
                      TokenCase{"116777221", 116777216.0f}, TokenCase{"-116777221", -116777216.0f},
                      TokenCase{"123456789", 123456784.0f}, TokenCase{"9999999999", 1e10f},
                      // A '-' makes -0, which the next zero digit's term turns into +0;
                      // a '-' in front of everything is left standing.
                      TokenCase{"0-", 0.0f}, TokenCase{"00-", 0.0f}, TokenCase{"-0", -0.0f},
                      TokenCase{"-00", -0.0f},
                      // Longer than the DOS token buffer of 11 characters: converted whole.
                      TokenCase{"000000000000000000000000001000", 1000.0f},
                      TokenCase{"-00000000000000000000000000025", -25.0f}));

TEST(TokenValueLong, ThirtyDigitsGiveTheNearestSingle) {
    const std::string token = "100000000000000000000000000000";
    // A tolerance of a few units in the last place is enough here, unlike the exact comparison in
    // the table.
    EXPECT_FLOAT_EQ(token_value(token.data(), token.size()), 1e29f);
}

TEST(TokenValueLong, HundredsOfDigitsStayDefined) {
    // A place value that grows tenfold per character leaves even the range of double after about
    // 308 places, and zero times infinity is NaN. The result must still be 0.
    const std::string zeros(2000, '0');
    EXPECT_EQ(token_value(zeros.data(), zeros.size()), 0.0f);
    // 400 nines lie far beyond the largest single, about 3.4e38, so the sum has to end as infinity
    // and not as NaN.
    const std::string nines(400, '9');
    EXPECT_TRUE(std::isinf(token_value(nines.data(), nines.size())));
}

class Lists : public BoardTest {
protected:
    // Both first blocks are obtained before the test body runs, so a heap failure set up there
    // hits only later growth. The checks are EXPECT because ASSERT can't be used in a constructor.
    Lists() {
        EXPECT_TRUE(obtain_pin_store());
        EXPECT_TRUE(obtain_wire_store());
    }
};

struct SplitCase {
    const char* text;
    std::vector<float> values;
};

// Each single space separates two tokens, so n spaces give n + 1 values. An empty token converts
// to 0, which is why a double, leading or trailing space adds a zero.
TEST_F(Lists, EveryTokenEmptyOnesIncludedYieldsOneValue) {
    const SplitCase cases[] = {
        {"100 200", {100, 200}},     {"-50 0", {-50, 0}}, {"100  200", {100, 0, 200}},
        {"100 200 ", {100, 200, 0}}, {"", {0}},           {" 7", {0, 7}},
    };
    for (const SplitCase& c : cases) {
        // Rewinding makes each case write from index 0, where pins() reads.
        pin_next = 0;
        ASSERT_TRUE(parse_point_list(c.text, 0));
        EXPECT_EQ(pins(c.values.size()), c.values) << '"' << c.text << '"';
        EXPECT_EQ(pin_next, c.values.size()) << '"' << c.text << '"';
    }
}

// Mode 0 stores at pin_next and advances it. Mode 1 stores at the same place but leaves pin_next
// alone, so "9 10" overwrites "7 8" at indexes 4 and 5.
TEST_F(Lists, AppendModeMovesOnAndModeOneWritesInPlace) {
    ASSERT_TRUE(parse_point_list("100 200", 0));
    ASSERT_TRUE(parse_point_list("100 200", 0));
    EXPECT_EQ(pins(4), (std::vector<float>{100, 200, 100, 200}));
    EXPECT_EQ(pin_next, 4u);
    ASSERT_TRUE(parse_point_list("7 8", 1));
    EXPECT_EQ(pins(6), (std::vector<float>{100, 200, 100, 200, 7, 8}));
    EXPECT_EQ(pin_next, 4u);
    ASSERT_TRUE(parse_point_list("9 10", 1));
    EXPECT_EQ(pins(6), (std::vector<float>{100, 200, 100, 200, 9, 10}));
    EXPECT_EQ(pin_next, 4u);
}

// With a count of 2 the cursor moves by two whatever the text holds: "5" is padded to 5 0, "1 2 3"
// loses its 3, and the empty list gives 0 0.
TEST_F(Lists, AGivenValueCountTakesTheFirstTokensAndFillsWithZero) {
    ASSERT_TRUE(parse_point_list("5", 0, 2));
    ASSERT_TRUE(parse_point_list("1 2 3", 0, 2));
    ASSERT_TRUE(parse_point_list("", 0, 2));
    EXPECT_EQ(pins(6), (std::vector<float>{5, 0, 1, 2, 0, 0}));
    EXPECT_EQ(pin_next, 6u);
}

// The leading number is tokens divided by two, that is, the count of x y points. Three tokens give
// 1.5, and an empty text is one empty token, giving 0.5 and a 0. wire_next counts floats (5 + 4 +
// 2 = 11) while wire_count counts records.
TEST_F(Lists, WireRecordsHoldHalfTheTokenCountThenTheValues) {
    ASSERT_TRUE(parse_wire("0 0 100 0"));
    EXPECT_EQ(wires(5), (std::vector<float>{2, 0, 0, 100, 0}));
    EXPECT_EQ(wire_next, 5u);
    EXPECT_EQ(wire_count, 1u);
    ASSERT_TRUE(parse_wire("5 5 10"));
    ASSERT_TRUE(parse_wire(""));
    EXPECT_EQ(wires(11), (std::vector<float>{2, 0, 0, 100, 0, 1.5, 5, 5, 10, 0.5, 0}));
    EXPECT_EQ(wire_next, 11u);
    EXPECT_EQ(wire_count, 3u);
}

// The DOS blocks hold 1000 and 1696 floats; a board may need more.
TEST_F(Lists, StoresGrowPastTheirFirstBlocks) {
    for (int i = 0; i < 1500; ++i) ASSERT_TRUE(parse_point_list(std::to_string(i).c_str(), 0));
    // Each record takes three floats, 1 for the point count and then i and 1, so 3000 records end
    // at 9000 and the last one starts at 8997.
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(parse_wire((std::to_string(i) + " 1").c_str()));
    EXPECT_EQ(pin_next, 1500u);
    EXPECT_EQ(pin_store[1499], 1499.0f);
    EXPECT_EQ(wire_count, 3000u);
    EXPECT_EQ(wire_next, 9000u);
    // The first record is read again to show that growth kept the old contents.
    EXPECT_EQ(wires(3), (std::vector<float>{1, 0, 1}));
    EXPECT_EQ(std::vector<float>(wire_store + 8997, wire_store + 9000), (std::vector<float>{1, 2999, 1}));
}

TEST_F(Lists, AStoreThatCannotGrowTakesNothingOfTheList) {
    tm.machine.heap.fail_after(0);
    // Three values from 998 need 1001 floats, one more than the first block holds, so the list
    // must be refused whole and the cursor left alone.
    pin_next = 998;
    EXPECT_FALSE(parse_point_list("1 2 3", 0));
    EXPECT_EQ(pin_next, 998u);
    // Eight values and their leading count need nine floats, which would end at 1699, past the
    // block of 1696.
    wire_next = 1690;
    EXPECT_FALSE(parse_wire("1 2 3 4 5 6 7 8"));
    EXPECT_EQ(wire_next, 1690u);
    EXPECT_EQ(wire_count, 0u);
}

}  // namespace
}  // namespace board_test
