#include "tablebase/registration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/commandline.h"
#include "common/messages.h"
#include "tablebase/cache.h"
#include "tablebase/index/framework.h"
#include "tablebase/probe.h"

namespace velmorant {

std::unique_ptr<TablebaseRegistrations> tablebaseRegistrations;
Relaxed<bool> tablebasesAvailable = false;
std::unique_ptr<DecodeWorkBlock> tablebaseDecodeBlock;

namespace {

constexpr std::string_view PATH_SEPARATORS = ",:;";
constexpr int LARGEST_FIVE_MEN_TABLE = FIRST_SIX_MEN_TABLE - 1;

// Compressed files registered since the program started; a decode buffer is kept from the first.
int compressedFilesRegistered = 0;

// A table setup that is present but broken is not played with. The program ends once its "***" line
// has gone where its failures go, standard error and the log, never among the protocol lines, which
// a chess interface reads and no user sees.
[[noreturn]] void endProgram() {
    std::exit(1);
}

uint64_t entriesPerExtent(int id) {
    return hasWideValues(id) ? TABLE_EXTENT_BYTES / 2 : TABLE_EXTENT_BYTES;
}

char extentCharacter(int extent) {
    return static_cast<char>(extent < 10 ? '0' + extent : 'a' + (extent - 10));
}

void checkTablebaseFileSize(int id, int side, uint64_t found, const std::string& fileName) {
    const TableFileSize size = expectedTableFileSize(id, side);
    if (!size.fits(found)) {
        printError("*** %s corrupted %llu %llu %llu\n", fileName.c_str(),
                   static_cast<unsigned long long>(size.full), static_cast<unsigned long long>(size.rest),
                   static_cast<unsigned long long>(found));
        endProgram();
    }
}

const char* describeCompressedError(int code) {
    switch (errorKind(code)) {
        case COMPRESSED_READ_ERROR:
            return "read error\n";
        case COMPRESSED_OUT_OF_MEMORY:
            return "out of memory\n";
        case COMPRESSED_BROKEN_FILE:
            return "file broken\n";
        default:
            return nullptr;
    }
}

std::unique_ptr<CompressedTableInfo> readCompressedHeader(FILE* file, const std::string& fileName) {
    ++compressedFilesRegistered;
    std::unique_ptr<CompressedTableInfo> info;
    if (const int code = openCompressedTablebase(&info, file)) {
        if (const char* text = describeCompressedError(code)) {
            printError("*** Unable to read %s - %s", fileName.c_str(), text);
        } else {
            printError("*** Unable to read %s - error %d\n", fileName.c_str(), code);
        }
        endProgram();
    }
    if (info->blockSize != TABLEBASE_BLOCK_SIZE) {
        printError("*** %s: Unsupported block size %d\n", fileName.c_str(), info->blockSize);
        endProgram();
    }
    return info;
}

uint64_t compressedEntryCount(int id, const CompressedTableInfo& info) {
    const uint64_t fullBlocks = info.blockCount - 1;
    if (hasWideValues(id))
        return uint64_t(info.lastBlockSize / 2) + fullBlocks * uint64_t(info.blockSize / 2);
    return uint64_t(info.blockSize) * fullBlocks + uint64_t(info.lastBlockSize);
}

// A thing by a table's name that is no table file, or a file that cannot be read, would leave the
// user wondering why the table's positions are not known.
void reportPassedOverFile(const std::string& name, const OpenedTableFile& opened) {
    if (opened.state == TableFileState::NOT_REGULAR) {
        printMessage("### %s is not a regular file: passed over ###\n", name.c_str());
    } else if (opened.state == TableFileState::UNREADABLE) {
        printMessage("### Table file %s cannot be read (%s): passed over ###\n", name.c_str(),
                     std::strerror(opened.error));
    }
}

bool registerTablebaseFile(std::string_view directory, int id, int side, int extent) {
    if (isExtentRegistered(id, side, extent)) return true;
    const std::vector<std::string> names = candidateFileNames(directory, id, side, extent);
    TableFile file;
    size_t form = 0;
    for (; form < names.size(); ++form) {
        OpenedTableFile opened = openTableFile(names[form]);
        if (opened.state == TableFileState::OPEN) {
            file = std::move(opened.file);
            break;
        }
        reportPassedOverFile(names[form], opened);
    }
    if (!file) return false;
    const std::string& fileName = names[form];

    std::unique_ptr<CompressedTableInfo> info;
    if (form == 0) {
        // Every plain file is measured, extents and files of two-byte values too: a file cut short
        // would answer for only part of its positions.
        if (fseeko(file.get(), 0, SEEK_END) != 0) {
            printError("*** Seek in %s failed\n", fileName.c_str());
            endProgram();
        }
        checkTablebaseFileSize(id, side, plainFileEntryCount(id, static_cast<uint64_t>(ftello(file.get()))),
                               fileName);
    } else {
        info = readCompressedHeader(file.get(), fileName);
        checkTablebaseFileSize(id, side, compressedEntryCount(id, *info), fileName);
    }
    file.reset();

    if (!tablebaseRegistrations) tablebaseRegistrations = std::make_unique<TablebaseRegistrations>();
    TablebaseRegistration& registration = (*tablebaseRegistrations)[id];
    registration.path[side][extent] = fileName;
    if (!registration.cacheBuckets[side]) {
        registration.cacheBuckets[side] = std::make_unique<TablebaseCacheEntry*[]>(TABLEBASE_CACHE_BUCKETS);
    }
    registration.compressedInfo[side][extent] = std::move(info);
    return true;
}

bool registerTableSide(std::string_view directory, int id, int side) {
    bool any = false;
    const int extents = tableExtentCount(id, side);
    for (int extent = 0; extent < extents; ++extent) {
        if (!registerTablebaseFile(directory, id, side, extent)) break;
        any = true;
    }
    return any;
}

// Extents are registered from the first on, so a split half holds a run of them; a missing one
// leaves every position from it on without a value, which the user must hear of.
void reportMissingExtents() {
    for (int id = 1; id <= TABLEBASE_COUNT; ++id) {
        if (!isSplitTable(id)) continue;
        for (int side = 0; side < (isSymmetricTable(id) ? 1 : 2); ++side) {
            const int extents = tableExtentCount(id, side);
            int registered = 0;
            while (registered < extents && isExtentRegistered(id, side, registered))
                ++registered;
            if (registered == 0 || registered == extents) continue;
            const std::string missing = candidateFileNames("", id, side, registered).front();
            printMessage("### Table file %s not found: the positions of %s from it on have no value ###\n",
                         missing.c_str(), std::string(tablebaseDescriptors[id].name).c_str());
        }
    }
}

// The records go with their names, decode infos and cache chains; the next file registered makes
// them anew.
void forgetRegistrations() {
    tablebaseRegistrations.reset();
    tablebaseDecodeBlock.reset();
}

int menOfLargestTable(int best) {
    if (best >= FIRST_SIX_MEN_TABLE) return 6;
    if (best >= FIRST_FIVE_MEN_TABLE) return 5;
    if (best >= FIRST_FOUR_MEN_TABLE) return 4;
    return best >= 1 ? 3 : 0;
}

}  // namespace

OpenedTableFile openTableFile(const std::string& path) {
    // Not blocking, so that a named pipe without a writer is not waited on; a regular file reads the
    // same either way.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        struct stat entry {};
        // Nothing there, or a directory on the way that is missing or closed to us: no table file to
        // speak of, as for every table a directory does not hold.
        if (::lstat(path.c_str(), &entry) != 0) return {nullptr, TableFileState::ABSENT, error};
        return {nullptr, TableFileState::UNREADABLE, error};
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        const int error = errno;
        ::close(descriptor);
        return {nullptr, TableFileState::UNREADABLE, error};
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return {nullptr, TableFileState::NOT_REGULAR, 0};
    }
    TableFile file(::fdopen(descriptor, "rb"));
    if (!file) {
        const int error = errno;
        ::close(descriptor);
        return {nullptr, TableFileState::UNREADABLE, error};
    }
    return {std::move(file), TableFileState::OPEN, 0};
}

int tableExtentCount(int id, int side) {
    if (!isSplitTable(id)) return 1;
    const uint64_t bytes = tablebaseDescriptors[id].entryCounts[side] * (hasWideValues(id) ? 2 : 1);
    return static_cast<int>(std::min<uint64_t>(bytes / TABLE_EXTENT_BYTES + 1, MAX_TABLE_EXTENTS));
}

std::vector<std::string> candidateFileNames(std::string_view directory, int id, int side, int extent) {
    std::string name(directory);
    if (!name.empty() && name.back() != '/') name += '/';
    name += tablebaseDescriptors[id].name;
    if (isSplitTable(id)) {
        name += '.';
        name += extentCharacter(extent);
    }
    name += side == 0 ? ".nbw" : ".nbb";

    std::vector<std::string> names{name, name + ".emd"};
    if (isSplitTable(id)) return names;
    std::string underscored = names.back();
    underscored[underscored.size() - 8] = '_';
    names.push_back(underscored);
    underscored[underscored.size() - 4] = '_';
    names.push_back(underscored);
    if (id <= LARGEST_FIVE_MEN_TABLE) {
        std::string joined = names[1];
        joined.erase(joined.size() - 8, 1);
        names.push_back(joined);
    }
    return names;
}

TableFileSize expectedTableFileSize(int id, int side) {
    const uint64_t entries = tablebaseDescriptors[id].entryCounts[side];
    if (entries == 0) return {0, 0};
    if (!isSplitTable(id)) return {entries, entries};
    return {entriesPerExtent(id), entries % entriesPerExtent(id)};
}

uint64_t plainFileEntryCount(int id, uint64_t bytes) {
    return bytes / (hasWideValues(id) ? 2 : 1);
}

uint64_t extentEntryCount(int id, int side, int extent) {
    const uint64_t entries = tablebaseDescriptors[id].entryCounts[side];
    if (!isSplitTable(id)) return entries;
    const uint64_t full = entriesPerExtent(id);
    return static_cast<uint64_t>(extent) < entries / full ? full : entries % full;
}

bool isExtentRegistered(int id, int side, int extent) {
    const TablebaseRegistration* table = findTablebaseRegistration(id);
    return table != nullptr && table->path[storedTableSide(id, side)][extent].has_value();
}

bool anyExtentRegistered(int id, int side) {
    const int extents = tableExtentCount(id, storedTableSide(id, side));
    for (int extent = 0; extent < extents; ++extent) {
        if (isExtentRegistered(id, side, extent)) return true;
    }
    return false;
}

bool isTableRegistered(int id, int side) {
    return anyExtentRegistered(id, side);
}

int registerTablebases(std::string_view pathList) {
    closeAllTablebaseFiles();
    buildEnumerationTables();
    forgetRegistrations();

    int best = 0;
    size_t start = 0;
    while (true) {
        const size_t end = pathList.find_first_of(PATH_SEPARATORS, start);
        const std::string directory(
            pathList.substr(start, end == std::string_view::npos ? end : end - start));
        for (int id = 1; id <= TABLEBASE_COUNT; ++id) {
            if (registerTableSide(directory, id, 0)) best = std::max(best, id);
            if (!isSymmetricTable(id) && registerTableSide(directory, id, 1)) {
                best = std::max(best, id);
            }
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    reportMissingExtents();

    if (compressedFilesRegistered != 0) {
        if (const int code = allocateDecodeBlock(&tablebaseDecodeBlock, TABLEBASE_BLOCK_SIZE)) {
            printError("*** Cannot allocate decode block: error code %d\n", code);
            endProgram();
        }
    }
    return menOfLargestTable(best);
}

int initTablebases(std::string_view pathList) {
    // No search thread may read the tables while they are replaced.
    const ProbeLockGuard guard;
    if (registerTablebases(pathList) <= 0) {
        const std::string text(pathList);
        printMessage("### Error while looking for tablebases in %s ###\n", text.c_str());
        tablebasesAvailable = false;
        return -1;
    }
    if (setTablebaseCacheSizeLocked(4) != 0) {
        closeAllTablebaseFiles();
        return -1;
    }
    tablebasesAvailable = true;
    return 0;
}

int initializeModuleTablebase() {
    pthread_spin_init(&tablebaseProbeLock, PTHREAD_PROCESS_PRIVATE);
    if (commandLine.tablebasePath != nullptr) return initTablebases(commandLine.tablebasePath);
    return 0;
}

}  // namespace velmorant
