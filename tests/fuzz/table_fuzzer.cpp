// A compressed table file as a damaged download or a full disk may leave it. Every block the header
// declares is decoded by the engine's block decoder into a buffer of exactly its plain size, where
// the sanitizer sees a write past the block at once, and compared with a plain decoding of the same
// stored bytes; a shorter decoding must leave the rest of its buffer as it was. A file that
// registration would take is then registered and probed at both ends of every block. A header that
// registration refuses ends the program with its message by design, so such files are only read.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/messages.h"
#include "fuzzsupport.h"
#include "support/blockreference.h"
#include "tablebase/blockdecoder.h"
#include "tablebase/cache.h"
#include "tablebase/compressed.h"
#include "tablebase/descriptors.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"

namespace {

using namespace velmorant;

// The tables of the corpus; a registrable file is taken as the first of them whose side has its
// number of positions.
constexpr std::array<std::string_view, 3> FUZZED_TABLES = {"kpk", "kqk", "krk"};
// What a byte outside the decoded part of a buffer holds before and after decoding.
constexpr uint8_t UNTOUCHED = 0xA5;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void fail(const char* what, uint32_t block) {
    std::fprintf(stderr, "block %u: %s\n", block, what);
    std::abort();
}

const TablebaseDescriptor* tableNamed(std::string_view name) {
    for (const TablebaseDescriptor& table : tablebaseDescriptors) {
        if (table.name == name) return &table;
    }
    std::abort();
}

// Decodes every block both ways. A block whose stored bytes do not fit the decoder's input area,
// or exceed a whole block, is refused by the block reader, and only such a block.
void compareEveryBlock(const uint8_t* data, const CompressedTableInfo& info, std::FILE* file) {
    std::unique_ptr<DecodeWorkBlock> work;
    if (allocateDecodeBlock(&work, info.blockSize) != 0) std::abort();
    for (uint32_t block = 0; block < info.blockCount; ++block) {
        const auto plainSize = static_cast<size_t>(compressedBlockPlainSize(&info, block));
        const uint64_t offset = compressedBlockOffset(&info, block);
        const uint64_t length = compressedBlockOffset(&info, block + 1) - offset;
        const bool readable =
            length <= static_cast<uint64_t>(std::min(info.blockSize, COMPRESSED_INPUT_AREA_SIZE));

        std::vector<uint8_t> exact(plainSize);
        if (initDecodeBlock(work.get(), info.blockSize, exact.data()) != 0) std::abort();
        if ((readCompressedBlock(work.get(), &info, file, block) == 0) != readable) {
            fail(readable ? "a block of a sound length is refused" : "an over-long block is read", block);
        }
        if (!readable) continue;
        const std::optional<std::vector<uint8_t>> expected =
            testing::decodeBlockPlainly(info, data + offset, length, plainSize, plainSize);
        const bool decoded = decompressBlock(work.get(), &info, static_cast<int>(plainSize)) == 0;
        if (decoded != expected.has_value()) {
            fail(decoded ? "a broken block decodes" : "a sound block does not decode", block);
        }
        if (decoded && exact != *expected) fail("the decoded bytes differ from the plain decoding", block);

        // The first part of the block alone, in a buffer of the whole block: a raw block is copied
        // whole, a compressed one must stop where it was asked to.
        const size_t part = plainSize / 2 + 1;
        std::vector<uint8_t> whole(plainSize, UNTOUCHED);
        if (initDecodeBlock(work.get(), info.blockSize, whole.data()) != 0 ||
            readCompressedBlock(work.get(), &info, file, block) != 0) {
            std::abort();
        }
        const std::optional<std::vector<uint8_t>> expectedPart =
            testing::decodeBlockPlainly(info, data + offset, length, plainSize, part);
        const bool partDecoded = decompressBlock(work.get(), &info, static_cast<int>(part)) == 0;
        if (partDecoded != expectedPart.has_value()) fail("a block's first part decodes differently", block);
        if (!partDecoded) continue;
        if (!std::equal(expectedPart->begin(), expectedPart->end(), whole.begin()))
            fail("the first part's bytes differ from the plain decoding", block);
        if (length != plainSize && std::any_of(whole.begin() + static_cast<std::ptrdiff_t>(part), whole.end(),
                                               [](uint8_t byte) { return byte != UNTOUCHED; })) {
            fail("decoding the first part wrote past it", block);
        }
    }
}

// The table side that registration would take this file for, by what it checks before it takes
// one: the cache's block size and as many positions as the side has.
std::optional<std::string> registrableFileName(const CompressedTableInfo& info) {
    if (info.blockSize != TABLEBASE_BLOCK_SIZE) return std::nullopt;
    const uint64_t entries =
        uint64_t{info.blockCount - 1} * uint64_t(info.blockSize) + uint64_t(info.lastBlockSize);
    for (const std::string_view name : FUZZED_TABLES) {
        const TablebaseDescriptor& table = *tableNamed(name);
        for (int side = 0; side < 2; ++side) {
            if (table.entryCounts[side] == entries)
                return std::string(name) + (side == 0 ? ".nbw.emd" : ".nbb.emd");
        }
    }
    return std::nullopt;
}

void registerAndProbe(const uint8_t* data, size_t size, const CompressedTableInfo& info,
                      const std::string& fileName) {
    const std::string path = fuzzing::writeScratchFile(fileName, reinterpret_cast<const char*>(data), size);
    const TablebaseDescriptor& table = *tableNamed(fileName.substr(0, fileName.find('.')));
    const int side = fileName.ends_with(".nbw.emd") ? 0 : 1;
    if (initTablebases(fuzzing::scratchDirectory()) == 0) {
        ProbeLockGuard lock;
        for (uint64_t block = 0; block < info.blockCount; ++block) {
            for (const uint64_t offset : {uint64_t{0}, uint64_t{TABLEBASE_BLOCK_SIZE - 1}}) {
                const int value = readTableValue(table.id, side, block * TABLEBASE_BLOCK_SIZE + offset);
                if (value != tableValueUnknown) tableValueToScore(value);
            }
        }
    }
    // The next input registers only its own file.
    std::filesystem::remove(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::initializeEngineOnce();
    emptyLogFile();
    if (size == 0) return 0;
    const File file(fmemopen(const_cast<uint8_t*>(data), size, "rb"));
    if (!file) return 0;
    std::unique_ptr<CompressedTableInfo> info;
    if (openCompressedTablebase(&info, file.get()) != 0 || !info) return 0;
    compareEveryBlock(data, *info, file.get());
    if (const std::optional<std::string> name = registrableFileName(*info))
        registerAndProbe(data, size, *info, *name);
    return 0;
}
