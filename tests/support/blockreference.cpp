#include "support/blockreference.h"

#include <algorithm>

namespace velmorant::testing {

namespace {

// The fixed fields of a header, by their offsets in the file.
constexpr size_t TEXT_LINE_PRINTABLE = 58;
constexpr size_t HEADER_SIZE_FIELD = 64;
constexpr size_t BLOCK_BITS_FIELD = 70;
constexpr size_t DISTANCE_COUNT_FIELD = 71;
constexpr size_t BLOCK_COUNT_FIELD = 72;
constexpr size_t FIXED_WORD_FIELD = 76;
constexpr size_t BLOCK_RECORDS = 80;
constexpr size_t BLOCK_RECORD_SIZE = 8;
constexpr size_t CHECKSUM_SIZE = 4;
constexpr int64_t SMALLEST_HEADER = 84;
constexpr uint32_t LARGEST_BLOCK_BITS = 16;
constexpr std::array<uint8_t, 4> FIXED_WORD = {0x00, 0x40, 0x01, 0xF5};

constexpr uint32_t CHECKSUM_POLYNOMIAL = 0xEDB88320;

constexpr int LONGEST_CODE = 31;
constexpr int META_SYMBOLS = 128;
constexpr int META_WIDTH_BITS = 5;
constexpr int META_ZERO_RUN_BITS = 4;
// A length symbol of the first meta code below this is a length; above, a run of length e - 32.
constexpr int FIRST_RUN_SYMBOL = 32;
constexpr int SHORTEST_RUN = 2;
constexpr int LONG_RUN_BASE = 33;

constexpr int FIRST_MATCH_SYMBOL = 256;
constexpr int FIRST_DISTANCE_SLOT = 8;
constexpr int LONGEST_SHORT_LENGTH_CODE = 14;

uint32_t bigEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

class PlainBitReader {
  public:
    PlainBitReader(const uint8_t* bytes, uint64_t length) : bytes_(bytes), bits_(8 * length) {}

    // The next bit, most significant first; nothing past the stored bytes.
    std::optional<uint32_t> bit() {
        if (position_ >= bits_) return std::nullopt;
        const uint32_t value = (bytes_[position_ / 8] >> (7 - position_ % 8)) & 1;
        ++position_;
        return value;
    }

    std::optional<uint32_t> bits(uint32_t count) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const std::optional<uint32_t> next = bit();
            if (!next) return std::nullopt;
            value = value << 1 | *next;
        }
        return value;
    }

  private:
    const uint8_t* bytes_;
    uint64_t bits_;
    uint64_t position_ = 0;
};

// A canonical prefix code by its lengths: codes are given in order of length and, within a length,
// of symbol number, each the next number in base two.
struct CanonicalCode {
    std::array<std::vector<int>, LONGEST_CODE + 1> symbolsOfLength;
    std::array<uint32_t, LONGEST_CODE + 1> firstCode{};
    // A code of one symbol takes no bits; so does a code of none, which stands for symbol 0.
    std::optional<int> symbolWithoutBits;
};

// Nothing for a length above 31, a lone symbol whose length is not 1, or a code of two or more
// symbols that does not fill the code space exactly.
std::optional<CanonicalCode> canonicalCode(const std::vector<uint32_t>& lengths) {
    CanonicalCode code;
    std::vector<int> used;
    uint64_t filled = 0;  // in units of the space a code of the longest length takes
    for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] > LONGEST_CODE) return std::nullopt;
        if (lengths[symbol] == 0) continue;
        used.push_back(static_cast<int>(symbol));
        filled += uint64_t{1} << (LONGEST_CODE - lengths[symbol]);
    }
    if (used.empty()) {
        code.symbolWithoutBits = 0;
        return code;
    }
    if (used.size() == 1) {
        if (lengths[used.front()] != 1) return std::nullopt;
        code.symbolWithoutBits = used.front();
        return code;
    }
    if (filled != uint64_t{1} << LONGEST_CODE) return std::nullopt;
    for (const int symbol : used)
        code.symbolsOfLength[lengths[symbol]].push_back(symbol);
    uint32_t value = 0;
    for (int length = 1; length <= LONGEST_CODE; ++length) {
        value = (value + static_cast<uint32_t>(code.symbolsOfLength[length - 1].size())) << 1;
        code.firstCode[length] = value;
    }
    return code;
}

std::optional<int> readSymbol(const CanonicalCode& code, PlainBitReader& reader) {
    if (code.symbolWithoutBits) return code.symbolWithoutBits;
    uint32_t value = 0;
    for (int length = 1; length <= LONGEST_CODE; ++length) {
        const std::optional<uint32_t> next = reader.bit();
        if (!next) return std::nullopt;
        value = value << 1 | *next;
        const std::vector<int>& symbols = code.symbolsOfLength[length];
        if (value >= code.firstCode[length] && value - code.firstCode[length] < symbols.size())
            return symbols[value - code.firstCode[length]];
    }
    return std::nullopt;
}

// The lengths of `count` symbols as a code-length stream gives them: a first bit 1 for all of
// them 0; then, for up to 128 symbols, a width and each length in that many bits, a length 0
// followed by a count of further zeros; for more, the lengths of two meta codes that way, the
// first coding each length or a repeat of one, the second the repeat's count.
std::optional<std::vector<uint32_t>> readCodeLengths(PlainBitReader& reader, size_t count) {
    std::vector<uint32_t> lengths(count, 0);
    const std::optional<uint32_t> allZero = reader.bit();
    if (!allZero) return std::nullopt;
    if (*allZero == 1) return lengths;
    if (count <= META_SYMBOLS) {
        const std::optional<uint32_t> width = reader.bits(META_WIDTH_BITS);
        if (!width) return std::nullopt;
        for (size_t i = 0; i < count;) {
            const std::optional<uint32_t> length = reader.bits(*width);
            if (!length) return std::nullopt;
            lengths[i++] = *length;
            if (*length != 0) continue;
            const std::optional<uint32_t> zeros = reader.bits(META_ZERO_RUN_BITS);
            if (!zeros || i + *zeros > count) return std::nullopt;
            i += *zeros;
        }
        return lengths;
    }
    const std::optional<std::vector<uint32_t>> meta = readCodeLengths(reader, META_SYMBOLS);
    if (!meta) return std::nullopt;
    const auto half = meta->begin() + META_SYMBOLS / 2;
    const std::optional<CanonicalCode> lengthCode = canonicalCode(std::vector<uint32_t>(meta->begin(), half));
    const std::optional<CanonicalCode> runCode = canonicalCode(std::vector<uint32_t>(half, meta->end()));
    if (!lengthCode || !runCode) return std::nullopt;
    for (size_t i = 0; i < count;) {
        const std::optional<int> e = readSymbol(*lengthCode, reader);
        if (!e) return std::nullopt;
        if (*e < FIRST_RUN_SYMBOL) {
            lengths[i++] = static_cast<uint32_t>(*e);
            continue;
        }
        const std::optional<int> f = readSymbol(*runCode, reader);
        if (!f) return std::nullopt;
        uint64_t run = static_cast<uint64_t>(*f) + SHORTEST_RUN;
        if (*f >= FIRST_RUN_SYMBOL) {
            const auto extraBits = static_cast<uint32_t>(*f - FIRST_RUN_SYMBOL);
            const std::optional<uint32_t> extra = reader.bits(extraBits);
            if (!extra) return std::nullopt;
            run = (uint64_t{1} << extraBits) + *extra + LONG_RUN_BASE;
        }
        if (i + run > count) return std::nullopt;
        std::fill_n(lengths.begin() + static_cast<std::ptrdiff_t>(i), run,
                    static_cast<uint32_t>(*e - FIRST_RUN_SYMBOL));
        i += run;
    }
    return lengths;
}

bool isTextLine(const uint8_t* line) {
    for (size_t i = 0; i < TEXT_LINE_PRINTABLE; ++i) {
        if (line[i] < ' ' || line[i] > '~') return false;
    }
    const uint8_t* end = line + TEXT_LINE_PRINTABLE;
    return end[0] == '\r' && end[1] == '\n' && end[2] == 0 && end[3] == 0 && end[4] == 0 && end[5] == 0;
}

}  // namespace

uint32_t checksumPlainly(const uint8_t* bytes, size_t length) {
    uint32_t checksum = 0;
    for (size_t i = 0; i < length; ++i) {
        checksum ^= bytes[i];
        // The polynomial goes in where the bit shifted out is clear.
        for (int bit = 0; bit < 8; ++bit)
            checksum = (checksum >> 1) ^ ((checksum & 1) == 0 ? CHECKSUM_POLYNOMIAL : 0);
    }
    return checksum;
}

std::optional<PlainHeader> readHeaderPlainly(const uint8_t* file, size_t size) {
    if (size < BLOCK_RECORDS || !isTextLine(file)) return std::nullopt;
    const auto headerSize = static_cast<int64_t>(static_cast<int32_t>(bigEndian32(file + HEADER_SIZE_FIELD)));
    const uint32_t blockBits = file[BLOCK_BITS_FIELD];
    const uint64_t blockCount = bigEndian32(file + BLOCK_COUNT_FIELD);
    if (headerSize < SMALLEST_HEADER || static_cast<uint64_t>(headerSize) > size ||
        blockBits > LARGEST_BLOCK_BITS || file[DISTANCE_COUNT_FIELD] != PLAIN_DISTANCE_COUNT ||
        !std::equal(FIXED_WORD.begin(), FIXED_WORD.end(), file + FIXED_WORD_FIELD) || blockCount == 0) {
        return std::nullopt;
    }
    const uint64_t checked = static_cast<uint64_t>(headerSize) - CHECKSUM_SIZE;
    if (checksumPlainly(file, checked) != bigEndian32(file + checked)) return std::nullopt;

    // Both bit streams lie between the block records and the checksum.
    const uint64_t lengthsStart = BLOCK_RECORDS + BLOCK_RECORD_SIZE * blockCount;
    const uint64_t lengthsBytes = (blockBits * (blockCount + 1 + PLAIN_DISTANCE_COUNT) + 7) / 8;
    const uint64_t codeStart = lengthsStart + lengthsBytes;
    if (codeStart > checked) return std::nullopt;

    PlainHeader header;
    header.blockSize = uint32_t{1} << blockBits;
    // A stored length, size or distance of 0 stands for a whole block.
    const auto wholeIfZero = [&](uint32_t value) { return value == 0 ? header.blockSize : value; };
    PlainBitReader lengthsReader(file + lengthsStart, lengthsBytes);
    std::vector<uint32_t> blockLengths;
    for (uint64_t block = 0; block < blockCount; ++block)
        blockLengths.push_back(wholeIfZero(*lengthsReader.bits(blockBits)));
    header.lastBlockSize = wholeIfZero(*lengthsReader.bits(blockBits));
    for (uint32_t& distance : header.distances)
        distance = wholeIfZero(*lengthsReader.bits(blockBits));

    PlainBitReader codeReader(file + codeStart, checked - codeStart);
    const std::optional<std::vector<uint32_t>> lengths = readCodeLengths(codeReader, PLAIN_MAIN_SYMBOLS);
    if (!lengths || !canonicalCode(*lengths)) return std::nullopt;
    std::copy(lengths->begin(), lengths->end(), header.codeLengths.begin());

    // The blocks follow the header one after another, and the file must hold them all.
    uint64_t start = static_cast<uint64_t>(headerSize);
    for (const uint32_t length : blockLengths) {
        header.blockStarts.push_back(start);
        start += length;
    }
    header.blockStarts.push_back(start);
    if (start > size) return std::nullopt;
    return header;
}

std::optional<std::vector<uint8_t>> decodeBlockPlainly(const PlainHeader& header, const uint8_t* file,
                                                       uint32_t block, size_t size) {
    const uint8_t* const bytes = file + header.blockStarts[block];
    const uint64_t length = header.blockStarts[block + 1] - header.blockStarts[block];
    // A block stored in as many bytes as it holds is stored as it is.
    if (length == header.plainSize(block)) return std::vector<uint8_t>(bytes, bytes + size);
    const std::vector<uint32_t> lengths(header.codeLengths.begin(), header.codeLengths.end());
    const std::optional<CanonicalCode> code = canonicalCode(lengths);
    if (!code) return std::nullopt;
    PlainBitReader reader(bytes, length);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        const std::optional<int> symbol = readSymbol(*code, reader);
        if (!symbol) return std::nullopt;
        if (*symbol < FIRST_MATCH_SYMBOL) {
            out.push_back(static_cast<uint8_t>(*symbol));
            continue;
        }
        const int lengthCode = *symbol & 31;
        uint64_t matchLength = static_cast<uint64_t>(lengthCode) + 1;
        if (lengthCode > LONGEST_SHORT_LENGTH_CODE) {
            const auto extraBits = static_cast<uint32_t>(lengthCode - LONGEST_SHORT_LENGTH_CODE);
            const std::optional<uint32_t> extra = reader.bits(extraBits);
            if (!extra) return std::nullopt;
            matchLength = (uint64_t{1} << extraBits) + *extra + LONGEST_SHORT_LENGTH_CODE;
        }
        const uint32_t distance = header.distances[(*symbol >> 5) - FIRST_DISTANCE_SLOT];
        if (distance > out.size()) return std::nullopt;
        // Forward, a byte at a time, so that a match may repeat its own output; cut at the end.
        for (uint64_t i = 0; i < matchLength && out.size() < size; ++i)
            out.push_back(out[out.size() - distance]);
    }
    return out;
}

}  // namespace velmorant::testing
