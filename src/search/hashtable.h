// The transposition table: per position key, what an earlier search learnt about the position (a
// value with its bound, the depth it was searched to and the best move found).
//
// All search threads share one table and read and write it without a lock. Every entry carries its
// own integrity check instead: its first word is the key XOR-ed with its data word, so an entry that
// two threads wrote half each fails the test and is treated as absent, never misread. Entries are
// found in buckets of four consecutive slots; replacement prefers entries of older searches and,
// among equally old ones, shallower ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "board/types.h"
#include "common/relaxed.h"

namespace velmorant {

// Bounds of a stored value.
constexpr uint8_t BOUND_UPPER = 0;  // value >= true score
constexpr uint8_t BOUND_EXACT = 1;
constexpr uint8_t BOUND_LOWER = 2;  // value <= true score

// The bound of a fail-soft value searched in the window (alpha, beta).
constexpr uint8_t getValueBound(int value, int alpha, int beta) {
    return value >= beta ? BOUND_LOWER : value > alpha ? BOUND_EXACT : BOUND_UPPER;
}

// Depth byte of an entry that holds no move.
constexpr int NO_MOVE_DEPTH = 128;
constexpr int HASH_BUCKET_SIZE = 4;
constexpr int MAXIMUM_HASHTABLE_BITS = 56;
constexpr int SHARED_HASHTABLE_BITS = 18;
constexpr int DEFAULT_HASHTABLE_BITS = 14;

// Two 64-bit words; an entry matches key k when checkWord ^ dataWord == k. Aligned so that a bucket
// touches at most two cache lines and each word can be read and written whole on every build.
struct alignas(16) HashEntry {
    uint64_t checkWord;
    uint64_t dataWord;
};

struct Hashtable {
    std::unique_ptr<HashEntry[]> entries;
    uint64_t entryCount = 0;  // 2^bits + 3: the bucket of the highest index runs three past it
    uint64_t indexMask = 0;
    int32_t bits = 0;
    Relaxed<uint8_t> date = 0;  // generation of the searches, 0..15
    // Nothing has written an entry since the last clear, so a clear would change none: a new game
    // that finds the table so pays nothing for it. A table of a new size holds whatever its memory
    // held until it is cleared.
    Relaxed<bool> clean = false;
    // Entries written in the current date, for the "hashfull" report. Every thread counts here
    // while the table fills; on a line of its own, so that the count does not take from the
    // other threads the fields every probe reads.
    alignas(CACHE_LINE_BYTES) Relaxed<uint64_t> usedCount = 0;
};

inline Hashtable sharedHashtable;
inline Hashtable defaultHashtable;

// dataWord layout: value 0-15, depth 16-23, moveDepth 24-31, move 32-47, date 48-55, bound 56-63.
constexpr uint64_t makeHashData(int value, int depth, int moveDepth, int move, int date, int bound) {
    return static_cast<uint64_t>(value & 0xFFFF) | static_cast<uint64_t>(depth & 0xFF) << 16 |
           static_cast<uint64_t>(moveDepth & 0xFF) << 24 | static_cast<uint64_t>(move & 0xFFFF) << 32 |
           static_cast<uint64_t>(date & 0xFF) << 48 | static_cast<uint64_t>(bound & 0xFF) << 56;
}
// What an empty slot holds: value MATE_SCORE, both depth bytes NO_MOVE_DEPTH, no move, date 0, bound
// 0. The empty slot's key is this data word too, so its check word is 0.
constexpr uint64_t EMPTY_HASH_DATA =
    makeHashData(MATE_SCORE, NO_MOVE_DEPTH, NO_MOVE_DEPTH, static_cast<int>(NO_MOVE), 0, 0);
// The stored value as the signed score it was.
constexpr int getHashValue(uint64_t data) {
    return static_cast<int16_t>(data & 0xFFFF);
}
constexpr int getHashDepth(uint64_t data) {
    return static_cast<int>((data >> 16) & 0xFF);
}
constexpr int getHashMoveDepth(uint64_t data) {
    return static_cast<int>((data >> 24) & 0xFF);
}
constexpr int getHashMove(uint64_t data) {
    return static_cast<int>((data >> 32) & 0xFFFF);
}
constexpr int getHashDate(uint64_t data) {
    return static_cast<int>((data >> 48) & 0xFF);
}
constexpr int getHashBound(uint64_t data) {
    return static_cast<int>((data >> 56) & 0xFF);
}

// A mate score in the table counts from the node that stored it, not from the root: a mate found
// five plies below a node is five plies below it wherever in the tree that node is reached again.
constexpr int mateScoreToHash(int value, int ply) {
    if (value >= MATE_BOUND) return value + ply;
    if (value <= -MATE_BOUND) return value - ply;
    return value;
}
constexpr int mateScoreFromHash(int value, int ply) {
    if (value >= MATE_BOUND) return value - ply;
    if (value <= -MATE_BOUND) return value + ply;
    return value;
}

// Index of slot 0 of a key's bucket. Buckets of neighbouring indexes overlap.
inline uint32_t getBucketIndex(const Hashtable& table, uint64_t key) {
    return static_cast<uint32_t>(key & table.indexMask);
}

// One entry as it stood at one moment. The entries are plain words of one large array, read and
// written through atomic references; the record fields that threads share are Relaxed values. Other threads
// write the table while it is read, so every word is loaded once, whole, and tested before it is used; a
// stale or torn pair only loses the entry (its check fails), it never passes off one position's data as
// another's.
inline HashEntry loadHashEntry(const Hashtable& table, uint64_t index) {
    HashEntry& entry = table.entries[index];
    return {std::atomic_ref(entry.checkWord).load(std::memory_order_relaxed),
            std::atomic_ref(entry.dataWord).load(std::memory_order_relaxed)};
}
constexpr bool entryMatches(const HashEntry& entry, uint64_t key) {
    return (entry.checkWord ^ entry.dataWord) == key;
}
// Asks the processor for both cache lines a key's bucket may touch, before the probe needs them.
inline void prefetchBucket(const Hashtable& table, uint64_t key) {
    const HashEntry* bucket = &table.entries[getBucketIndex(table, key)];
    __builtin_prefetch(bucket);
    __builtin_prefetch(bucket + HASH_BUCKET_SIZE - 1);
}
// Writes an entry's two words for the key, check word first; the table is no longer clean.
void writeHashEntry(Hashtable& table, uint64_t index, uint64_t key, uint64_t data);
// Moves a found entry to the table's current date, so entries still in use stay young; returns the
// new data word.
uint64_t refreshHashEntryDate(Hashtable& table, uint64_t index, uint64_t key, uint64_t data);

// The table's date and used count are shared by all threads without a lock; a lost update only
// makes the "hashfull" figure or the age of a few entries slightly off.
inline uint8_t getHashtableDate(const Hashtable& table) {
    return table.date;
}
inline uint64_t getHashtableUsedCount(const Hashtable& table) {
    return table.usedCount;
}
void setHashtableUsedCount(Hashtable& table, uint64_t count);
// Advances the date by one, modulo 16, at the end of a best-move search.
void advanceHashtableDate(Hashtable& table);

// No entries, no memory: the state of a table before its first sizing.
void resetHashtableRecord(Hashtable& table);
// The bits of a table asked for with n, capped at MAXIMUM_HASHTABLE_BITS, and its entry count; sizes
// are computed in 64 bits on every build.
int getHashtableBits(int n);
uint64_t getHashtableEntryCount(int n);
// Gives the table 2^min(n, 56) + 3 entries. A size whose bytes do not fit this machine's address
// space, or whose memory cannot be had, is refused: the old table stays as it was and the result is
// false, so the caller can say so. The new array is not cleared: callers follow with resetHashtable.
bool setHashtableSize(Hashtable& table, int n);
// Every entry empty, date 0, used count 0. The entries of a clean table are empty already and are
// not written again. Only while no other thread reads or writes the table.
void resetHashtable(Hashtable& table);
// The default small table that a freshly prepared Variation points at.
void initializeDefaultHashtable();

// Stores a search result; value, depth and move keep their low 16, 8 and 16 bits.
void storeTranspositionEntry(Hashtable& table, uint64_t key, int value, int depth, int move, int bound);
// The first entry of the key's bucket that matches it, moved to the current date, or nothing. The
// entry is returned as read, since another thread may overwrite the slot at any time.
std::optional<HashEntry> probeHashtable(Hashtable& table, uint64_t key);

}  // namespace velmorant
