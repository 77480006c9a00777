/*
 * Serves single bytes of the table files from blocks kept in memory, and fetches a block from disk
 * on a miss. A cached entry sits on two lists at once: a chain in its table's and side's buckets,
 * by which it is found, and the recency list, from whose old end entries are taken when none is
 * free. readCachedTableByte drives the path: lookup, takeEntry, opening the extent, a plain or
 * compressed read, then linking in. Until a cache is installed, reads fail. setTablebaseCacheSize
 * holds a ProbeLockGuard while it replaces this shared state.
 */
#include "tablebase/cache.h"

#include <sys/types.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "common/messages.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"

namespace velmorant {

uint64_t tablebaseCacheEntryCount = 0;

namespace {

constexpr uint64_t BYTES_PER_MEGABYTE = 1048576;
// A split table half keeps 2^18 blocks in each extent file.
constexpr int EXTENT_BLOCK_BITS = 18;
constexpr uint32_t EXTENT_BLOCK_MASK = (uint32_t{1} << EXTENT_BLOCK_BITS) - 1;

struct MemoryFree {
    void operator()(void* memory) const { std::free(memory); }
};

// Owns the memory that setTablebaseCacheSizeLocked allocates; cacheEntries points into it. Memory
// handed to installTablebaseCache directly is not owned here.
std::unique_ptr<void, MemoryFree> cacheMemory;
TablebaseCacheEntry* cacheEntries = nullptr;
TablebaseCacheEntry* mostRecent = nullptr;
TablebaseCacheEntry* leastRecent = nullptr;
// Singly linked through lruNext; the other links of a free entry are null.
TablebaseCacheEntry* freeList = nullptr;

TablebaseCacheEntry*& bucketOf(int id, int side, uint32_t block) {
    // Blocks with equal low bits share a chain. Each side of a table has chains of its own, so a
    // lookup need compare the block number alone.
    return (*tablebaseRegistrations)[id].cacheBuckets[side][block & (TABLEBASE_CACHE_BUCKETS - 1)];
}

void unlinkFromLru(TablebaseCacheEntry* entry) {
    if (entry->lruPrev != nullptr) {
        entry->lruPrev->lruNext = entry->lruNext;
    } else {
        mostRecent = entry->lruNext;
    }
    if (entry->lruNext != nullptr) {
        entry->lruNext->lruPrev = entry->lruPrev;
    } else {
        leastRecent = entry->lruPrev;
    }
}

void pushMostRecent(TablebaseCacheEntry* entry) {
    entry->lruPrev = nullptr;
    entry->lruNext = mostRecent;
    if (mostRecent != nullptr) mostRecent->lruPrev = entry;
    mostRecent = entry;
    if (leastRecent == nullptr) leastRecent = entry;
}

void unlinkFromChain(TablebaseCacheEntry* entry) {
    if (entry->chainPrev != nullptr) {
        entry->chainPrev->chainNext = entry->chainNext;
    } else {
        // The bucket is found from the entry's own id, side and block, so an entry must leave its
        // chain before those fields are given new values.
        bucketOf(entry->tableId, entry->side, entry->block) = entry->chainNext;
    }
    if (entry->chainNext != nullptr) entry->chainNext->chainPrev = entry->chainPrev;
    entry->chainNext = entry->chainPrev = nullptr;
}

void pushChainHead(TablebaseCacheEntry* entry) {
    TablebaseCacheEntry*& head = bucketOf(entry->tableId, entry->side, entry->block);
    entry->chainPrev = nullptr;
    entry->chainNext = head;
    if (head != nullptr) head->chainPrev = entry;
    head = entry;
}

TablebaseCacheEntry* takeEntry() {
    if (freeList != nullptr) {
        TablebaseCacheEntry* entry = freeList;
        freeList = entry->lruNext;
        return entry;
    }
    // With no free entry left, the recency list holds them all, so leastRecent is not null as long
    // as the cache has entries. The old block is forgotten here, and the entry returned is on no
    // list.
    TablebaseCacheEntry* entry = leastRecent;
    unlinkFromLru(entry);
    unlinkFromChain(entry);
    return entry;
}

// The handle stays owned by the table and is good only until its files are closed, which opening
// another extent can cause through the retry below.
FILE* openExtentFile(TablebaseRegistration& table, int side, int extent) {
    if (!table.path[side][extent]) return nullptr;
    const std::string& path = *table.path[side][extent];
    if (table.file[side][extent]) return table.file[side][extent].get();
    // Opened as registration opened it, so that whatever has taken the file's name since is never
    // waited on or read as a table.
    TableFile file = openTableFile(path).file;
    if (!file) {
        // Out of file handles, perhaps: give back every other file and try once more.
        closeAllTablebaseFiles();
        file = openTableFile(path).file;
    }
    table.file[side][extent] = std::move(file);
    return table.file[side][extent].get();
}

// A plain extent is read at block × 8192; every byte the extent should hold there must arrive.
bool readPlainBlock(FILE* file, int id, int side, int extent, uint32_t block, uint8_t* data) {
    const uint64_t start = uint64_t{block} * TABLEBASE_BLOCK_SIZE;
    const uint64_t stored = extentEntryCount(id, side, extent) * (hasWideValues(id) ? 2 : 1);
    if (start >= stored) return false;
    // 20000 stored bytes put block 2 at 16384 with 3616 bytes expected; block 3 would start at
    // 24576 and is refused above.
    const uint64_t expected = std::min<uint64_t>(TABLEBASE_BLOCK_SIZE, stored - start);
    if (start > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) ||
        fseeko(file, static_cast<off_t>(start), SEEK_SET) != 0) {
        return false;
    }
    if (std::fread(data, 1, expected, file) != expected) return false;
    // A reused entry still holds its former block, so the tail behind a short block is cleared.
    std::memset(data + expected, 0, TABLEBASE_CACHE_DATA_SIZE - expected);
    return true;
}

// Decodes straight into the entry's data area, by way of the one work buffer. A block stored raw
// is complete after readCompressedBlock, and decompressBlock then returns at once.
bool readCompressedExtentBlock(FILE* file, const CompressedTableInfo* info, uint32_t block, uint8_t* data) {
    DecodeWorkBlock* work = tablebaseDecodeBlock.get();
    if (initDecodeBlock(work, TABLEBASE_BLOCK_SIZE, data) != 0) return false;
    if (readCompressedBlock(work, info, file, block) != 0) return false;
    return decompressBlock(work, info, compressedBlockPlainSize(info, block)) == 0;
}

// A registered file that fails during the search is damaged or gone: the user must hear of it,
// since its positions are then searched as if there were no table.
constexpr const char* FAILED_FILE_CONSEQUENCE =
    "its positions have no value until the tables are registered again";

void reportUnreadableBlock(const std::string& path, uint32_t block) {
    logMessage("### Table file %s: block %u cannot be read; %s ###\n", path.c_str(), block,
               FAILED_FILE_CONSEQUENCE);
}

void reportUnopenableFile(const std::string& path) {
    logMessage("### Table file %s cannot be opened; %s ###\n", path.c_str(), FAILED_FILE_CONSEQUENCE);
}

}  // namespace

// The paths are kept, so openExtentFile can open a file again when it is next needed.
void closeTableSideFiles(int id, int side) {
    TablebaseRegistration* table = findTablebaseRegistration(id);
    if (table == nullptr) return;
    for (TableFile& file : table->file[side])
        file.reset();
}

void closeAllTablebaseFiles() {
    for (int id = 1; id <= TABLEBASE_COUNT; ++id) {
        closeTableSideFiles(id, 0);
        closeTableSideFiles(id, 1);
    }
}

void resetTablebaseCache() {
    if (tablebaseCacheEntryCount == 0) return;
    closeAllTablebaseFiles();
    // The entries lie first in the memory as one array, and their data areas follow in the same
    // order.
    auto* data = reinterpret_cast<uint8_t*>(cacheEntries + tablebaseCacheEntryCount);
    for (uint64_t i = 0; i < tablebaseCacheEntryCount; ++i) {
        TablebaseCacheEntry& entry = cacheEntries[i];
        entry = TablebaseCacheEntry{};
        entry.data = data + i * TABLEBASE_CACHE_DATA_SIZE;
        entry.lruNext = i + 1 < tablebaseCacheEntryCount ? &cacheEntries[i + 1] : nullptr;
    }
    for (int id = 0; id <= TABLEBASE_COUNT; ++id) {
        TablebaseRegistration* table = findTablebaseRegistration(id);
        if (table == nullptr) break;
        for (auto& buckets : table->cacheBuckets) {
            if (buckets) std::fill(buckets.get(), buckets.get() + TABLEBASE_CACHE_BUCKETS, nullptr);
        }
    }
    mostRecent = leastRecent = nullptr;
    freeList = &cacheEntries[0];
}

bool installTablebaseCache(void* memory, uint64_t bytes) {
    closeAllTablebaseFiles();
    if (bytes < sizeof(TablebaseCacheEntry)) {
        tablebaseCacheEntryCount = 0;
        cacheEntries = nullptr;
        return false;
    }
    cacheEntries = static_cast<TablebaseCacheEntry*>(memory);
    tablebaseCacheEntryCount = bytes / (sizeof(TablebaseCacheEntry) + TABLEBASE_CACHE_DATA_SIZE);
    mostRecent = leastRecent = freeList = nullptr;
    resetTablebaseCache();
    return true;
}

int setTablebaseCacheSizeLocked(int megabytes) {
    // Sized in 64 bits from the value taken as unsigned, so a negative value asks for the impossible.
    const uint64_t bytes = uint64_t{static_cast<uint32_t>(megabytes)} * BYTES_PER_MEGABYTE;
    // Open files belong to the old registration or cache: none may survive into the new one.
    closeAllTablebaseFiles();
    // The old cache goes before the new one is asked for, so the two never need room together. A
    // failed allocation therefore leaves no cache, and the count of 0 makes readCachedTableByte
    // give up before it follows a bucket.
    cacheMemory.reset();
    tablebaseCacheEntryCount = 0;
    cacheEntries = nullptr;
    mostRecent = leastRecent = freeList = nullptr;
    // Zeroed, so that the block decoder's word loads just past what it has written of a block read
    // defined bytes; fresh pages come zeroed anyway and stay untouched until used.
    void* memory =
        bytes <= std::numeric_limits<size_t>::max() ? std::calloc(1, static_cast<size_t>(bytes)) : nullptr;
    // A size of 0 goes on even when calloc gives null, and installTablebaseCache then turns it
    // down: the result is -2, not -1.
    if (memory == nullptr && bytes != 0) {
        printMessage("### Could not allocate tablebase cache (%llu bytes). ###\n",
                     static_cast<unsigned long long>(bytes));
        return -1;
    }
    cacheMemory.reset(memory);
    if (!installTablebaseCache(memory, bytes)) {
        printMessage("### Could not set tablebase cache size (%llu bytes). ###\n",
                     static_cast<unsigned long long>(bytes));
        cacheMemory.reset();
        return -2;
    }
    return 0;
}

int setTablebaseCacheSize(int megabytes) {
    const ProbeLockGuard guard;
    return setTablebaseCacheSizeLocked(megabytes);
}

int readCachedTableByte(int id, int side, uint32_t block, uint32_t offset) {
    TablebaseRegistration* registration = findTablebaseRegistration(id);
    if (tablebaseCacheEntryCount == 0 || registration == nullptr || !registration->cacheBuckets[side] ||
        offset >= TABLEBASE_BLOCK_SIZE) {
        return TABLEBASE_READ_FAILED;
    }
    TablebaseRegistration& table = *registration;
    for (TablebaseCacheEntry* entry = bucketOf(id, side, block); entry != nullptr; entry = entry->chainNext) {
        if (entry->block != block) continue;
        // A hit moves the entry to the front of both lists, so blocks in steady use are found
        // early in their chain and evicted late.
        if (entry != mostRecent) {
            unlinkFromLru(entry);
            pushMostRecent(entry);
        }
        if (entry->chainPrev != nullptr) {
            unlinkFromChain(entry);
            pushChainHead(entry);
        }
        // The byte is read as signed: 0xFF gives -1.
        return static_cast<int8_t>(entry->data[offset]);
    }

    TablebaseCacheEntry* entry = takeEntry();
    // takeEntry has used the old key to unlink the entry, so the new one may be written only now.
    entry->tableId = id;
    entry->side = side;
    entry->block = block;
    const bool split = isSplitTable(id);
    // Block 262149 of a split table is block 5 of extent 1, as 262149 = 262144 + 5.
    const int extent = split ? static_cast<int>(block >> EXTENT_BLOCK_BITS) : 0;
    const uint32_t fileBlock = split ? block & EXTENT_BLOCK_MASK : block;

    bool read = false;
    if (extent < MAX_TABLE_EXTENTS) {
        if (FILE* file = openExtentFile(table, side, extent)) {
            const CompressedTableInfo* info = table.compressedInfo[side][extent].get();
            read = info != nullptr ? readCompressedExtentBlock(file, info, fileBlock, entry->data)
                                   : readPlainBlock(file, id, side, extent, fileBlock, entry->data);
            if (!read) reportUnreadableBlock(*table.path[side][extent], fileBlock);
        } else if (table.path[side][extent]) {
            reportUnopenableFile(*table.path[side][extent]);
        }
    }
    if (!read) {
        // The extent is dropped until the tables are registered again, so each file is reported once.
        if (extent < MAX_TABLE_EXTENTS) {
            // The path goes only after the reports above have printed it. Without it
            // openExtentFile returns null, and later reads of this extent fail silently.
            table.path[side][extent].reset();
            table.file[side][extent].reset();
        }
        entry->lruNext = freeList;
        entry->lruPrev = entry->chainNext = entry->chainPrev = nullptr;
        freeList = entry;
        return TABLEBASE_READ_FAILED;
    }
    // Linked in only after a successful read, so no lookup can reach an entry whose data a failed
    // read left half written.
    pushMostRecent(entry);
    pushChainHead(entry);
    return static_cast<int8_t>(entry->data[offset]);
}

}  // namespace velmorant
