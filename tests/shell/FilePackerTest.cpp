#include "shell/FilePacker.h"

#include "base/Error.h"

#include <gtest/gtest.h>
#include <string>

using namespace pondus;

namespace {

// A scale file reaches its copy in blocks of 64 KiB.
constexpr size_t Block = 64 * 1024;

// Lines as a scale file has them, enough to fill count bytes or a little more.
std::string scaleLines(size_t count) {
    std::string bytes;
    for (int item = 0; bytes.size() < count; ++item)
        bytes += "1\t" + std::to_string(100000 + item) + "\t1\tItem " + std::to_string(item) +
                 "            \t000250\t0\t7\t0\r\n";
    return bytes;
}

} // namespace

// Files of a run are written line by line, two at a time, each through its own
// copy; every one unpacks to its bytes, the empty one too.
TEST(FilePacker, EachFileUnpacksToTheBytesWritten) {
    const std::string files[] = {"", "one line\r\n", scaleLines(3 * Block + 17)};
    FilePacker packer;
    FileCopy* copies[3];
    for (int i = 0; i < 3; ++i)
        copies[i] = packer.copyOf("file" + std::to_string(i));
    for (size_t at = 0; at < files[2].size(); at += 1000) {
        for (int i = 0; i < 3; ++i) {
            if (at < files[i].size())
                copies[i]->append(std::string_view(files[i]).substr(at, 1000));
        }
    }
    for (int i = 0; i < 3; ++i) {
        std::optional<std::string> packed = packer.packedOf("file" + std::to_string(i));
        ASSERT_TRUE(packed) << i;
        EXPECT_EQ(unpackFile(*packed, files[i].size()), files[i]) << i;
    }
    EXPECT_FALSE(packer.packedOf("never written"));
}

TEST(FilePacker, DamagedOrMismatchedCopiesFail) {
    const std::string bytes = scaleLines(10000);
    FilePacker packer;
    packer.copyOf("scale")->append(bytes);
    std::string packed = *packer.packedOf("scale");
    EXPECT_LT(packed.size(), bytes.size() / 4);
    std::string flipped = packed;
    flipped[flipped.size() / 2] ^= 0x55;
    for (const auto& [copy, size] :
         {std::pair(flipped, bytes.size()),
          std::pair(packed.substr(0, packed.size() / 2), bytes.size()),
          std::pair(packed, bytes.size() + 1), std::pair(packed, bytes.size() - 1),
          std::pair(std::string("not packed"), bytes.size())})
        EXPECT_THROW(unpackFile(copy, size), Error);
}

// A run that writes two files under one name gets the last one packed, and
// the first copy stays valid while it is written.
TEST(FilePacker, TheLastFileOfANameCounts) {
    FilePacker packer;
    FileCopy* first = packer.copyOf("same");
    FileCopy* second = packer.copyOf("same");
    first->append(scaleLines(Block));
    second->append("second\r\n");
    EXPECT_EQ(unpackFile(*packer.packedOf("same"), 8), "second\r\n");
}

// Lines are coded against the line before: lines that grow, shrink, repeat,
// hold any byte, end without a line end, differ where the packer's 8-byte
// steps meet or run over a block come back whole.
TEST(FilePacker, LinesOfEveryShapeComeBackByteForByte) {
    const std::string longLine(Block + 5, 'x');
    const std::string wide(200, 'w');
    std::string acrossWords = wide + "\n";
    for (size_t at : {0, 15, 16, 62, 63, 64, 127, 128, 191, 199}) {
        std::string line = wide;
        line[at] = 'v';
        if (at + 1 < line.size())
            line[at + 1] = 'u';
        acrossWords += line + "\n" + line.substr(0, at + 1) + "\n";
    }
    const std::string cases[] = {
        acrossWords,
        "no line end",
        "\n\n\n",
        "a\r\nab\r\nabc\r\nab\r\n\r\nabc",
        std::string("\0\x80\xff\n\0\x81\xff\n", 8),
        "1001,BEEF ,3290\r\n1002,LAMB ,0000\r\n10034,PORK,12\r\n",
        longLine + "\n" + longLine + "y\n",
    };
    for (const std::string& bytes : cases) {
        FilePacker packer;
        FileCopy* copy = packer.copyOf("file");
        for (size_t at = 0; at < bytes.size(); at += 3)
            copy->append(std::string_view(bytes).substr(at, 3));
        std::optional<std::string> packed = packer.packedOf("file");
        ASSERT_TRUE(packed);
        EXPECT_EQ(unpackFile(*packed, bytes.size()), bytes);
    }
}
