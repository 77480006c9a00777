// A compressed table file as a damaged download or a full disk may leave it: registered, then probed
// in every block. A header that registration refuses ends the program with its message by design,
// so such files are only read here, not registered.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "common/messages.h"
#include "fuzzsupport.h"
#include "tablebase/cache.h"
#include "tablebase/compressed.h"
#include "tablebase/descriptors.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"

namespace {

using namespace velmorant;

constexpr std::string_view FUZZED_TABLE = "kpk";

int tableId(std::string_view name) {
    for (const TablebaseDescriptor& table : tablebaseDescriptors) {
        if (table.name == name) return table.id;
    }
    std::abort();
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// What registration checks of a compressed file before it takes it: a readable header, the cache's
// block size, as many values as the table has, and a file that ends where its last block does.
std::unique_ptr<CompressedTableInfo> readRegistrableHeader(const uint8_t* data, size_t size, int id) {
    std::unique_ptr<std::FILE, FileCloser> file(fmemopen(const_cast<uint8_t*>(data), size, "rb"));
    if (!file) return nullptr;
    std::unique_ptr<CompressedTableInfo> info;
    if (openCompressedTablebase(&info, file.get()) != 0 || !info) return nullptr;
    if (info->blockSize != TABLEBASE_BLOCK_SIZE || info->blockCount == 0) return nullptr;
    const uint64_t entries =
        uint64_t{info->blockCount - 1} * uint64_t(info->blockSize) + uint64_t(info->lastBlockSize);
    if (entries != tablebaseDescriptors[id].entryCounts[0]) return nullptr;
    if (compressedBlockOffset(info.get(), info->blockCount) != size) return nullptr;
    return info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::initializeEngineOnce();
    emptyLogFile();
    static const int id = tableId(FUZZED_TABLE);
    if (size == 0) return 0;
    const std::unique_ptr<CompressedTableInfo> info = readRegistrableHeader(data, size, id);
    if (!info) return 0;

    fuzzing::writeScratchFile(std::string(FUZZED_TABLE) + ".nbw.emd", reinterpret_cast<const char*>(data),
                              size);
    if (initTablebases(fuzzing::scratchDirectory()) != 0) return 0;
    ProbeLockGuard lock;
    for (uint64_t block = 0; block < info->blockCount; ++block) {
        for (const uint64_t offset : {uint64_t{0}, uint64_t{TABLEBASE_BLOCK_SIZE - 1}}) {
            const int value = readTableValue(id, 0, block * TABLEBASE_BLOCK_SIZE + offset);
            if (value != tableValueUnknown) tableValueToScore(value);
        }
    }
    return 0;
}
