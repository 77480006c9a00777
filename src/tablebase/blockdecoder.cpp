#include "tablebase/blockdecoder.h"

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace velmorant {

namespace {

// Sites of the error codes; the low byte of each is its kind.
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

constexpr int FIRST_MATCH_SYMBOL = 256;
constexpr int LONGEST_SHORT_LENGTH_CODE = 14;

// The extra bits after a symbol of the block stream: only long match lengths have any.
int lengthExtraBits(int symbol) {
    const int lengthCode = symbol & 31;
    return symbol >= FIRST_MATCH_SYMBOL && lengthCode > LONGEST_SHORT_LENGTH_CODE
               ? lengthCode - LONGEST_SHORT_LENGTH_CODE
               : 0;
}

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

}  // namespace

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
