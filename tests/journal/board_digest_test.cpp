// A board is known by the SHA-256 of its bytes: the digest of a file read
// in pieces is that of its whole contents.
#include "journal/board_digest.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

TEST(BoardDigest, IsTheSha256OfTheContents) {
    test::TempDir dir;
    dir.write("abc.pdf", "abc");
    host::BoardDigest digest{};
    std::string error;
    ASSERT_TRUE(host::digest_file(dir.file("abc.pdf"), digest, error)) << error;
    EXPECT_EQ(host::digest_text(digest, 64),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(host::digest_text(digest), "ba7816bf8f01");
    // More than one piece of reading: the same as the digest of the bytes.
    const std::string large(300'000, 'x');
    dir.write("large.pdf", large);
    ASSERT_TRUE(host::digest_file(dir.file("large.pdf"), digest, error));
    EXPECT_EQ(digest, host::digest_bytes(large.data(), large.size()));
    EXPECT_FALSE(host::digest_file(dir.file("missing.pdf"), digest, error));
    EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
