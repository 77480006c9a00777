// Table registration: finds the table files in the directories that "NalimovPath" or "-e" name,
// checks each file's header and size, and records where every table half and extent lives.
//
// A file that is present but broken ends the program with its "***" message: the table setup is
// trusted once accepted. The first directory of the list that holds a file for a table half and
// extent wins. Registration holds the probe lock throughout, so no search thread reads a table
// that is being replaced.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/relaxed.h"
#include "tablebase/blockdecoder.h"
#include "tablebase/descriptors.h"

namespace velmorant {

struct TablebaseCacheEntry;

// The largest six-men halves are stored as up to 17 extent files of 2^31 bytes.
constexpr int MAX_TABLE_EXTENTS = 18;
constexpr uint64_t TABLE_EXTENT_BYTES = uint64_t{1} << 31;

struct TableFileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using TableFile = std::unique_ptr<FILE, TableFileCloser>;

// What opening a table file by its name found.
enum class TableFileState { OPEN, ABSENT, NOT_REGULAR, UNREADABLE };
struct OpenedTableFile {
    TableFile file;  // open only in the state OPEN
    TableFileState state;
    int error;  // the system's error number when UNREADABLE
};

// Opens a table file for reading. Only a regular file is a table file: a directory, device or named
// pipe by a table's name is refused without ever waiting on it, and the test is made on the file
// that was opened, so nothing put there between a look and the opening can slip through. ABSENT
// when nothing by that name can be seen.
OpenedTableFile openTableFile(const std::string& path);

// What registration learned about one table's files; empty while the table is not registered.
struct TablebaseRegistration {
    // The file name each extent was registered under; none while it is not registered.
    std::optional<std::string> path[2][MAX_TABLE_EXTENTS];
    // Opened lazily by the cache.
    TableFile file[2][MAX_TABLE_EXTENTS];
    // Null for a plain file.
    std::unique_ptr<CompressedTableInfo> compressedInfo[2][MAX_TABLE_EXTENTS];
    // The heads of the half's 32 cache chains; null until an extent of the half is registered.
    std::unique_ptr<TablebaseCacheEntry*[]> cacheBuckets[2];
};

using TablebaseRegistrations = std::array<TablebaseRegistration, TABLEBASE_COUNT + 1>;

// The records of all tables, made when the first table file is registered; null before, when no
// table is registered. A program that never registers a table thus never writes their pages, not
// even at its end.
extern std::unique_ptr<TablebaseRegistrations> tablebaseRegistrations;

// The table's record, or null while no table has been registered.
inline TablebaseRegistration* findTablebaseRegistration(int id) {
    return tablebaseRegistrations ? &(*tablebaseRegistrations)[id] : nullptr;
}

// The last registration found tables and got a cache; the search probes only while it is set.
// Written by the front end between searches, read by the search threads.
extern Relaxed<bool> tablebasesAvailable;

// The one decode buffer, present once any compressed file has been registered.
extern std::unique_ptr<DecodeWorkBlock> tablebaseDecodeBlock;

// Module initialiser: the probe lock, then the tables of "-e" if it was given.
int initializeModuleTablebase();

// Forgets every earlier registration, registers the tables of the ','-, ':'- or ';'-separated
// directory list and sets a cache of 4 MB. 0 on success, -1 when no table was found or no cache
// could be had.
int initTablebases(std::string_view pathList);

// The number of men of the largest table registered (3 to 6), or 0.
int registerTablebases(std::string_view pathList);

// The names a file of a table half's extent may have, in the order registration tries them: the
// plain name first, then the compressed forms.
std::vector<std::string> candidateFileNames(std::string_view directory, int id, int side, int extent);

// Extent files of a table half: 1, or for a split table as many as its stored bytes need.
int tableExtentCount(int id, int side);
bool isExtentRegistered(int id, int side, int extent);
bool anyExtentRegistered(int id, int side);
bool isTableRegistered(int id, int side);

// Stored values of one extent file of a table half.
uint64_t extentEntryCount(int id, int side, int extent);

// The stored values that registration accepts in one file of a table half, plain or compressed: the
// whole half, or for a split table a whole extent of 2^31 bytes or the rest after the whole ones, any
// extent either. A file of another size would answer for only part of its positions, or for
// positions it does not hold, so the engine ends at start-up on it; the encoder refuses to make one.
struct TableFileSize {
    uint64_t full;
    uint64_t rest;
    // A half of no stored values is not measured.
    bool fits(uint64_t found) const { return full == 0 || found == full || found == rest; }
};
TableFileSize expectedTableFileSize(int id, int side);

// The stored values of a plain file of the table by its length: a byte each, or two for the tables
// of 16-bit values.
uint64_t plainFileEntryCount(int id, uint64_t bytes);

}  // namespace velmorant
