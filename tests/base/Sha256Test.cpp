#include "base/Sha256.h"

#include <gtest/gtest.h>
#include <string>

using namespace pondus;

namespace {

TEST(Sha256, KnownDigests) {
    struct Case {
        std::string bytes;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block's padding.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sha256Hex(c.bytes), c.digest) << c.bytes.size();
        // Fed in uneven pieces, as a file is read in chunks.
        Sha256 pieces;
        for (size_t at = 0; at < c.bytes.size(); at += 37)
            pieces.update(std::string_view(c.bytes).substr(at, 37));
        EXPECT_EQ(pieces.hexDigest(), c.digest) << c.bytes.size();
    }
}

} // namespace
