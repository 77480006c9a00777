#include "search/hashtable.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

constexpr int SMALL_BITS = 4;
constexpr uint64_t BUCKET = 5;

// Distinct keys that all fall into the bucket starting at index BUCKET.
uint64_t keyInBucket(int n) {
    return BUCKET | static_cast<uint64_t>(n + 1) << 32;
}

struct SmallTable {
    Hashtable table;
    SmallTable() {
        resetHashtableRecord(table);
        EXPECT_TRUE(setHashtableSize(table, SMALL_BITS));
        resetHashtable(table);
    }
    // Which slot of the bucket holds the key, or -1.
    int slotOf(uint64_t key) const {
        for (int slot = 0; slot < HASH_BUCKET_SIZE; ++slot) {
            if (entryMatches(loadHashEntry(table, BUCKET + slot), key)) return slot;
        }
        return -1;
    }
};

TEST(Hashtable, FreshTableMissesEverything) {
    SmallTable t;
    EXPECT_EQ(t.table.entryCount, (1u << SMALL_BITS) + 3);
    EXPECT_EQ(t.table.usedCount, 0u);
    EXPECT_EQ(t.table.date, 0);
    for (uint64_t key : {uint64_t{0}, keyInBucket(0), ~uint64_t{0}}) {
        EXPECT_FALSE(probeHashtable(t.table, key)) << key;
    }
    // The one key that is the XOR of an empty entry's two words reads that empty entry.
    EXPECT_TRUE(probeHashtable(t.table, EMPTY_HASH_DATA));
}

TEST(Hashtable, StoreThenProbeGivesTheFieldsBack) {
    SmallTable t;
    const uint64_t key = keyInBucket(0);
    storeTranspositionEntry(t.table, key, -123, 9, 0x1234 | 77 << 16, BOUND_LOWER);
    const auto entry = probeHashtable(t.table, key);
    ASSERT_TRUE(entry);
    EXPECT_EQ(getHashValue(entry->dataWord), -123);
    EXPECT_EQ(getHashDepth(entry->dataWord), 9);
    EXPECT_EQ(getHashMoveDepth(entry->dataWord), 9);
    EXPECT_EQ(getHashMove(entry->dataWord), 0x1234);
    EXPECT_EQ(getHashBound(entry->dataWord), BOUND_LOWER);
    EXPECT_EQ(t.table.usedCount, 1u);

    // A store without a move keeps the move that the earlier search found.
    storeTranspositionEntry(t.table, key, 50, 10, NO_MOVE, BOUND_UPPER);
    const auto updated = probeHashtable(t.table, key);
    ASSERT_TRUE(updated);
    EXPECT_EQ(getHashValue(updated->dataWord), 50);
    EXPECT_EQ(getHashDepth(updated->dataWord), 10);
    EXPECT_EQ(getHashMove(updated->dataWord), 0x1234);
    EXPECT_EQ(getHashMoveDepth(updated->dataWord), 9);
    EXPECT_EQ(t.slotOf(key), 0);
    EXPECT_EQ(t.table.usedCount, 1u);
}

// Empty entries carry date 0, so they count as old only once a search has advanced the date; until
// then every store of a fresh table goes to slot 0.
TEST(Hashtable, ReplacementPrefersOldThenShallowEntries) {
    SmallTable t;
    storeTranspositionEntry(t.table, keyInBucket(7), 0, 1, NO_MOVE, BOUND_EXACT);
    storeTranspositionEntry(t.table, keyInBucket(8), 0, 1, NO_MOVE, BOUND_EXACT);
    EXPECT_EQ(t.slotOf(keyInBucket(8)), 0);
    EXPECT_EQ(t.slotOf(keyInBucket(7)), -1);

    resetHashtable(t.table);
    advanceHashtableDate(t.table);
    // Four entries of the current date: the fifth key always takes slot 0, however deep it is.
    const int depths[HASH_BUCKET_SIZE] = {20, 3, 2, 30};
    for (int i = 0; i < HASH_BUCKET_SIZE; ++i) {
        storeTranspositionEntry(t.table, keyInBucket(i), 0, depths[i], NO_MOVE, BOUND_EXACT);
        EXPECT_EQ(t.slotOf(keyInBucket(i)), i);
    }
    storeTranspositionEntry(t.table, keyInBucket(4), 0, 1, NO_MOVE, BOUND_EXACT);
    EXPECT_EQ(t.slotOf(keyInBucket(4)), 0);
    EXPECT_EQ(t.slotOf(keyInBucket(0)), -1);

    // After the search the entries are old; the shallowest of them makes room first.
    advanceHashtableDate(t.table);
    storeTranspositionEntry(t.table, keyInBucket(5), 0, 40, NO_MOVE, BOUND_EXACT);
    EXPECT_EQ(t.slotOf(keyInBucket(5)), 0);  // depth 1 in slot 0 was the shallowest old one
    storeTranspositionEntry(t.table, keyInBucket(6), 0, 40, NO_MOVE, BOUND_EXACT);
    EXPECT_EQ(t.slotOf(keyInBucket(6)), 2);
    EXPECT_EQ(t.slotOf(keyInBucket(1)), 1);
    EXPECT_EQ(t.slotOf(keyInBucket(3)), 3);
}

TEST(Hashtable, ShallowerResultOfAStoredKeyGoesBesideIt) {
    SmallTable t;
    advanceHashtableDate(t.table);
    const uint64_t key = keyInBucket(0);
    storeTranspositionEntry(t.table, key, 10, 12, NO_MOVE, BOUND_EXACT);
    storeTranspositionEntry(t.table, key, 20, 5, NO_MOVE, BOUND_EXACT);
    int copies = 0;
    for (int slot = 0; slot < HASH_BUCKET_SIZE; ++slot) {
        copies += entryMatches(loadHashEntry(t.table, BUCKET + slot), key);
    }
    EXPECT_EQ(copies, 2);
    // The probe finds the first, deeper one.
    EXPECT_EQ(getHashValue(probeHashtable(t.table, key)->dataWord), 10);
}

TEST(Hashtable, TornEntryIsNotUsed) {
    SmallTable t;
    const uint64_t first = keyInBucket(0);
    const uint64_t second = keyInBucket(1) | uint64_t{1} << 62;
    const uint64_t firstData = makeHashData(100, 8, 8, 0x0123, 0, BOUND_EXACT);
    const uint64_t secondData = makeHashData(-100, 4, 4, 0x0456, 0, BOUND_LOWER);
    // One writer's check word beside the other writer's data word, as two threads racing leave it.
    writeHashEntry(t.table, BUCKET, first, firstData);
    HashEntry torn = loadHashEntry(t.table, BUCKET);
    torn.dataWord = secondData;
    t.table.entries[BUCKET] = torn;
    EXPECT_FALSE(probeHashtable(t.table, first));
    EXPECT_FALSE(probeHashtable(t.table, second));
}

TEST(Hashtable, MateScoresCountFromTheStoringNode) {
    struct Case {
        int value;
        int ply;
        int stored;
    };
    for (const Case& c : std::initializer_list<Case>{
             {30000 - 10, 5, 30000 - 5},
             {-30000 + 10, 5, -30000 + 5},
             {29899, 7, 29899},
             {-29899, 7, -29899},
             {29900, 2, 29902},
         }) {
        EXPECT_EQ(mateScoreToHash(c.value, c.ply), c.stored) << c.value;
        EXPECT_EQ(mateScoreFromHash(c.stored, c.ply), c.value) << c.value;
    }
    // Read back nearer the root, the same mate is nearer too.
    EXPECT_EQ(mateScoreFromHash(mateScoreToHash(30000 - 10, 5), 3), 30000 - 8);

    SmallTable t;
    storeTranspositionEntry(t.table, keyInBucket(0), mateScoreToHash(-30000 + 10, 5), 4, NO_MOVE,
                            BOUND_UPPER);
    EXPECT_EQ(mateScoreFromHash(getHashValue(probeHashtable(t.table, keyInBucket(0))->dataWord), 5),
              -30000 + 10);
}

TEST(Hashtable, ProbeMovesFoundEntriesToTheCurrentDate) {
    SmallTable t;
    storeTranspositionEntry(t.table, keyInBucket(0), 0, 4, NO_MOVE, BOUND_EXACT);
    advanceHashtableDate(t.table);
    advanceHashtableDate(t.table);
    ASSERT_TRUE(probeHashtable(t.table, keyInBucket(0)));
    EXPECT_EQ(getHashDate(loadHashEntry(t.table, BUCKET).dataWord), 2);
    EXPECT_TRUE(entryMatches(loadHashEntry(t.table, BUCKET), keyInBucket(0)));
    // The date wraps after sixteen searches.
    for (int i = 0; i < 14; ++i)
        advanceHashtableDate(t.table);
    EXPECT_EQ(t.table.date, 0);
}

TEST(Hashtable, ResetEmptiesEveryEntry) {
    SmallTable t;
    for (int i = 0; i < 6; ++i)
        storeTranspositionEntry(t.table, keyInBucket(i), i, i, NO_MOVE, BOUND_EXACT);
    advanceHashtableDate(t.table);
    resetHashtable(t.table);
    EXPECT_EQ(t.table.usedCount, 0u);
    EXPECT_EQ(t.table.date, 0);
    for (uint64_t i = 0; i < t.table.entryCount; ++i) {
        const HashEntry entry = loadHashEntry(t.table, i);
        EXPECT_EQ(entry.checkWord, 0u);
        EXPECT_EQ(entry.dataWord, EMPTY_HASH_DATA);
    }
}

TEST(Hashtable, SizeThatCannotBeHadKeepsTheOldTable) {
    EXPECT_EQ(getHashtableBits(60), MAXIMUM_HASHTABLE_BITS);
    EXPECT_EQ(getHashtableEntryCount(28), (uint64_t{1} << 28) + 3);
    SmallTable t;
    storeTranspositionEntry(t.table, keyInBucket(0), 77, 4, NO_MOVE, BOUND_EXACT);
    const HashEntry* before = t.table.entries.get();
    // 2^56 entries of 16 bytes lie beyond any address space, 64-bit or 32-bit.
    EXPECT_FALSE(setHashtableSize(t.table, 60));
    EXPECT_EQ(t.table.entries.get(), before);
    EXPECT_EQ(t.table.bits, SMALL_BITS);
    EXPECT_EQ(t.table.entryCount, (1u << SMALL_BITS) + 3);
    EXPECT_EQ(getHashValue(probeHashtable(t.table, keyInBucket(0))->dataWord), 77);
    if constexpr (sizeof(void*) == 4) {
        // "Hash 4096" on the 32-bit build: 2^28 entries are 4 GB, more than it can address.
        EXPECT_FALSE(setHashtableSize(t.table, 28));
        EXPECT_EQ(t.table.bits, SMALL_BITS);
    }
}

TEST(Hashtable, StartUpGivesTheSharedAndDefaultSizes) {
    EXPECT_EQ(sharedHashtable.bits, SHARED_HASHTABLE_BITS);
    EXPECT_EQ(sharedHashtable.entryCount, (uint64_t{1} << SHARED_HASHTABLE_BITS) + 3);
    EXPECT_EQ(defaultHashtable.bits, DEFAULT_HASHTABLE_BITS);
    EXPECT_EQ(defaultHashtable.entryCount, (uint64_t{1} << DEFAULT_HASHTABLE_BITS) + 3);
}

}  // namespace
}  // namespace velmorant
