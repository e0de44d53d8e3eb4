// The formatting behind cprintf, printf and fprintf: the whole text, however
// long, and nothing for an empty one.
#include "base/format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Format, GivesTheWholeTextAtAnyLength) {
    for (std::size_t length : {0u, 1u, 255u, 256u, 257u, 5000u}) {
        const std::string text(length, 'x');
        EXPECT_EQ(base::format("%s", text.c_str()), text) << length;
        EXPECT_EQ(base::format("[%s]%d", text.c_str(), 42), "[" + text + "]42") << length;
    }
}

}  // namespace
