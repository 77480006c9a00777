// The compressed table format read on its own: checksum, prefix codes, and a whole file decoded
// block by block.
#include "tablebase/compressed.h"
#include "tablebase/blockdecoder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace velmorant {
namespace {

// The checksum polynomial is applied on a clear low bit, so its values are not the usual CRC-32.
TEST(CompressedChecksum, WorkedValues) {
    const auto checksum = [](const std::string& text) {
        return computeTableChecksum(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    EXPECT_EQ(checksum(""), 0u);
    EXPECT_EQ(checksum("a"), 0x17B7BE43u);
    EXPECT_EQ(checksum("abc"), 0xCADBBEC2u);
}

// Only complete codes are accepted; one symbol alone is read without bits.
TEST(CompressedPrefixCode, CompletenessAndSingleSymbol) {
    struct Case {
        std::vector<uint8_t> lengths;
        int error;
    };
    for (const Case& c : std::initializer_list<Case>{
             {{1, 1, 1}, 0x14C06},
             {{1, 2}, 0x14C06},
             {{1, 1, 1, 1}, 0x15006},
             {{1, 2, 2}, 0},
             {{0, 0}, 0},
             {{0, 2}, 0x13E06},
             {{0, 1}, 0},
             {{32, 1}, 0x13406},
         }) {
        HuffmanCode code;
        EXPECT_EQ(buildHuffmanDecodeTable(&code, c.lengths.data(), static_cast<int>(c.lengths.size()), 8),
                  c.error);
    }
    HuffmanCode single;
    const uint8_t lengths[3] = {0, 0, 1};
    ASSERT_EQ(buildHuffmanDecodeTable(&single, lengths, 3, 8), 0);
    const uint8_t bits[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    BitReader reader{bits, 4, 0};
    EXPECT_EQ(decodeSymbol(single, &reader), 2);
    EXPECT_EQ(reader.position, 0u);
}

// Codes longer than the first level are walked canonically: lengths 1, 2, ..., 15, 15.
TEST(CompressedPrefixCode, LongCodesDecodeCanonically) {
    std::vector<uint8_t> lengths;
    for (int length = 1; length <= 15; ++length)
        lengths.push_back(static_cast<uint8_t>(length));
    lengths.push_back(15);
    HuffmanCode code;
    ASSERT_EQ(buildHuffmanDecodeTable(&code, lengths.data(), static_cast<int>(lengths.size()), 8), 0);
    // Symbol 15 is the all-ones code of 15 bits, symbol 14 the same with a last 0, symbol 0 is "0".
    const uint8_t bits[] = {0xFF, 0xFF, 0xFF, 0xF8, 0x00, 0x00, 0x00};
    BitReader reader{bits, sizeof bits, 0};
    EXPECT_EQ(decodeSymbol(code, &reader), 15);
    EXPECT_EQ(decodeSymbol(code, &reader), 14);
    EXPECT_EQ(decodeSymbol(code, &reader), 0);
    EXPECT_EQ(reader.position, 31u);
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Decodes every block of a compressed file into one plain byte string.
bool decodeWholeFile(const std::string& path, std::vector<uint8_t>* plain) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    std::unique_ptr<CompressedTableInfo> info;
    if (openCompressedTablebase(&info, file.get()) != 0) return false;
    std::unique_ptr<DecodeWorkBlock> work;
    if (allocateDecodeBlock(&work, info->blockSize) != 0) return false;
    std::vector<uint8_t> area(COMPRESSED_INPUT_AREA_SIZE + COMPRESSED_OUTPUT_SPARE);
    for (uint32_t block = 0; block < info->blockCount; ++block) {
        const int size = compressedBlockPlainSize(info.get(), block);
        if (initDecodeBlock(work.get(), info->blockSize, area.data()) != 0 ||
            readCompressedBlock(work.get(), info.get(), file.get(), block) != 0 ||
            decompressBlock(work.get(), info.get(), size) != 0) {
            return false;
        }
        plain->insert(plain->end(), area.begin(), area.begin() + size);
    }
    return true;
}

// The independent encoder's file uses every kind of block and code: it must decode in full, to the
// king-and-pawn table's entry count.
TEST(CompressedFile, IndependentKpkDecodesWhole) {
    std::vector<uint8_t> plain;
    ASSERT_TRUE(decodeWholeFile(std::string(VELMORANT_TEST_DATA) + "/kpk.nbw.emd", &plain));
    EXPECT_EQ(plain.size(), 81664u);
}

// Encodes plain bytes with the project's encoder and decodes the file again. The encoder takes only a
// plain file of a table's size, so the bytes are named as the first-named half of a table of theirs.
std::vector<uint8_t> encodedAndDecoded(const std::vector<uint8_t>& plain, const std::string& table,
                                       const std::string& switches = "") {
    const auto directory =
        std::filesystem::temp_directory_path() / ("velmorant-" + table + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const std::string plainPath = (directory / (table + ".nbw")).string();
    const std::string compressedPath = plainPath + ".emd";
    std::vector<uint8_t> decoded;
    {
        File file(std::fopen(plainPath.c_str(), "wb"));
        EXPECT_EQ(std::fwrite(plain.data(), 1, plain.size(), file.get()), plain.size());
    }
    const std::string command =
        std::string(VELMORANT_BINARY_DIR) + "/tbencode " + switches + " " + plainPath + " " + compressedPath;
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(decodeWholeFile(compressedPath, &decoded));
    std::filesystem::remove_all(directory);
    return decoded;
}

// Eight raw blocks in the second half of a group put 65536 bytes between the group's end and its
// ninth block: the block index must still find every block. The rest of the table is zeros.
TEST(CompressedFile, EightRawBlocksInAHalfGroupStayReadable) {
    constexpr size_t blockSize = 8192;
    constexpr size_t kbnkWhiteEntries = 1550620;
    std::vector<uint8_t> plain(kbnkWhiteEntries, 0);
    std::mt19937 random(2024);
    for (size_t i = 8 * blockSize; i < 16 * blockSize; ++i)
        plain[i] = static_cast<uint8_t>(random());
    for (size_t i = 0; i < 8 * blockSize; ++i)
        plain[i] = static_cast<uint8_t>(i % 7);
    EXPECT_TRUE(encodedAndDecoded(plain, "kbnk") == plain);
}

// Two equal bytes make a code of one symbol, which takes no bits: in blocks of two bytes, a table of
// one byte throughout is one stored byte a block, each decoding to both.
TEST(CompressedFile, OneSymbolCodeTakesNoBits) {
    constexpr size_t kpkWhiteEntries = 81664;
    const std::vector<uint8_t> plain(kpkWhiteEntries, 'x');
    EXPECT_TRUE(encodedAndDecoded(plain, "kpk", "--block-bits 1") == plain);
}

}  // namespace
}  // namespace velmorant
