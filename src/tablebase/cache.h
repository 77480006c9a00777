// The block cache every probe reads through: table files are far too large to load, so blocks of
// 8192 bytes are kept in one allocation that "NalimovCache" sizes, found through 32 hash chains per
// table half and replaced least recently used first.
//
// A block is filled by a plain seek and read or by decoding one compressed block. Files are opened
// when a block of them is first needed and stay open until the cache is reset or the tables are
// registered anew. Everything here runs under the probe lock.
#pragma once

#include <cstdint>

#include "tablebase/blockdecoder.h"

namespace velmorant {

constexpr int TABLEBASE_BLOCK_SIZE = 8192;
// Behind each block a few spare bytes take what the block decoder may write past its end.
constexpr int TABLEBASE_CACHE_DATA_SIZE = TABLEBASE_BLOCK_SIZE + COMPRESSED_OUTPUT_SPARE;
constexpr int TABLEBASE_CACHE_BUCKETS = 32;
// A block read that fails gives this instead of a stored byte.
constexpr int TABLEBASE_READ_FAILED = 32767;

struct TablebaseCacheEntry {
    int tableId;
    int side;
    // Counted over all extents of the table half.
    uint32_t block;
    TablebaseCacheEntry* lruNext;  // toward the least recently used end; the free list's link
    TablebaseCacheEntry* lruPrev;
    TablebaseCacheEntry* chainNext;
    TablebaseCacheEntry* chainPrev;
    uint8_t* data;
};

// Entries of the cache now in place; 0 when there is none.
extern uint64_t tablebaseCacheEntryCount;

// 0 on success; -1 when the memory cannot be had, -2 when it is too small for one entry. The probe
// lock is taken: no probe reads a cache that is being replaced.
int setTablebaseCacheSize(int megabytes);
// The same without taking the lock, for a caller that already holds it.
int setTablebaseCacheSizeLocked(int megabytes);

// Lays entries over the memory; false (and no entries) below the size of one entry record.
bool installTablebaseCache(void* memory, uint64_t bytes);
void resetTablebaseCache();

// The stored byte at offset 0..8191 of the block as a signed value, or TABLEBASE_READ_FAILED. A
// block that cannot be read unregisters its extent for good, with one "###" line in the log.
int readCachedTableByte(int id, int side, uint32_t block, uint32_t offset);

// Closes every open table file, with or without a cache.
void closeAllTablebaseFiles();
void closeTableSideFiles(int id, int side);

}  // namespace velmorant
