#include "support/blockreference.h"

#include <algorithm>
#include <array>

namespace velmorant::testing {

namespace {

constexpr int LONGEST_CODE = 31;
constexpr int FIRST_MATCH_SYMBOL = 256;
constexpr int FIRST_DISTANCE_SLOT = 8;
constexpr int LONGEST_SHORT_LENGTH_CODE = 14;

// The canonical code by its lengths: the codes of each length count up from that length's first
// code, in the order of their symbols.
struct CanonicalCode {
    std::array<std::vector<int>, LONGEST_CODE + 1> symbolsOfLength;
    std::array<uint32_t, LONGEST_CODE + 1> firstCode{};
    // A code of one symbol, or of none (which stands for symbol 0), takes no bits.
    std::optional<int> symbolWithoutBits;
};

// The lengths are those the header gave: the engine keeps each length's symbols in canonical order.
CanonicalCode canonicalCode(const HuffmanCode& code) {
    CanonicalCode canonical;
    if (code.sortedSymbols.size() < 2) {
        canonical.symbolWithoutBits = code.sortedSymbols.empty() ? 0 : code.sortedSymbols.front();
        return canonical;
    }
    size_t next = 0;
    for (int length = 1; length <= LONGEST_CODE; ++length) {
        for (int i = 0; i < code.lengthCounts[length]; ++i)
            canonical.symbolsOfLength[length].push_back(code.sortedSymbols.at(next++));
    }
    uint32_t value = 0;
    for (int length = 1; length <= LONGEST_CODE; ++length) {
        value = (value + static_cast<uint32_t>(canonical.symbolsOfLength[length - 1].size())) << 1;
        canonical.firstCode[length] = value;
    }
    return canonical;
}

class PlainBitReader {
  public:
    PlainBitReader(const uint8_t* bytes, size_t length) : bytes_(bytes), bits_(8 * uint64_t{length}) {}

    // The next bit, most significant first; nothing past the stored bytes.
    std::optional<uint32_t> bit() {
        if (position_ >= bits_) return std::nullopt;
        const uint32_t value = (bytes_[position_ / 8] >> (7 - position_ % 8)) & 1;
        ++position_;
        return value;
    }

    std::optional<uint32_t> bits(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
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

}  // namespace

std::optional<std::vector<uint8_t>> decodeBlockPlainly(const CompressedTableInfo& info, const uint8_t* bytes,
                                                       size_t length, size_t plainSize, size_t size) {
    if (length == plainSize) return std::vector<uint8_t>(bytes, bytes + size);
    const CanonicalCode code = canonicalCode(info.mainCode);
    PlainBitReader reader(bytes, length);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        const std::optional<int> symbol = readSymbol(code, reader);
        if (!symbol) return std::nullopt;
        if (*symbol < FIRST_MATCH_SYMBOL) {
            out.push_back(static_cast<uint8_t>(*symbol));
            continue;
        }
        const int lengthCode = *symbol & 31;
        uint64_t matchLength = static_cast<uint64_t>(lengthCode) + 1;
        if (lengthCode > LONGEST_SHORT_LENGTH_CODE) {
            const int extraBits = lengthCode - LONGEST_SHORT_LENGTH_CODE;
            const std::optional<uint32_t> extra = reader.bits(extraBits);
            if (!extra) return std::nullopt;
            matchLength = (uint64_t{1} << extraBits) + *extra + 14;
        }
        const uint32_t distance = info.distances[(*symbol >> 5) - FIRST_DISTANCE_SLOT];
        if (distance == 0 || distance > out.size()) return std::nullopt;
        // Forward, a byte at a time, so that a match may repeat its own output; cut at the end.
        for (uint64_t i = 0; i < matchLength && out.size() < size; ++i)
            out.push_back(out[out.size() - distance]);
    }
    return out;
}

}  // namespace velmorant::testing
