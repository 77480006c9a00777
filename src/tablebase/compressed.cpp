/*
 * Turns the header of a compressed table file into a block index and a ready decode table, then
 * answers where a block starts and how many plain bytes it gives. Opening checks the fixed fields
 * and the sizes they imply before it allocates the header buffer, and compares the checksum before
 * it reads either bit stream. The first stream gives block lengths and match distances, the second
 * the code lengths of the main prefix code. Those code lengths are themselves packed with two
 * small prefix codes, so the table builder and symbol decoder here serve the header as well. The
 * only shared state is the checksum table, built on first use.
 */
#include "tablebase/compressed.h"

#include <sys/types.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "tablebase/blockdecoder.h"

namespace velmorant {

namespace {

// Sites of the error codes; the low byte of each is its kind.
constexpr int ERROR_NO_OUTPUT_PLACE = 0x28407;
constexpr int ERROR_SHORT_FIRST_READ = 0x28802;
constexpr int ERROR_TEXT_LINE = 0x28A02;
constexpr int ERROR_BLOCK_OR_HEADER_SIZE = 0x29106;
constexpr int ERROR_DISTANCE_COUNT = 0x29406;
constexpr int ERROR_FIXED_WORD = 0x29906;
constexpr int ERROR_NO_BLOCKS = 0x29A06;
constexpr int ERROR_HEADER_MEMORY = 0x29B05;
constexpr int ERROR_HEADER_TOO_SHORT = 0x29C06;
constexpr int ERROR_HEADER_REST = 0x29F05;
constexpr int ERROR_CHECKSUM = 0x2A506;
constexpr int ERROR_INFO_MEMORY = 0x2B905;
constexpr int ERROR_BLOCK_LENGTHS = 0x2D006;
constexpr int ERROR_BLOCKS_BEYOND_FILE = 0x2D306;
constexpr int ERROR_CODE_LENGTHS = 0x2E606;
constexpr int ERROR_DECODE_TABLE = 0x2EC06;
constexpr int ERROR_LENGTH_TOO_LONG = 0x13406;
constexpr int ERROR_SINGLE_CODE_LENGTH = 0x13E06;
constexpr int ERROR_OVERFULL_CODE = 0x14C06;
constexpr int ERROR_INCOMPLETE_CODE = 0x15006;
constexpr int ERROR_ZERO_RUN = 0x19606;
constexpr int ERROR_REPEAT_RUN = 0x1C006;

constexpr uint8_t fixedWord[4] = {0x00, 0x40, 0x01, 0xF5};
// The first level has 2^13 = 8192 entries for the main code and 2^8 = 256 for each of the two
// small ones. Codes longer than this go through walkLongCode.
constexpr int MAIN_FIRST_LEVEL_BITS = 13;
constexpr int META_FIRST_LEVEL_BITS = 8;
// The limit lets a length fit the low five bits of a first-level entry and index the 32-element
// arrays of HuffmanCode.
constexpr int MAX_CODE_LENGTH = 31;

uint32_t checksumTable[256];
bool checksumTableBuilt = false;

uint32_t readBigEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// The line is not reproduced from any existing file: what is checked is its shape, 58 printable
// characters, carriage return, line feed and four zero bytes.
bool isTextLineShape(const uint8_t* line) {
    constexpr int printableCount = 58;
    for (int i = 0; i < printableCount; ++i) {
        if (line[i] < 0x20 || line[i] > 0x7E) return false;
    }
    return line[58] == '\r' && line[59] == '\n' && line[60] == 0 && line[61] == 0 && line[62] == 0 &&
           line[63] == 0;
}

// Gives -1 when either call fails. The file is left positioned at its end, so the caller must seek
// before it reads again.
int64_t fileLength(FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    return ftello(file);
}

}  // namespace

// Gives the next 32 bits with the first one at the top and does not move the position. The bits
// may begin inside a byte, so up to five bytes take part.
uint32_t BitReader::peek32() const {
    const uint64_t byte = position >> 3;
    // Away from the end of the stream, the five bytes come as one load.
    if (byte + sizeof(uint64_t) <= size) {
        uint64_t word;
        std::memcpy(&word, data + byte, sizeof word);
        // Streams are most significant bit first, so the first byte has to end up at the top of
        // the word on little-endian machines too.
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        // At position 11 the load starts at byte 1 and three bits are already used: shifting right
        // by 29 drops the bits behind the window, and the cast cuts off those three.
        return static_cast<uint32_t>(word >> (32 - (position & 7)));
    }
    uint64_t window = 0;
    for (uint64_t i = 0; i < 5; ++i) {
        // Bytes past the end enter as zeros and are never read from memory; overrun() reports it
        // only once the position has moved past the end.
        window = window << 8 | (byte + i < size ? data[byte + i] : 0);
    }
    return static_cast<uint32_t>(window >> (8 - (position & 7)));
}

uint32_t BitReader::take(int bits) {
    // A zero width must leave here, because the shift below would then be by 32, which is
    // undefined for a 32-bit value.
    if (bits == 0) return 0;
    const uint32_t value = peek32() >> (32 - bits);
    position += static_cast<uint64_t>(bits);
    return value;
}

void initChecksumTable() {
    if (checksumTableBuilt) return;
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int step = 0; step < 8; ++step) {
            c = (c >> 1) ^ ((c & 1) == 0 ? 0xEDB88320u : 0u);
        }
        checksumTable[i] = c;
    }
    checksumTableBuilt = true;
}

// The running value starts at 0 and is returned as it stands, so an empty range gives 0.
uint32_t computeTableChecksum(const uint8_t* data, uint64_t length) {
    initChecksumTable();
    uint32_t crc = 0;
    for (uint64_t i = 0; i < length; ++i) {
        crc = (crc >> 8) ^ checksumTable[(crc ^ data[i]) & 0xFF];
    }
    return crc;
}

// Returns 0 or an error code. A code of two or more symbols must be complete, so that every bit
// pattern leads to a symbol; codes are then handed out in canonical order, by length and within a
// length by symbol number. Lengths 1, 2, 2 give the codes 0, 10 and 11.
int buildHuffmanDecodeTable(HuffmanCode* code, const uint8_t* lengths, int count, int firstLevelBits) {
    *code = HuffmanCode{};
    code->firstLevelBits = firstLevelBits;
    code->firstLevel.assign(size_t{1} << firstLevelBits, 0);
    int used = 0;
    int onlySymbol = 0;
    for (int symbol = 0; symbol < count; ++symbol) {
        if (lengths[symbol] > MAX_CODE_LENGTH) return ERROR_LENGTH_TOO_LONG;
        if (lengths[symbol] != 0) {
            ++code->lengthCounts[lengths[symbol]];
            ++used;
            onlySymbol = symbol;
        }
    }
    // An empty code reads as symbol 0 without taking bits, a one-symbol code likewise as its symbol.
    if (used == 0) return 0;
    if (used == 1) {
        if (lengths[onlySymbol] != 1) return ERROR_SINGLE_CODE_LENGTH;
        // The length bits of each entry stay 0, so the decoder yields the symbol without moving
        // its position.
        std::fill(code->firstLevel.begin(), code->firstLevel.end(), onlySymbol << 5);
        // With the count cleared, walkLongCode finds no code of length 1 here.
        code->lengthCounts[1] = 0;
        code->sortedSymbols.push_back(static_cast<uint16_t>(onlySymbol));
        return 0;
    }
    // Completeness is checked from the longest length upwards: nodes of one length pair up into
    // half as many parents, which join the codes one bit shorter. An odd number leaves a node
    // without a partner, and a complete code ends in exactly one root. For lengths 1, 2, 2 the two
    // long codes make one node, and with the short code that is two, giving one root.
    uint64_t running = 0;
    for (int length = MAX_CODE_LENGTH; length >= 1; --length) {
        running += static_cast<uint64_t>(code->lengthCounts[length]);
        if (running & 1) return ERROR_OVERFULL_CODE;
        running >>= 1;
    }
    if (running != 1) return ERROR_INCOMPLETE_CODE;

    uint32_t nextCode[MAX_CODE_LENGTH + 2] = {};
    uint32_t value = 0;
    for (int length = 1; length <= MAX_CODE_LENGTH; ++length) {
        // The first code of a length follows the last code one bit shorter, with a zero appended.
        // For lengths 1, 2, 2 the first code of length 2 is (0 + 1) << 1 = 2, binary 10.
        value = (value + static_cast<uint32_t>(code->lengthCounts[length - 1])) << 1;
        nextCode[length] = value;
        code->firstCodes[length] = value;
        code->shorterCount[length] =
            code->shorterCount[length - 1] + static_cast<uint32_t>(code->lengthCounts[length - 1]);
    }
    // This order must match the one in which codes are handed out below, since walkLongCode turns
    // a code's distance from the first of its length into an index here.
    for (int length = 1; length <= MAX_CODE_LENGTH; ++length) {
        for (int symbol = 0; symbol < count; ++symbol) {
            if (lengths[symbol] == length) code->sortedSymbols.push_back(static_cast<uint16_t>(symbol));
        }
    }
    for (int symbol = 0; symbol < count; ++symbol) {
        const int length = lengths[symbol];
        if (length == 0) continue;
        const uint32_t bits = nextCode[length]++;
        if (length <= firstLevelBits) {
            // A short code owns every index that begins with its bits. With 8 first-level bits,
            // the code 10 fills entries 128 to 191.
            const uint32_t first = bits << (firstLevelBits - length);
            const uint32_t last = (bits + 1) << (firstLevelBits - length);
            for (uint32_t t = first; t < last; ++t)
                code->firstLevel[t] = symbol << 5 | length;
        } else {
            // Longer codes sharing the same first bits all mark the same entry, which only tells
            // the decoder to go on with the walk.
            code->firstLevel[bits >> (length - firstLevelBits)] = -1;
        }
    }
    return 0;
}

int walkLongCode(const HuffmanCode& code, uint32_t window, int* length, int shortest) {
    for (int bits = shortest; bits <= MAX_CODE_LENGTH; ++bits) {
        // The subtraction is unsigned: a prefix below the first code of this length wraps to a
        // huge number and fails the comparison, so one test covers both ends of the range.
        const uint32_t offset = (window >> (32 - bits)) - code.firstCodes[bits];
        if (offset < static_cast<uint32_t>(code.lengthCounts[bits])) {
            *length = bits;
            return code.sortedSymbols[code.shorterCount[bits] + offset];
        }
    }
    return -1;
}

int decodeSymbol(const HuffmanCode& code, BitReader* reader) {
    const uint32_t window = reader->peek32();
    const int32_t entry = code.firstLevel[window >> (32 - code.firstLevelBits)];
    if (entry >= 0) {
        reader->position += static_cast<uint64_t>(entry & 31);
        return entry >> 5;
    }
    int length = 0;
    // The first level has ruled out the shorter codes. If nothing matches, length stays 0, the
    // position does not move and the caller gets -1.
    const int symbol = walkLongCode(code, window, &length, code.firstLevelBits + 1);
    reader->position += static_cast<uint64_t>(length);
    return symbol;
}

// A leading 1 bit means that all lengths are zero. Up to 128 lengths are stored as plain numbers
// of one width; a larger set is run-coded with two prefix codes, whose own lengths come from the
// recursive call in the plain form, so the recursion is one level deep.
int readHuffmanCodeLengths(BitReader* reader, uint8_t* lengths, int count) {
    std::fill(lengths, lengths + count, 0);
    if (reader->take(1) == 1) return 0;
    if (count <= COMPRESSED_META_SYMBOLS) {
        const int width = static_cast<int>(reader->take(5));
        int i = 0;
        while (i < count) {
            const uint32_t value = reader->take(width);
            // Too large a value is held at 32, which buildHuffmanDecodeTable refuses. Cast
            // directly to a byte, 256 would turn into 0 and pass as an unused symbol.
            lengths[i++] = static_cast<uint8_t>(std::min<uint32_t>(value, MAX_CODE_LENGTH + 1));
            if (value == 0) {
                // A zero is followed by four bits counting further zeros, so one entry can cover
                // up to 16 symbols.
                const int zeros = static_cast<int>(reader->take(4));
                if (i + zeros > count) return ERROR_ZERO_RUN;
                i += zeros;
            }
            // Past its end the stream reads as zeros, which would look like valid lengths, so the
            // overrun is checked after each entry.
            if (reader->overrun()) return ERROR_ZERO_RUN;
        }
        return 0;
    }
    uint8_t metaLengths[COMPRESSED_META_SYMBOLS];
    if (const int error = readHuffmanCodeLengths(reader, metaLengths, COMPRESSED_META_SYMBOLS)) return error;
    HuffmanCode lengthCode;
    HuffmanCode runCode;
    constexpr int half = COMPRESSED_META_SYMBOLS / 2;
    // The 128 lengths hold two codes of 64 symbols: the first half says which length comes next,
    // the second how often it repeats.
    if (const int error = buildHuffmanDecodeTable(&lengthCode, metaLengths, half, META_FIRST_LEVEL_BITS)) {
        return error;
    }
    if (const int error =
            buildHuffmanDecodeTable(&runCode, metaLengths + half, half, META_FIRST_LEVEL_BITS)) {
        return error;
    }
    int i = 0;
    while (i < count) {
        const int e = decodeSymbol(lengthCode, reader);
        if (e < 0) return ERROR_REPEAT_RUN;
        // Symbols 0 to 31 are one length each; 32 to 63 start a run of the length e - 32.
        if (e < 32) {
            lengths[i++] = static_cast<uint8_t>(e);
        } else {
            const int f = decodeSymbol(runCode, reader);
            if (f < 0) return ERROR_REPEAT_RUN;
            // Runs of 2 to 33 are coded directly. From 32 on, f - 32 extra bits follow: 32 gives
            // 34, 33 gives 35 or 36, and 34 gives 37 to 40. The sum is kept in 64 bits because f =
            // 63 goes beyond 2^31.
            const uint64_t run =
                f < 32 ? static_cast<uint64_t>(f) + 2 : (uint64_t{1} << (f - 32)) + reader->take(f - 32) + 33;
            if (static_cast<uint64_t>(i) + run > static_cast<uint64_t>(count)) return ERROR_REPEAT_RUN;
            std::fill(lengths + i, lengths + i + run, static_cast<uint8_t>(e - 32));
            i += static_cast<int>(run);
        }
        if (reader->overrun()) return ERROR_REPEAT_RUN;
    }
    return 0;
}

int openCompressedTablebase(std::unique_ptr<CompressedTableInfo>* out, FILE* file) {
    if (out == nullptr) return ERROR_NO_OUTPUT_PLACE;
    initChecksumTable();
    out->reset();

    uint8_t fixed[COMPRESSED_HEADER_FIXED_SIZE];
    if (std::fread(fixed, 1, sizeof fixed, file) != sizeof fixed) return ERROR_SHORT_FIRST_READ;
    if (!isTextLineShape(fixed)) return ERROR_TEXT_LINE;

    const auto headerSize = static_cast<int32_t>(readBigEndian32(fixed + 64));
    const int log2BlockSize = fixed[70];
    // The smallest header is the 80 fixed bytes and a 4-byte checksum. The size is read as signed,
    // so a value with its top bit set is negative and fails here too.
    if (log2BlockSize > 16 || headerSize < 84) return ERROR_BLOCK_OR_HEADER_SIZE;
    if (fixed[71] != COMPRESSED_DISTANCE_COUNT) return ERROR_DISTANCE_COUNT;
    const uint64_t blockCount = readBigEndian32(fixed + 72);
    if (std::memcmp(fixed + 76, fixedWord, sizeof fixedWord) != 0) return ERROR_FIXED_WORD;
    if (blockCount == 0) return ERROR_NO_BLOCKS;

    // The header must hold the block records, both bit streams and the checksum it declares.
    const uint64_t recordsEnd = COMPRESSED_HEADER_FIXED_SIZE + 8 * blockCount;
    // The first stream holds blockCount + 1 lengths and 24 distances, each log2BlockSize bits
    // wide, rounded up to whole bytes. With 13 bits and 3 blocks that is 364 bits, or 46 bytes.
    const uint64_t stream1Bytes = (static_cast<uint64_t>(log2BlockSize) * (blockCount + 25) + 7) / 8;
    const uint64_t stream2Start = recordsEnd + stream1Bytes;
    const auto size = static_cast<uint64_t>(headerSize);
    // At least one byte of the second stream and the four checksum bytes must follow. This also
    // ties blockCount to the header size, which limits the vectors sized from it below.
    if (stream2Start + 1 + 4 > size) return ERROR_HEADER_TOO_SHORT;

    const int64_t length = fileLength(file);
    // Compared before the allocation, so a header claiming more than the file holds costs no
    // memory.
    if (length < 0 || static_cast<uint64_t>(length) < size) return ERROR_HEADER_REST;
    std::unique_ptr<uint8_t[]> header(new (std::nothrow) uint8_t[size]);
    if (!header) return ERROR_HEADER_MEMORY;
    std::memcpy(header.get(), fixed, sizeof fixed);
    // Measuring the length moved the file position to the end, so the read has to seek back to the
    // byte after the fixed part.
    if (fseeko(file, COMPRESSED_HEADER_FIXED_SIZE, SEEK_SET) != 0 ||
        std::fread(header.get() + COMPRESSED_HEADER_FIXED_SIZE, 1, size - COMPRESSED_HEADER_FIXED_SIZE,
                   file) != size - COMPRESSED_HEADER_FIXED_SIZE) {
        return ERROR_HEADER_REST;
    }
    // The checksum is the last four bytes, high byte first, and covers everything before them.
    if (computeTableChecksum(header.get(), size - 4) != readBigEndian32(header.get() + size - 4)) {
        return ERROR_CHECKSUM;
    }

    std::vector<uint64_t> scratch;
    auto info = std::unique_ptr<CompressedTableInfo>(new (std::nothrow) CompressedTableInfo);
    if (!info) return ERROR_INFO_MEMORY;
    scratch.resize(blockCount + 1);

    // Both bit streams lie before the checksum.
    const uint64_t streamsEnd = size - 4;
    const uint32_t fullBlock = uint32_t{1} << log2BlockSize;
    BitReader lengthsReader{header.get() + recordsEnd, streamsEnd - recordsEnd, 0};
    // One entry more than there are blocks: the extra one is the plain size of the last block.
    for (uint64_t i = 0; i <= blockCount; ++i) {
        const uint32_t value = lengthsReader.take(log2BlockSize);
        // A full block does not fit the field, so 0 stands for it: 13 bits reach 8191, and 8192 is
        // written as 0.
        scratch[i] = value == 0 ? fullBlock : value;
    }
    for (uint32_t& distance : info->distances) {
        const uint32_t value = lengthsReader.take(log2BlockSize);
        distance = value == 0 ? fullBlock : value;
    }
    if (lengthsReader.overrun()) return ERROR_HEADER_TOO_SHORT;

    BitReader codeReader{header.get() + stream2Start, streamsEnd - stream2Start, 0};
    uint8_t mainLengths[COMPRESSED_MAIN_SYMBOLS];
    if (readHuffmanCodeLengths(&codeReader, mainLengths, COMPRESSED_MAIN_SYMBOLS) != 0 ||
        codeReader.overrun()) {
        return ERROR_CODE_LENGTHS;
    }
    if (buildHuffmanDecodeTable(&info->mainCode, mainLengths, COMPRESSED_MAIN_SYMBOLS,
                                MAIN_FIRST_LEVEL_BITS) != 0) {
        return ERROR_DECODE_TABLE;
    }
    // Must follow the build, as it rearranges the finished first level; decodeSymbol cannot be
    // used on this code afterwards.
    layOutForBlocks(&info->mainCode);

    // Taken out before the loop below replaces the lengths with offsets.
    info->lastBlockSize = static_cast<int>(scratch[blockCount]);
    scratch[blockCount] = 0;
    uint64_t offset = size;
    // Each length is swapped for the offset where its block starts, the first right after the
    // header. A header of 200 bytes with blocks of 100 and 50 gives 200, 300 and, as the end of
    // the data, 350.
    for (uint64_t i = 0; i <= blockCount; ++i) {
        const uint64_t blockLength = scratch[i];
        scratch[i] = offset;
        offset += blockLength;
    }
    // Offsets are 32-bit numbers in this format, and a file cut short would lose its last blocks.
    if (scratch[blockCount] > UINT32_MAX) return ERROR_BLOCK_LENGTHS;
    if (scratch[blockCount] > static_cast<uint64_t>(length)) return ERROR_BLOCKS_BEYOND_FILE;

    // Besides the start of each group there is one closing entry, the end of the data, so that
    // blocks in the upper half of the last group also have a group end to count back from. With 20
    // blocks the entries are the offsets of 0, 16 and 20.
    const uint64_t groups = (blockCount >> 4) + 2;
    info->groupOffsets.assign(groups, 0);
    info->blockDeltas.assign(blockCount + 1, 0);
    for (uint64_t g = 0; 16 * g <= blockCount; ++g) {
        info->groupOffsets[g] = static_cast<uint32_t>(scratch[16 * g]);
    }
    info->groupOffsets[groups - 1] = static_cast<uint32_t>(scratch[blockCount]);
    for (uint64_t i = 0; i <= blockCount; ++i) {
        // Bit 3 of the number selects the half of the group: block 3 counts forward from the start
        // of group 0, block 10 back from the start of group 1. compressedBlockOffset must make the
        // same choice.
        info->blockDeltas[i] = (i & 8) == 0
                                   ? static_cast<uint32_t>(scratch[i] - info->groupOffsets[i >> 4])
                                   : static_cast<uint32_t>(info->groupOffsets[(i >> 4) + 1] - scratch[i]);
    }
    info->blockSize = static_cast<int>(fullBlock);
    info->blockCount = static_cast<uint32_t>(blockCount);
    *out = std::move(info);
    return 0;
}

// Undoes the split made when the index was built. The block number may be at most blockCount; the
// length of block n in the file is the offset of n + 1 less that of n.
uint64_t compressedBlockOffset(const CompressedTableInfo* info, uint32_t block) {
    if ((block & 8) == 0) return uint64_t{info->groupOffsets[block >> 4]} + info->blockDeltas[block];
    return uint64_t{info->groupOffsets[(block >> 4) + 1]} - info->blockDeltas[block];
}

int compressedBlockPlainSize(const CompressedTableInfo* info, uint32_t block) {
    // Only the last block may differ from the common size.
    return block + 1 == info->blockCount ? info->lastBlockSize : info->blockSize;
}
}  // namespace velmorant
