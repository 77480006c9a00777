#include "search/hashtable.h"

#include <cstddef>
#include <limits>
#include <new>

namespace velmorant {

namespace {

// An entry of an older date is always a better victim than one of the current date; among old
// ones the oldest, then the shallowest.
constexpr int AGE_WEIGHT = 256;
constexpr int DATE_MASK = 15;

void storeWord(uint64_t& word, uint64_t value) {
    std::atomic_ref(word).store(value, std::memory_order_relaxed);
}

void countUsedEntry(Hashtable& table) {
    setHashtableUsedCount(table, getHashtableUsedCount(table) + 1);
}

// Every thread that writes an entry may store this at the same time; all of them store false, and
// only a clear, while no thread writes, stores true. Read first, so that the line is written once
// per clear and not at every store.
void markHashtableWritten(Hashtable& table) {
    if (table.clean) table.clean = false;
}

void storeEntryWords(Hashtable& table, uint64_t index, uint64_t key, uint64_t data) {
    HashEntry& entry = table.entries[index];
    storeWord(entry.checkWord, key ^ data);
    storeWord(entry.dataWord, data);
}

}  // namespace

void writeHashEntry(Hashtable& table, uint64_t index, uint64_t key, uint64_t data) {
    markHashtableWritten(table);
    storeEntryWords(table, index, key, data);
}

uint64_t refreshHashEntryDate(Hashtable& table, uint64_t index, uint64_t key, uint64_t data) {
    const uint64_t dateMask = uint64_t{0xFF} << 48;
    const uint64_t refreshed = (data & ~dateMask) | static_cast<uint64_t>(getHashtableDate(table)) << 48;
    markHashtableWritten(table);
    HashEntry& entry = table.entries[index];
    storeWord(entry.dataWord, refreshed);
    storeWord(entry.checkWord, key ^ refreshed);
    return refreshed;
}

void setHashtableUsedCount(Hashtable& table, uint64_t count) {
    table.usedCount = count;
}

void advanceHashtableDate(Hashtable& table) {
    const auto date = static_cast<uint8_t>((getHashtableDate(table) + 1) & DATE_MASK);
    table.date = date;
}

void resetHashtableRecord(Hashtable& table) {
    table.entries.reset();
    table.entryCount = 0;
    table.usedCount = 0;
}

int getHashtableBits(int n) {
    return n < 0 ? 0 : (n < MAXIMUM_HASHTABLE_BITS ? n : MAXIMUM_HASHTABLE_BITS);
}

uint64_t getHashtableEntryCount(int n) {
    return (uint64_t{1} << getHashtableBits(n)) + HASH_BUCKET_SIZE - 1;
}

bool setHashtableSize(Hashtable& table, int n) {
    const uint64_t count = getHashtableEntryCount(n);
    // On the 32-bit build the larger sizes the option allows have more bytes than one object may
    // span; on x86-64 no process maps more than 2^57 bytes (five-level paging).
    constexpr uint64_t largestObject = std::numeric_limits<std::ptrdiff_t>::max();
    constexpr uint64_t addressSpace = sizeof(void*) == 8 ? uint64_t{1} << 57 : largestObject;
    constexpr uint64_t addressable =
        (largestObject < addressSpace ? largestObject : addressSpace) / sizeof(HashEntry);
    if (count > addressable) return false;
    // The old table stays in use until the new one is there.
    std::unique_ptr<HashEntry[]> entries(new (std::nothrow) HashEntry[static_cast<std::size_t>(count)]);
    if (!entries) return false;
    table.entries = std::move(entries);
    table.bits = getHashtableBits(n);
    table.entryCount = count;
    table.indexMask = (uint64_t{1} << table.bits) - 1;
    table.clean = false;
    return true;
}

void resetHashtable(Hashtable& table) {
    if (!table.clean) {
        for (uint64_t i = 0; i < table.entryCount; ++i) {
            storeEntryWords(table, i, EMPTY_HASH_DATA, EMPTY_HASH_DATA);
        }
    }
    table.date = 0;
    setHashtableUsedCount(table, 0);
    table.clean = true;
}

void initializeDefaultHashtable() {
    resetHashtableRecord(defaultHashtable);
    setHashtableSize(defaultHashtable, DEFAULT_HASHTABLE_BITS);
    resetHashtable(defaultHashtable);
}

void storeTranspositionEntry(Hashtable& table, uint64_t key, int value, int depth, int move, int bound) {
    const uint32_t bucket = getBucketIndex(table, key);
    const int date = getHashtableDate(table);
    const int newDepth = static_cast<int8_t>(depth & 0xFF);
    const int newMove = static_cast<int>(getMoveCode(static_cast<Move>(move)));
    uint64_t victim = bucket;
    int victimScore = 0;
    for (uint64_t index = bucket; index < bucket + HASH_BUCKET_SIZE; ++index) {
        const HashEntry slot = loadHashEntry(table, index);
        const uint64_t data = slot.dataWord;
        if (entryMatches(slot, key) && newDepth >= getHashDepth(data)) {
            if (getHashDate(data) != date) countUsedEntry(table);
            const bool keepMove = newMove == static_cast<int>(NO_MOVE);
            writeHashEntry(table, index, key,
                           makeHashData(value, depth, keepMove ? getHashMoveDepth(data) : depth,
                                        keepMove ? getHashMove(data) : newMove, date, bound));
            return;
        }
        const int score = ((date - getHashDate(data)) & DATE_MASK) * AGE_WEIGHT - getHashDepth(data);
        if (score > victimScore) {
            victimScore = score;
            victim = index;
        }
    }
    const HashEntry old = loadHashEntry(table, victim);
    if (old.checkWord == 0 || getHashDate(old.dataWord) != date) countUsedEntry(table);
    const bool noMove = newMove == static_cast<int>(NO_MOVE);
    writeHashEntry(table, victim, key,
                   makeHashData(value, depth, noMove ? NO_MOVE_DEPTH : depth, newMove, date, bound));
}

std::optional<HashEntry> probeHashtable(Hashtable& table, uint64_t key) {
    const uint32_t bucket = getBucketIndex(table, key);
    for (uint64_t index = bucket; index < bucket + HASH_BUCKET_SIZE; ++index) {
        HashEntry slot = loadHashEntry(table, index);
        if (!entryMatches(slot, key)) continue;
        if (getHashDate(slot.dataWord) != getHashtableDate(table)) {
            slot.dataWord = refreshHashEntryDate(table, index, key, slot.dataWord);
            slot.checkWord = key ^ slot.dataWord;
        }
        return slot;
    }
    return std::nullopt;
}

}  // namespace velmorant
