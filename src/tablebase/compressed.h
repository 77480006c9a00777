// Compressed table files: a checked header, then independently compressed blocks of 8192 plain
// bytes, so the block cache can fetch any one block with one seek and one read. This is the header
// and its block index; blockdecoder.h reads and decodes the blocks.
//
// Each block is an LZ77 stream whose literals, match lengths and distance slots share one canonical
// prefix code kept in the header, together with the 24 match distances and the length of every
// block. Everything read from a file is bounded by what the file declares and holds: a header whose
// numbers do not add up, or a file shorter than the blocks it declares, is a broken file, and a
// block whose bits or matches reach outside it gives no value rather than stale or foreign bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace velmorant {

// Error codes are (site << 8) | kind; registration prints by the kind.
constexpr int COMPRESSED_READ_ERROR = 2;
constexpr int COMPRESSED_OUT_OF_MEMORY = 5;
constexpr int COMPRESSED_BROKEN_FILE = 6;
constexpr int COMPRESSED_WRONG_USE = 7;

constexpr int errorKind(int code) {
    return code & 0xFF;
}

// The fixed first 80 bytes of every compressed file.
constexpr int COMPRESSED_HEADER_FIXED_SIZE = 80;
constexpr int COMPRESSED_TEXT_LINE_SIZE = 64;
constexpr int COMPRESSED_DISTANCE_COUNT = 24;
constexpr int COMPRESSED_MAIN_SYMBOLS = 1024;
constexpr int COMPRESSED_META_SYMBOLS = 128;

// A canonical prefix code ready for decoding: a first-level table over the next firstLevelBits bits
// and, for the rare longer codes, the canonical counts and symbols to finish the walk (a code of
// one symbol keeps it there too).
struct HuffmanCode {
    int firstLevelBits = 0;
    std::vector<int32_t> firstLevel;  // symbol << 5 | length, or -1 for a longer code
    int lengthCounts[32] = {};
    // For each length, its first canonical code and how many symbols have shorter codes.
    uint32_t firstCodes[32] = {};
    uint32_t shorterCount[32] = {};
    std::vector<uint16_t> sortedSymbols;
};

// What registration keeps of one compressed extent file.
struct CompressedTableInfo {
    // The code of the blocks' symbols; its first level is laid out for the block decoder (see
    // blockdecoder.cpp), not as symbol << 5 | length.
    HuffmanCode mainCode;
    uint32_t distances[COMPRESSED_DISTANCE_COUNT] = {};
    // The block index: every 16th block's offset, and per block its distance to the nearer group
    // end. Deltas are kept in 32 bits: eight raw blocks of a half-group already need 65536.
    std::vector<uint32_t> groupOffsets;
    std::vector<uint32_t> blockDeltas;
    int blockSize = 0;
    int lastBlockSize = 0;
    uint32_t blockCount = 0;
};

// Reads the header of an open file from its start and builds the info (*out is null on failure).
int openCompressedTablebase(std::unique_ptr<CompressedTableInfo>* out, FILE* file);

// The file offset of block n (n = blockCount gives the end of the last block).
uint64_t compressedBlockOffset(const CompressedTableInfo* info, uint32_t block);

// Plain size of block n of the file.
int compressedBlockPlainSize(const CompressedTableInfo* info, uint32_t block);

// MSB-first reader over a bounded byte range; bits beyond the range read as zero and mark the read
// as overrun, so a stream that claims more bits than it holds is caught after the fact.
struct BitReader {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;  // in bits

    uint32_t peek32() const;
    uint32_t take(int bits);
    bool overrun() const { return position > size * 8; }
};

int buildHuffmanDecodeTable(HuffmanCode* code, const uint8_t* lengths, int count, int firstLevelBits);
int readHuffmanCodeLengths(BitReader* reader, uint8_t* lengths, int count);
int decodeSymbol(const HuffmanCode& code, BitReader* reader);
// A code of at least shortest bits, its bits at the top of window, found by the canonical first
// code of each length: gives the symbol and sets length, or -1 when no code of up to 31 bits matches.
int walkLongCode(const HuffmanCode& code, uint32_t window, int* length, int shortest);

void initChecksumTable();
uint32_t computeTableChecksum(const uint8_t* data, uint64_t length);

}  // namespace velmorant
