// "Hash": the shared table takes the largest power of two of entries that fits the megabytes, is
// cleared, and a size that cannot be had leaves the old table in use.
#include <gtest/gtest.h>

#include <initializer_list>

#include "common/commandline.h"
#include "frontend/uci/optioncommands.h"
#include "frontend/uci/uciloop.h"
#include "search/hashtable.h"
#include "setoption.h"

namespace velmorant {
namespace {

using testing::setOption;

constexpr int SHARED_TABLE_BITS_AT_START_UP = 18;

TEST(HashOption, LargestPowerOfTwoOfEntriesWithinTheMegabytes) {
    struct Case {
        uint64_t megabytes;
        int bits;
    };
    for (const Case& c : std::initializer_list<Case>{
             {8, 19},
             {16, 20},
             {24, 20},
             {100, 22},
             {4096, 28},
             {uint64_t{1} << 36, 52},
             {uint64_t{1} << 40, 56},
             {UINT64_MAX, 56},
         }) {
        EXPECT_EQ(getHashBitsForMegabytes(c.megabytes), c.bits) << c.megabytes;
    }
}

TEST(HashOption, ResizesAndClearsTheSharedTable) {
    constexpr uint64_t KEY = 0x123456789abcdef0;
    storeTranspositionEntry(sharedHashtable, KEY, 50, 10, NO_MOVE, BOUND_EXACT);
    ASSERT_TRUE(probeHashtable(sharedHashtable, KEY));
    setOption("setoption name Hash value 4");
    EXPECT_EQ(sharedHashtable.bits, 19);
    EXPECT_EQ(sharedHashtable.entryCount, (uint64_t{1} << 19) + 3);
    EXPECT_FALSE(probeHashtable(sharedHashtable, KEY));
    setOption("setoption name Hash value 16");
    EXPECT_EQ(sharedHashtable.bits, 20);
    ASSERT_TRUE(setHashtableSize(sharedHashtable, SHARED_TABLE_BITS_AT_START_UP));
    resetHashtable(sharedHashtable);
}

// A table beyond the address space (and on the 32-bit build, 4096 MB already) is refused with a
// message; the search keeps the table it had, entries included.
TEST(HashOption, TableThatCannotBeHadKeepsTheOldOne) {
    constexpr uint64_t KEY = 0x0fedcba987654321;
    storeTranspositionEntry(sharedHashtable, KEY, 50, 10, NO_MOVE, BOUND_EXACT);
    const int bitsBefore = sharedHashtable.bits;
    commandLine.uciMode = false;
    ::testing::internal::CaptureStdout();
    lockIoMutex();
    setHashSize(uint64_t{INT64_MAX});
    unlockIoMutex();
    const std::string message = ::testing::internal::GetCapturedStdout();
    commandLine.uciMode = true;
    EXPECT_EQ(message,
              "### Hash table of 9223372036854775807 MB could not be allocated; the previous table is kept. "
              "###\n");
    EXPECT_EQ(sharedHashtable.bits, bitsBefore);
    EXPECT_TRUE(probeHashtable(sharedHashtable, KEY));
    resetHashtable(sharedHashtable);
}

}  // namespace
}  // namespace velmorant
