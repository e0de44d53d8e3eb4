// The keys the program reads are kept in order, and given back the same;
// asking for one more than were read means the program came out otherwise.
#include "journal/key_record.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Script : pc::Keyboard {
    std::vector<std::uint8_t> keys{0, 80, 13, '5'};
    std::size_t next = 0;
    std::uint8_t read() override { return keys.at(next++); }
};

TEST(KeyRecord, KeepsWhatIsReadAndReplaysItThenRunsOut) {
    Script script;
    host::KeyRecorder recorder(&script);
    for (int i = 0; i < 3; ++i) recorder.read();
    EXPECT_EQ(recorder.keys(), (std::vector<std::uint8_t>{0, 80, 13}));

    bool over = false;
    host::ReplayKeys replay(recorder.keys(), [&]() -> std::uint8_t {
        if (over) return '9';
        throw std::runtime_error("ran out");
    });
    host::KeyRecorder again(&replay);
    EXPECT_EQ(again.read(), 0);
    EXPECT_EQ(again.read(), 80);
    EXPECT_FALSE(replay.all_read());
    EXPECT_EQ(again.read(), 13);
    EXPECT_TRUE(replay.all_read());
    EXPECT_THROW(again.read(), std::runtime_error);
    over = true;
    EXPECT_EQ(again.read(), '9');
    // From the replay on to the keyboard: the record goes on.
    again.set_source(&script);
    EXPECT_EQ(again.read(), '5');
    EXPECT_EQ(again.keys(), (std::vector<std::uint8_t>{0, 80, 13, '9', '5'}));
}

}  // namespace
