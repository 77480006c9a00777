// A compressed table file as a damaged download or a full disk may leave it. Its header is read
// both by the engine and by a plain reader of its own (support/blockreference.h), which must take
// and refuse the same headers and find the same blocks, sizes and distances. Every block the header
// declares is then decoded by the engine's block decoder into a buffer of exactly its plain size,
// where the sanitizer sees a write past the block at once, and compared with the plain decoding of
// the same stored bytes; a shorter decoding must leave the rest of its buffer as it was. A file that
// registration would take is then registered and probed at both ends of every block. A header that
// registration refuses ends the program with its message by design, so such files are only read.
//
// A mutated header would nearly always fail its checksum and reach no decoder, so three inputs in
// four, picked by a hash of their bytes (a run replays), have the checksum of whatever header they
// carry written in before they are read: mutated code lengths, distances and block lengths then
// reach both decoders. The fourth keeps the checksum it carries.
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
// Where a header keeps its size, and the size of the checksum that ends it.
constexpr size_t HEADER_SIZE_FIELD = 64;
constexpr size_t SMALLEST_HEADER = 84;
constexpr size_t CHECKSUM_SIZE = 4;
// One input in this many keeps the checksum it carries.
constexpr uint64_t KEPT_CHECKSUM_SHARE = 4;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "header: %s\n", what);
    std::abort();
}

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

uint32_t bigEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// FNV-1a over the input: which inputs keep their checksum depends on nothing but their bytes.
bool keepsItsChecksum(const uint8_t* data, size_t size) {
    uint64_t hash = 0xcbf29ce484222325;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 0x100000001b3;
    return hash % KEPT_CHECKSUM_SHARE == 0;
}

// Writes the checksum of the header that the file's size field declares, where the file holds it.
void writeHeaderChecksum(std::vector<uint8_t>& file) {
    if (file.size() < HEADER_SIZE_FIELD + 4) return;
    const uint32_t headerSize = bigEndian32(file.data() + HEADER_SIZE_FIELD);
    if (headerSize < SMALLEST_HEADER || headerSize > file.size()) return;
    const size_t checked = headerSize - CHECKSUM_SIZE;
    const uint32_t checksum = testing::checksumPlainly(file.data(), checked);
    for (size_t i = 0; i < CHECKSUM_SIZE; ++i)
        file[checked + i] = static_cast<uint8_t>(checksum >> (8 * (CHECKSUM_SIZE - 1 - i)));
}

// The engine's reading of the header must say what the plain reading says.
void compareHeaders(const CompressedTableInfo& info, const testing::PlainHeader& plain) {
    if (info.blockCount != plain.blockCount()) fail("the block counts differ");
    if (static_cast<uint32_t>(info.blockSize) != plain.blockSize) fail("the block sizes differ");
    if (static_cast<uint32_t>(info.lastBlockSize) != plain.lastBlockSize)
        fail("the last block's sizes differ");
    if (!std::equal(std::begin(info.distances), std::end(info.distances), plain.distances.begin()))
        fail("the match distances differ");
    for (uint32_t block = 0; block <= info.blockCount; ++block) {
        if (compressedBlockOffset(&info, block) != plain.blockStarts[block])
            fail("a block starts elsewhere", block);
    }
    // The engine keeps its code as the symbols of each length in canonical order; a lone symbol
    // has length 1 and is read without bits.
    const HuffmanCode& code = info.mainCode;
    std::array<uint8_t, testing::PLAIN_MAIN_SYMBOLS> lengths{};
    if (code.sortedSymbols.size() == 1) lengths.at(code.sortedSymbols.front()) = 1;
    size_t next = 0;
    for (int length = 1; length < static_cast<int>(std::size(code.lengthCounts)); ++length) {
        for (int i = 0; i < code.lengthCounts[length]; ++i)
            lengths.at(code.sortedSymbols.at(next++)) = static_cast<uint8_t>(length);
    }
    if (lengths != plain.codeLengths) fail("the code lengths differ");
}

// Decodes every block both ways. A block whose stored bytes do not fit the decoder's input area is
// refused by the block reader, and only such a block.
void compareEveryBlock(const uint8_t* data, const CompressedTableInfo& info,
                       const testing::PlainHeader& plain, std::FILE* file) {
    std::unique_ptr<DecodeWorkBlock> work;
    if (allocateDecodeBlock(&work, info.blockSize) != 0) std::abort();
    for (uint32_t block = 0; block < plain.blockCount(); ++block) {
        const size_t plainSize = plain.plainSize(block);
        const uint64_t length = plain.blockStarts[block + 1] - plain.blockStarts[block];
        const bool readable = length <= COMPRESSED_INPUT_AREA_SIZE;

        std::vector<uint8_t> exact(plainSize);
        if (initDecodeBlock(work.get(), info.blockSize, exact.data()) != 0) std::abort();
        if ((readCompressedBlock(work.get(), &info, file, block) == 0) != readable) {
            fail(readable ? "a block of a sound length is refused" : "an over-long block is read", block);
        }
        if (!readable) continue;
        const std::optional<std::vector<uint8_t>> expected =
            testing::decodeBlockPlainly(plain, data, block, plainSize);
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
            testing::decodeBlockPlainly(plain, data, block, part);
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    fuzzing::initializeEngineOnce();
    emptyLogFile();
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(input, input + size);
    if (!keepsItsChecksum(input, size)) writeHeaderChecksum(bytes);
    const File file(fmemopen(bytes.data(), size, "rb"));
    if (!file) return 0;
    std::unique_ptr<CompressedTableInfo> info;
    const bool taken = openCompressedTablebase(&info, file.get()) == 0 && info;
    const std::optional<testing::PlainHeader> plain = testing::readHeaderPlainly(bytes.data(), size);
    if (taken != plain.has_value())
        fail(taken ? "the engine takes a header that the plain reading refuses"
                   : "the engine refuses a header that the plain reading takes");
    if (!taken) return 0;
    compareHeaders(*info, *plain);
    compareEveryBlock(bytes.data(), *info, *plain, file.get());
    if (const std::optional<std::string> name = registrableFileName(*info))
        registerAndProbe(bytes.data(), size, *info, *name);
    return 0;
}
