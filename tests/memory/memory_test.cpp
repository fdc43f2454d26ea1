// Work memory: zero-filled blocks that stay apart, whether they come from
// the shared region or, once it is full, from the C library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/memory.h"

namespace {

struct Block {
    unsigned char* p;
    std::size_t size;
};

bool AllZero(const Block& b)
{
    return std::all_of(b.p, b.p + b.size, [](unsigned char c) { return c == 0; });
}

// Sizes that fill the region several times over, the last ones far
// larger than it, so that every way a block is made is met.
TEST(WorkMemory, BlocksAreZeroFilledAndApartUntilGivenBack)
{
    const std::size_t sizes[] = {0,      1,      63,     64,     65,         4096,       100000,
                                 300000, 700000, 900000, 1 << 20, 3 << 20, 5 << 20, 24};
    std::vector<Block> blocks;
    for (int round = 0; round < 3; round++) {
        for (std::size_t size : sizes) {
            Block b{static_cast<unsigned char*>(AllocateWorkMemory(size)), size};
            ASSERT_NE(b.p, nullptr) << size;
            EXPECT_TRUE(AllZero(b)) << size;
            // Each block holds its own byte; a block that overlaps another
            // shows it below.
            std::fill(b.p, b.p + size, static_cast<unsigned char>(blocks.size() + 1));
            blocks.push_back(b);
        }
    }
    for (std::size_t i = 0; i < blocks.size(); i++) {
        const unsigned char mark = static_cast<unsigned char>(i + 1);
        const Block& b = blocks[i];
        EXPECT_TRUE(std::all_of(b.p, b.p + b.size, [mark](unsigned char c) { return c == mark; }))
            << "block " << i << " of " << b.size << " bytes was overwritten";
    }
    for (const Block& b : blocks)
        FreeWorkMemory(b.p);
    FreeWorkMemory(nullptr);
    // What comes after the frees is fresh, zero-filled memory too.
    Block again{static_cast<unsigned char*>(AllocateWorkMemory(1 << 16)), 1 << 16};
    ASSERT_NE(again.p, nullptr);
    EXPECT_TRUE(AllZero(again));
    FreeWorkMemory(again.p);
}

}  // namespace
