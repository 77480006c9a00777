#include "tablebase/compressed.h"

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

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
constexpr int ERROR_NO_WORK_PLACE = 0x31F07;
constexpr int ERROR_WORK_MEMORY = 0x32205;
constexpr int ERROR_WORK_INIT = 0x32507;
constexpr int ERROR_NO_WORK_BLOCK = 0x30F07;
constexpr int ERROR_WORK_TAG = 0x33307;
constexpr int ERROR_BLOCK_NUMBER = 0x33607;
constexpr int ERROR_BLOCK_LENGTH = 0x33906;
constexpr int ERROR_BLOCK_SEEK = 0x34102;
constexpr int ERROR_BLOCK_READ = 0x34302;
constexpr int ERROR_DECODE_TAG = 0x35907;
constexpr int ERROR_DECODE_SIZE = 0x35C07;
constexpr int ERROR_BLOCK_STREAM = 0x36006;

constexpr uint8_t fixedWord[4] = {0x00, 0x40, 0x01, 0xF5};
constexpr int MAIN_FIRST_LEVEL_BITS = 13;
constexpr int META_FIRST_LEVEL_BITS = 8;
constexpr int MAX_CODE_LENGTH = 31;
constexpr int FIRST_MATCH_SYMBOL = 256;
constexpr int LONGEST_SHORT_LENGTH_CODE = 14;

// The extra bits after a symbol of the block stream: only long match lengths have any.
int lengthExtraBits(int symbol) {
    const int lengthCode = symbol & 31;
    return symbol >= FIRST_MATCH_SYMBOL && lengthCode > LONGEST_SHORT_LENGTH_CODE
               ? lengthCode - LONGEST_SHORT_LENGTH_CODE
               : 0;
}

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

int64_t fileLength(FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    return ftello(file);
}

}  // namespace

uint32_t BitReader::peek32() const {
    const uint64_t byte = position >> 3;
    // Away from the end of the stream, the five bytes come as one load.
    if (byte + sizeof(uint64_t) <= size) {
        uint64_t word;
        std::memcpy(&word, data + byte, sizeof word);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        return static_cast<uint32_t>(word >> (32 - (position & 7)));
    }
    uint64_t window = 0;
    for (uint64_t i = 0; i < 5; ++i) {
        window = window << 8 | (byte + i < size ? data[byte + i] : 0);
    }
    return static_cast<uint32_t>(window >> (8 - (position & 7)));
}

uint32_t BitReader::take(int bits) {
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

uint32_t computeTableChecksum(const uint8_t* data, uint64_t length) {
    initChecksumTable();
    uint32_t crc = 0;
    for (uint64_t i = 0; i < length; ++i) {
        crc = (crc >> 8) ^ checksumTable[(crc ^ data[i]) & 0xFF];
    }
    return crc;
}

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
        std::fill(code->firstLevel.begin(), code->firstLevel.end(), onlySymbol << 5);
        code->lengthCounts[1] = 0;
        code->sortedSymbols.push_back(static_cast<uint16_t>(onlySymbol));
        return 0;
    }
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
        value = (value + static_cast<uint32_t>(code->lengthCounts[length - 1])) << 1;
        nextCode[length] = value;
        code->firstCodes[length] = value;
        code->shorterCount[length] =
            code->shorterCount[length - 1] + static_cast<uint32_t>(code->lengthCounts[length - 1]);
    }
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
            const uint32_t first = bits << (firstLevelBits - length);
            const uint32_t last = (bits + 1) << (firstLevelBits - length);
            for (uint32_t t = first; t < last; ++t)
                code->firstLevel[t] = symbol << 5 | length;
        } else {
            code->firstLevel[bits >> (length - firstLevelBits)] = -1;
        }
    }
    return 0;
}

namespace {

// A code of at least shortest bits, its bits at the top of window: the first length whose codes
// hold the window's top bits, by the canonical first code of each length. Gives the symbol and
// sets length, or -1 when no code of up to 31 bits matches.
int walkLongCode(const HuffmanCode& code, uint32_t window, int* length, int shortest) {
    for (int bits = shortest; bits <= MAX_CODE_LENGTH; ++bits) {
        const uint32_t offset = (window >> (32 - bits)) - code.firstCodes[bits];
        if (offset < static_cast<uint32_t>(code.lengthCounts[bits])) {
            *length = bits;
            return code.sortedSymbols[code.shorterCount[bits] + offset];
        }
    }
    return -1;
}

}  // namespace

int decodeSymbol(const HuffmanCode& code, BitReader* reader) {
    const uint32_t window = reader->peek32();
    const int32_t entry = code.firstLevel[window >> (32 - code.firstLevelBits)];
    if (entry >= 0) {
        reader->position += static_cast<uint64_t>(entry & 31);
        return entry >> 5;
    }
    int length = 0;
    const int symbol = walkLongCode(code, window, &length, code.firstLevelBits + 1);
    reader->position += static_cast<uint64_t>(length);
    return symbol;
}

int readHuffmanCodeLengths(BitReader* reader, uint8_t* lengths, int count) {
    std::fill(lengths, lengths + count, 0);
    if (reader->take(1) == 1) return 0;
    if (count <= COMPRESSED_META_SYMBOLS) {
        const int width = static_cast<int>(reader->take(5));
        int i = 0;
        while (i < count) {
            const uint32_t value = reader->take(width);
            lengths[i++] = static_cast<uint8_t>(std::min<uint32_t>(value, MAX_CODE_LENGTH + 1));
            if (value == 0) {
                const int zeros = static_cast<int>(reader->take(4));
                if (i + zeros > count) return ERROR_ZERO_RUN;
                i += zeros;
            }
            if (reader->overrun()) return ERROR_ZERO_RUN;
        }
        return 0;
    }
    uint8_t metaLengths[COMPRESSED_META_SYMBOLS];
    if (const int error = readHuffmanCodeLengths(reader, metaLengths, COMPRESSED_META_SYMBOLS)) return error;
    HuffmanCode lengthCode;
    HuffmanCode runCode;
    constexpr int half = COMPRESSED_META_SYMBOLS / 2;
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
        if (e < 32) {
            lengths[i++] = static_cast<uint8_t>(e);
        } else {
            const int f = decodeSymbol(runCode, reader);
            if (f < 0) return ERROR_REPEAT_RUN;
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

namespace {

// The main code's first-level entries as the block decoder reads them, so that a literal or a
// short match needs no arithmetic on its symbol:
//   bits 0 to 5    the bits to step over: the code and its extra bits, or two literals' codes;
//   bits 6 to 10   the distance slot, symbol >> 5 (0 for literals);
//   bits 11 to 14  the bytes written: 1 or 2 literals, a match of up to a word, 0 for a longer match;
//   bits 15 to 30  the literal bytes, the first lowest; for a longer match its symbol and, from
//                  bit 25, its code's length; 0 for a short match.
// A longer code stays -1.
constexpr int BLOCK_SLOT_SHIFT = 6;
constexpr int BLOCK_COPIED_SHIFT = 11;
constexpr int BLOCK_PAYLOAD_SHIFT = 15;
constexpr int LONGEST_WORD_LENGTH_CODE = 7;

int blockEntry(int symbol, int length) {
    const int taken = length + lengthExtraBits(symbol);
    if (symbol < FIRST_MATCH_SYMBOL) return taken | 1 << BLOCK_COPIED_SHIFT | symbol << BLOCK_PAYLOAD_SHIFT;
    const int lengthCode = symbol & 31;
    const int slot = (symbol >> 5) << BLOCK_SLOT_SHIFT;
    if (lengthCode <= LONGEST_WORD_LENGTH_CODE) return taken | slot | (lengthCode + 1) << BLOCK_COPIED_SHIFT;
    return taken | slot | (symbol | length << 10) << BLOCK_PAYLOAD_SHIFT;
}

// Where a literal's code leaves room in the first level for a whole second literal's code, the
// entry gives both.
void layOutForBlocks(HuffmanCode* code) {
    const std::vector<int32_t> single = code->firstLevel;
    const int bits = code->firstLevelBits;
    const uint32_t mask = (uint32_t{1} << bits) - 1;
    for (uint32_t t = 0; t <= mask; ++t) {
        const int32_t first = single[t];
        if (first < 0) continue;
        const int firstLength = first & 31;
        code->firstLevel[t] = blockEntry(first >> 5, firstLength);
        if ((first >> 5) >= FIRST_MATCH_SYMBOL || firstLength == 0 || firstLength >= bits) continue;
        const int32_t second = single[(t << firstLength) & mask];
        const int secondLength = second & 31;
        if (second < 0 || (second >> 5) >= FIRST_MATCH_SYMBOL || secondLength == 0 ||
            firstLength + secondLength > bits) {
            continue;
        }
        code->firstLevel[t] = (firstLength + secondLength) | 2 << BLOCK_COPIED_SHIFT |
                              ((first >> 5) | (second >> 5) << 8) << BLOCK_PAYLOAD_SHIFT;
    }
}

}  // namespace

int openCompressedTablebase(std::unique_ptr<CompressedTableInfo>* out, FILE* file) {
    if (out == nullptr) return ERROR_NO_OUTPUT_PLACE;
    initChecksumTable();
    out->reset();

    uint8_t fixed[COMPRESSED_HEADER_FIXED_SIZE];
    if (std::fread(fixed, 1, sizeof fixed, file) != sizeof fixed) return ERROR_SHORT_FIRST_READ;
    if (!isTextLineShape(fixed)) return ERROR_TEXT_LINE;

    const auto headerSize = static_cast<int32_t>(readBigEndian32(fixed + 64));
    const int log2BlockSize = fixed[70];
    if (log2BlockSize > 16 || headerSize < 84) return ERROR_BLOCK_OR_HEADER_SIZE;
    if (fixed[71] != COMPRESSED_DISTANCE_COUNT) return ERROR_DISTANCE_COUNT;
    const uint64_t blockCount = readBigEndian32(fixed + 72);
    if (std::memcmp(fixed + 76, fixedWord, sizeof fixedWord) != 0) return ERROR_FIXED_WORD;
    if (blockCount == 0) return ERROR_NO_BLOCKS;

    // The header must hold the block records, both bit streams and the checksum it declares.
    const uint64_t recordsEnd = COMPRESSED_HEADER_FIXED_SIZE + 8 * blockCount;
    const uint64_t stream1Bytes = (static_cast<uint64_t>(log2BlockSize) * (blockCount + 25) + 7) / 8;
    const uint64_t stream2Start = recordsEnd + stream1Bytes;
    const auto size = static_cast<uint64_t>(headerSize);
    if (stream2Start + 1 + 4 > size) return ERROR_HEADER_TOO_SHORT;

    const int64_t length = fileLength(file);
    if (length < 0 || static_cast<uint64_t>(length) < size) return ERROR_HEADER_REST;
    std::unique_ptr<uint8_t[]> header(new (std::nothrow) uint8_t[size]);
    if (!header) return ERROR_HEADER_MEMORY;
    std::memcpy(header.get(), fixed, sizeof fixed);
    if (fseeko(file, COMPRESSED_HEADER_FIXED_SIZE, SEEK_SET) != 0 ||
        std::fread(header.get() + COMPRESSED_HEADER_FIXED_SIZE, 1, size - COMPRESSED_HEADER_FIXED_SIZE,
                   file) != size - COMPRESSED_HEADER_FIXED_SIZE) {
        return ERROR_HEADER_REST;
    }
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
    for (uint64_t i = 0; i <= blockCount; ++i) {
        const uint32_t value = lengthsReader.take(log2BlockSize);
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
    layOutForBlocks(&info->mainCode);

    info->lastBlockSize = static_cast<int>(scratch[blockCount]);
    scratch[blockCount] = 0;
    uint64_t offset = size;
    for (uint64_t i = 0; i <= blockCount; ++i) {
        const uint64_t blockLength = scratch[i];
        scratch[i] = offset;
        offset += blockLength;
    }
    // Offsets are 32-bit numbers in this format, and a file cut short would lose its last blocks.
    if (scratch[blockCount] > UINT32_MAX) return ERROR_BLOCK_LENGTHS;
    if (scratch[blockCount] > static_cast<uint64_t>(length)) return ERROR_BLOCKS_BEYOND_FILE;

    const uint64_t groups = (blockCount >> 4) + 2;
    info->groupOffsets.assign(groups, 0);
    info->blockDeltas.assign(blockCount + 1, 0);
    for (uint64_t g = 0; 16 * g <= blockCount; ++g) {
        info->groupOffsets[g] = static_cast<uint32_t>(scratch[16 * g]);
    }
    info->groupOffsets[groups - 1] = static_cast<uint32_t>(scratch[blockCount]);
    for (uint64_t i = 0; i <= blockCount; ++i) {
        info->blockDeltas[i] = (i & 8) == 0
                                   ? static_cast<uint32_t>(scratch[i] - info->groupOffsets[i >> 4])
                                   : static_cast<uint32_t>(info->groupOffsets[(i >> 4) + 1] - scratch[i]);
    }
    info->blockSize = static_cast<int>(fullBlock);
    info->blockCount = static_cast<uint32_t>(blockCount);
    *out = std::move(info);
    return 0;
}

uint64_t compressedBlockOffset(const CompressedTableInfo* info, uint32_t block) {
    if ((block & 8) == 0) return uint64_t{info->groupOffsets[block >> 4]} + info->blockDeltas[block];
    return uint64_t{info->groupOffsets[(block >> 4) + 1]} - info->blockDeltas[block];
}

int compressedBlockPlainSize(const CompressedTableInfo* info, uint32_t block) {
    return block + 1 == info->blockCount ? info->lastBlockSize : info->blockSize;
}

int allocateDecodeBlock(std::unique_ptr<DecodeWorkBlock>* out, int blockSize) {
    if (out == nullptr) return ERROR_NO_WORK_PLACE;
    *out = std::unique_ptr<DecodeWorkBlock>(new (std::nothrow) DecodeWorkBlock);
    if (!*out) return ERROR_WORK_MEMORY;
    return initDecodeBlock(out->get(), blockSize, nullptr) == 0 ? 0 : ERROR_WORK_INIT;
}

int initDecodeBlock(DecodeWorkBlock* work, int blockSize, uint8_t* destination) {
    if (work == nullptr) return ERROR_NO_WORK_BLOCK;
    work->tag = DECODE_WORK_BLOCK_TAG;
    work->plainSize = blockSize;
    work->destination = destination;
    work->bytesPresent = 0;
    work->inputLength = 0;
    return 0;
}

int readCompressedBlock(DecodeWorkBlock* work, const CompressedTableInfo* info, FILE* file, uint32_t n) {
    if (work->tag != DECODE_WORK_BLOCK_TAG) return ERROR_WORK_TAG;
    if (n >= info->blockCount) return ERROR_BLOCK_NUMBER;
    const int plainSize = compressedBlockPlainSize(info, n);
    const uint64_t offset = compressedBlockOffset(info, n);
    const uint64_t end = compressedBlockOffset(info, n + 1);
    if (end <= offset || end - offset > static_cast<uint64_t>(info->blockSize) ||
        end - offset > COMPRESSED_INPUT_AREA_SIZE) {
        return ERROR_BLOCK_LENGTH;
    }
    const auto length = static_cast<uint32_t>(end - offset);
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return ERROR_BLOCK_SEEK;
    if (std::fread(work->input, 1, length, file) != length) return ERROR_BLOCK_READ;
    work->plainSize = plainSize;
    work->inputLength = length;
    if (length == static_cast<uint32_t>(plainSize)) {
        std::memcpy(work->destination, work->input, length);
        work->bytesPresent = plainSize;
    } else {
        work->bytesPresent = 0;
    }
    return 0;
}

namespace {

// The shortest match length of each length code; its extra bits add to it.
constexpr std::array<uint64_t, 32> matchLengthBase = [] {
    std::array<uint64_t, 32> base{};
    for (int lengthCode = 0; lengthCode < 32; ++lengthCode) {
        base[lengthCode] = lengthCode <= LONGEST_SHORT_LENGTH_CODE
                               ? static_cast<uint64_t>(lengthCode) + 1
                               : (uint64_t{1} << (lengthCode - LONGEST_SHORT_LENGTH_CODE)) + 14;
    }
    return base;
}();

uint64_t matchLength(int lengthCode, uint32_t extra) {
    return matchLengthBase[lengthCode] + extra;
}

uint64_t loadWord(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

void storeWord(uint8_t* bytes, uint64_t word) {
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    std::memcpy(bytes, &word, sizeof word);
}

// A match closer than a word repeats its last distance bytes: the first word keeps those bytes
// (the mask) and spreads them up the word (the multiplier: shifted copies that never overlap, so
// nothing carries), byte 0 first. Every later word comes from a multiple of the distance of at
// least eight bytes back, which is already written. Index 8 stands for every distance of a word
// or more, copied as it is.
constexpr uint64_t nearMatchMask[9] = {
    0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF, ~uint64_t{0}};
constexpr uint64_t nearMatchSpread[9] = {0,
                                         0x0101010101010101,
                                         0x0001000100010001,
                                         0x0001000001000001,
                                         0x0000000100000001,
                                         0x0000010000000001,
                                         0x0001000000000001,
                                         0x0100000000000001,
                                         1};
constexpr uint32_t nearMatchStride[8] = {0, 8, 8, 9, 8, 10, 12, 14};

// The room the block's output must have left for a literal or short match to be written as a word,
// and for a literal's unused load of the word after it.
constexpr int64_t FAST_OUTPUT_ROOM = 2 * sizeof(uint64_t);

// Copies a match forward from distance bytes back, cut at end, and gives the output position after
// it; null when the distance reaches before the block's first byte. Inlined, so that the output
// position stays in a register through the whole block.
[[gnu::always_inline]] inline uint8_t* copyMatch(const uint8_t* start, uint8_t* out, const uint8_t* end,
                                                 uint32_t distance, uint64_t length) {
    if (distance == 0 || distance > static_cast<uint64_t>(out - start)) return nullptr;
    const uint64_t room = static_cast<uint64_t>(end - out);
    if (length + sizeof(uint64_t) <= room) {
        // A word at a time; the last word ends inside the block, its surplus rewritten next.
        const uint32_t near = std::min<uint32_t>(distance, sizeof(uint64_t));
        storeWord(out, (loadWord(out - distance) & nearMatchMask[near]) * nearMatchSpread[near]);
        const uint8_t* from = out - (distance < sizeof(uint64_t) ? nearMatchStride[distance] : distance);
        for (uint64_t i = sizeof(uint64_t); i < length; i += sizeof(uint64_t))
            storeWord(out + i, loadWord(from + i));
        out += length;
    } else {
        const uint8_t* from = out - distance;
        for (uint64_t i = 0; i < std::min(length, room); ++i)
            *out++ = *from++;
    }
    return out;
}

// One symbol of the main code by the canonical walk alone, since its first level is laid out for
// the block decoder; for the few symbols at a block's end.
int decodeWithoutFirstLevel(const HuffmanCode& code, BitReader* reader) {
    if (code.sortedSymbols.size() < 2) return code.sortedSymbols.empty() ? 0 : code.sortedSymbols[0];
    int length = 0;
    const int symbol = walkLongCode(code, reader->peek32(), &length, 1);
    reader->position += static_cast<uint64_t>(length);
    return symbol;
}

// The block stream: literals and forward copies from the distance table, until the block is full.
// A match may reach back only into what this block has already written.
//
// Most of a block is read through a 64-bit window topped up by one unaligned load whenever a
// symbol starts, which leaves at least 56 bits: enough for the longest code and its extra bits.
// It runs only while that load stays inside the block's bytes, so nothing in the window comes from
// past the block; the last few bytes go through the bounded reader, which catches a stream that
// claims more bits than the block holds.
bool decodeLzHuffmanBlock(const CompressedTableInfo* info, DecodeWorkBlock* work, uint8_t* end) {
    const uint8_t* const input = work->input;
    const uint64_t inputLength = work->inputLength;
    uint8_t* const start = work->destination;
    uint8_t* out = start + work->bytesPresent;
    const HuffmanCode& code = info->mainCode;
    const int32_t* const firstLevel = code.firstLevel.data();

    const int windowShift = 64 - code.firstLevelBits;
    uint64_t window = 0;  // the next bits at the top; below the valid ones, more of the stream or 0
    int windowBits = 0;
    uint64_t nextByte = 0;  // the stream's first byte not yet in the window
    const auto refill = [&] {
        uint64_t word;
        std::memcpy(&word, input + nextByte, sizeof word);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        window |= word >> windowBits;
        nextByte += static_cast<uint64_t>(63 - windowBits) >> 3;
        windowBits |= 56;
    };
    // Slots 0 to 7 of symbol >> 5 are the literals, slots 8 to 31 the matches.
    uint32_t slotDistance[32] = {};
    std::copy(info->distances, info->distances + COMPRESSED_DISTANCE_COUNT, slotDistance + 8);
    // Where a slot's word is loaded from, back from the output position. A literal keeps none of
    // it and loads from a word ahead, which no store of this block has touched yet: loading what
    // the last few stores wrote would wait for them.
    int64_t slotSource[32];
    for (int slot = 0; slot < 32; ++slot)
        slotSource[slot] = slot < 8 ? -static_cast<int64_t>(sizeof(uint64_t)) : slotDistance[slot];
    if (end - out >= FAST_OUTPUT_ROOM && sizeof(uint64_t) <= inputLength) {
        refill();
        int entry = firstLevel[window >> windowShift];
        for (;;) {
            int current = entry;
            if (current < 0) {
                int length = 0;
                const int symbol =
                    walkLongCode(code, static_cast<uint32_t>(window >> 32), &length, code.firstLevelBits + 1);
                if (symbol < 0) return false;
                current = blockEntry(symbol, length);
            }
            const uint64_t before = window;
            const int taken = current & 63;
            window <<= taken;
            windowBits -= taken;
            // The next code's entry comes from the bits already in the window, so the lookup need
            // not wait for the refill; only a long code with many extra bits can leave too few.
            entry = firstLevel[window >> windowShift];
            const bool entryShort = windowBits < code.firstLevelBits;

            // Literals and matches of up to a word take the same path, without a branch between
            // them: a literal is a word of distance 0, whose masks keep nothing of its source, with
            // its bytes added in.
            const uint32_t distance = slotDistance[(current >> BLOCK_SLOT_SHIFT) & 31];
            const auto copied = static_cast<uint32_t>(current >> BLOCK_COPIED_SHIFT) & 15;
            if (distance > static_cast<uint64_t>(out - start)) return false;
            if (copied != 0) {
                const uint32_t near = std::min<uint32_t>(distance, sizeof(uint64_t));
                storeWord(out, ((loadWord(out - slotSource[(current >> BLOCK_SLOT_SHIFT) & 31]) &
                                 nearMatchMask[near]) *
                                nearMatchSpread[near]) |
                                   static_cast<uint64_t>(current >> BLOCK_PAYLOAD_SHIFT));
                out += copied;
            } else {
                const int symbol = (current >> BLOCK_PAYLOAD_SHIFT) & 1023;
                const int length = current >> (BLOCK_PAYLOAD_SHIFT + 10);
                // The extra bits follow the code; shifted in two steps, none is a shift by 64.
                const auto extra =
                    static_cast<uint32_t>(((before << length) >> 1) >> (63 - lengthExtraBits(symbol)));
                out = copyMatch(start, out, end, distance, matchLength(symbol & 31, extra));
                if (out == nullptr) return false;
            }
            if (end - out < FAST_OUTPUT_ROOM || nextByte + sizeof(uint64_t) > inputLength) break;
            refill();
            if (entryShort) entry = firstLevel[window >> windowShift];
        }
    }

    BitReader reader{input, inputLength, 8 * nextByte - static_cast<uint64_t>(windowBits)};
    while (out < end) {
        const int symbol = decodeWithoutFirstLevel(code, &reader);
        if (symbol < 0) return false;
        if (symbol < FIRST_MATCH_SYMBOL) {
            *out++ = static_cast<uint8_t>(symbol);
        } else {
            const uint32_t extra = reader.take(lengthExtraBits(symbol));
            out = copyMatch(start, out, end, info->distances[(symbol >> 5) - 8],
                            matchLength(symbol & 31, extra));
            if (out == nullptr) return false;
        }
        if (reader.overrun()) return false;
    }
    return true;
}

}  // namespace

int decompressBlock(DecodeWorkBlock* work, const CompressedTableInfo* info, int size) {
    if (work->tag != DECODE_WORK_BLOCK_TAG) return ERROR_DECODE_TAG;
    if (size < 1 || size > work->plainSize) return ERROR_DECODE_SIZE;
    if (work->bytesPresent >= size) return 0;
    return decodeLzHuffmanBlock(info, work, work->destination + size) ? 0 : ERROR_BLOCK_STREAM;
}

}  // namespace velmorant
