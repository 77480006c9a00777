// tbencode [--block-bits N] [--damage KIND] PLAIN COMPRESSED: writes a plain table file in the
// compressed format: the checked header with the block lengths, 24 match distances and one prefix
// code for literals and matches, then the blocks, each an LZ77 stream or stored raw when that is
// no shorter. PLAIN is named as the engine names plain table files, so its table is known, and must
// hold the values the engine reads in a file of that table: a file cut short, or another table's,
// would otherwise become a compressed file that the engine refuses at start-up. COMPRESSED is
// replaced only by a whole file, and never when it is PLAIN itself under another name.
//
// For the tests alone, two switches write files that the engine must refuse or survive: blocks of
// another size than 2^13 bytes, the only one the engine reads, and the damages, each one fault on an
// otherwise sound file:
//   text-line       a control character in the text line
//   distance-count  23 distances declared
//   checksum        one header bit changed after the checksum was taken
//   short-header    the file ends inside the header
//   short-first     the file ends inside the first 80 bytes
//   header-size     a header size beyond the file
//   block-count     more blocks declared than the header has room for
//   short-blocks    the file ends inside its blocks
//   bad-match       the first block starts with a match that reaches before the block
//   overrun         the first block's bits run past its stored bytes
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "common/samefile.h"
#include "common/wholefile.h"
#include "tablebase/compressed.h"
#include "tablebase/descriptors.h"
#include "tablebase/registration.h"

namespace {

using velmorant::computeTableChecksum;

constexpr int distanceCount = 24;
constexpr int mainSymbols = 1024;
constexpr int MAX_CODE_LENGTH = 31;
constexpr int shortestMatch = 3;
constexpr uint32_t distances[distanceCount] = {1,  2,  3,  4,  5,  6,   7,   8,   9,    10,   12,   16,
                                               24, 32, 48, 64, 96, 128, 256, 512, 1024, 2048, 4096, 6000};
constexpr char textLine[] = "Velmorant endgame table in blocks, for its own tests only.";
static_assert(sizeof textLine - 1 == 58);

class BitWriter {
  public:
    void put(uint64_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (count_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (count_ % 8));
            ++count_;
        }
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    uint64_t count_ = 0;
};

// One token: a literal byte, or a match of a length at one of the distances.
struct Token {
    int symbol;
    int extraBits;
    uint32_t extra;
};

Token matchToken(int distanceIndex, uint32_t length) {
    const int slot = 8 + distanceIndex;
    if (length <= 15) return {slot << 5 | static_cast<int>(length - 1), 0, 0};
    const uint32_t rest = length - 14;
    const int bits = 31 - __builtin_clz(rest);
    return {slot << 5 | (bits + 14), bits, rest - (uint32_t{1} << bits)};
}

std::vector<Token> tokenize(const uint8_t* block, uint32_t size) {
    std::vector<Token> tokens;
    uint32_t at = 0;
    while (at < size) {
        uint32_t bestLength = 0;
        int bestIndex = 0;
        for (int d = 0; d < distanceCount; ++d) {
            if (distances[d] > at) break;
            uint32_t length = 0;
            while (at + length < size && block[at + length] == block[at + length - distances[d]])
                ++length;
            if (length > bestLength) {
                bestLength = length;
                bestIndex = d;
            }
        }
        if (bestLength >= shortestMatch) {
            tokens.push_back(matchToken(bestIndex, bestLength));
            at += bestLength;
        } else {
            tokens.push_back({block[at], 0, 0});
            ++at;
        }
    }
    return tokens;
}

// Code lengths of a Huffman code over the counts, none longer than the format allows.
std::vector<uint8_t> codeLengths(std::vector<uint64_t> counts) {
    const int n = static_cast<int>(counts.size());
    std::vector<uint8_t> lengths(n, 0);
    while (true) {
        struct Node {
            uint64_t weight;
            int index;
        };
        const auto heavier = [](const Node& a, const Node& b) { return a.weight > b.weight; };
        std::priority_queue<Node, std::vector<Node>, decltype(heavier)> queue(heavier);
        std::vector<int> parent;
        for (int s = 0; s < n; ++s) {
            if (counts[s] == 0) continue;
            queue.push({counts[s], static_cast<int>(parent.size())});
            parent.push_back(-1);
        }
        if (queue.empty()) return lengths;
        if (queue.size() == 1) {
            for (int s = 0; s < n; ++s)
                lengths[s] = counts[s] != 0 ? 1 : 0;
            return lengths;
        }
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            const int joined = static_cast<int>(parent.size());
            parent.push_back(-1);
            parent[a.index] = parent[b.index] = joined;
            queue.push({a.weight + b.weight, joined});
        }
        int leaf = 0;
        int longest = 0;
        for (int s = 0; s < n; ++s) {
            if (counts[s] == 0) continue;
            int depth = 0;
            for (int node = leaf++; parent[node] >= 0; node = parent[node])
                ++depth;
            lengths[s] = static_cast<uint8_t>(depth);
            longest = std::max(longest, depth);
        }
        if (longest <= MAX_CODE_LENGTH) return lengths;
        // Too deep: even out the counts and build again.
        for (uint64_t& count : counts) {
            if (count != 0) count = count / 2 + 1;
        }
    }
}

// The canonical codes of the lengths: shorter codes first, and by symbol within a length.
std::vector<uint32_t> canonicalCodes(const std::vector<uint8_t>& lengths) {
    int perLength[MAX_CODE_LENGTH + 2] = {};
    for (uint8_t length : lengths) {
        if (length != 0) ++perLength[length];
    }
    uint32_t next[MAX_CODE_LENGTH + 2] = {};
    uint32_t code = 0;
    for (int length = 1; length <= MAX_CODE_LENGTH; ++length) {
        code = (code + static_cast<uint32_t>(perLength[length - 1])) << 1;
        next[length] = code;
    }
    std::vector<uint32_t> codes(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s) {
        if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
    }
    return codes;
}

void putSymbol(BitWriter& out, const std::vector<uint8_t>& lengths, const std::vector<uint32_t>& codes,
               int symbol) {
    // A code of one symbol takes no bits.
    if (std::count_if(lengths.begin(), lengths.end(), [](uint8_t l) { return l != 0; }) > 1) {
        out.put(codes[symbol], lengths[symbol]);
    }
}

// The small scheme: a width, then each length, a zero followed by a count of further zeros.
void putSmallLengths(BitWriter& out, const std::vector<uint8_t>& lengths) {
    const uint8_t longest = *std::max_element(lengths.begin(), lengths.end());
    if (longest == 0) {
        out.put(1, 1);
        return;
    }
    out.put(0, 1);
    int width = 1;
    while ((1 << width) <= longest)
        ++width;
    out.put(static_cast<uint64_t>(width), 5);
    for (size_t i = 0; i < lengths.size();) {
        out.put(lengths[i], width);
        ++i;
        if (lengths[i - 1] != 0) continue;
        int zeros = 0;
        while (i < lengths.size() && lengths[i] == 0 && zeros < 15) {
            ++zeros;
            ++i;
        }
        out.put(static_cast<uint64_t>(zeros), 4);
    }
}

// The 1024 main lengths: each a literal of meta code A, or a run of one length told by A and
// counted by meta code B.
void putMainLengths(BitWriter& out, const std::vector<uint8_t>& lengths) {
    if (*std::max_element(lengths.begin(), lengths.end()) == 0) {
        out.put(1, 1);
        return;
    }
    out.put(0, 1);
    struct Item {
        int a;
        int b;
        int bBits;
        uint32_t bExtra;
    };
    std::vector<Item> items;
    for (size_t i = 0; i < lengths.size();) {
        size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == lengths[i])
            ++run;
        if (run < 2) {
            items.push_back({lengths[i], -1, 0, 0});
            ++i;
            continue;
        }
        if (run <= 33) {
            items.push_back({32 + lengths[i], static_cast<int>(run - 2), 0, 0});
        } else {
            const auto rest = static_cast<uint32_t>(run - 33);
            const int bits = rest == 0 ? 0 : 31 - __builtin_clz(rest);
            // Counts 2^k + x + 33 for k = bits: keep rest within [2^k, 2^(k+1)).
            if (rest < (uint32_t{1} << bits) || rest == 0) {
                items.push_back({lengths[i], -1, 0, 0});
                ++i;
                continue;
            }
            items.push_back({32 + lengths[i], 32 + bits, bits, rest - (uint32_t{1} << bits)});
        }
        i += run;
    }
    std::vector<uint64_t> countsA(64, 0), countsB(64, 0);
    for (const Item& item : items) {
        ++countsA[item.a];
        if (item.b >= 0) ++countsB[item.b];
    }
    const std::vector<uint8_t> lengthsA = codeLengths(countsA);
    const std::vector<uint8_t> lengthsB = codeLengths(countsB);
    std::vector<uint8_t> meta(lengthsA);
    meta.insert(meta.end(), lengthsB.begin(), lengthsB.end());
    putSmallLengths(out, meta);
    const std::vector<uint32_t> codesA = canonicalCodes(lengthsA);
    const std::vector<uint32_t> codesB = canonicalCodes(lengthsB);
    for (const Item& item : items) {
        putSymbol(out, lengthsA, codesA, item.a);
        if (item.b >= 0) {
            putSymbol(out, lengthsB, codesB, item.b);
            out.put(item.bExtra, item.bBits);
        }
    }
}

void putBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

int fail(const char* message, const char* detail) {
    std::fprintf(stderr, "tbencode: %s %s\n", message, detail);
    return 1;
}

constexpr std::string_view damageKinds =
    " text-line distance-count checksum short-header short-first header-size block-count short-blocks"
    " bad-match overrun ";

void printTableNames() {
    std::fprintf(stderr, "tables:");
    int column = 0;
    for (const velmorant::TablebaseDescriptor& table : velmorant::tablebaseDescriptors) {
        if (table.id == 0) continue;
        if (column++ % 16 == 0) std::fprintf(stderr, "\n ");
        std::fprintf(stderr, " %.*s", static_cast<int>(table.name.size()), table.name.data());
    }
    std::fprintf(stderr, "\n");
}

int usage() {
    std::fprintf(stderr,
                 "usage: tbencode [--block-bits N] [--damage KIND] PLAIN COMPRESSED\n"
                 "  PLAIN is TABLE.nbw or TABLE.nbb (TABLE.E.nbw for extent E of a split table), of the\n"
                 "  size the engine reads; the engine finds COMPRESSED when it is named PLAIN.emd.\n"
                 "  COMPRESSED, which may not be PLAIN, is replaced only once the new file is whole.\n"
                 "  for the tests alone, files the engine refuses: --block-bits N, blocks of 2^N bytes\n"
                 "  (1 to 16; the engine reads only 13), and the damages:%.*s\n",
                 static_cast<int>(damageKinds.size() - 1), damageKinds.data());
    printTableNames();
    return 2;
}

// The table of a plain file from its name: TABLE.nbw or TABLE.nbb, with ".E" before the side for
// an extent of a split table; empty when the name has neither side.
std::string_view tableNameOfFile(std::string_view path) {
    std::string_view name = path.substr(path.find_last_of('/') + 1);
    if (name.size() < 4 || (!name.ends_with(".nbw") && !name.ends_with(".nbb"))) return {};
    name.remove_suffix(4);
    return name.substr(0, name.find('.'));
}

// The id of the table of that name, 0 for none.
int tableIdOfName(std::string_view name) {
    const auto table = std::find_if(
        velmorant::tablebaseDescriptors.begin() + 1, velmorant::tablebaseDescriptors.end(),
        [&](const velmorant::TablebaseDescriptor& descriptor) { return descriptor.name == name; });
    return table == velmorant::tablebaseDescriptors.end() ? 0 : table->id;
}

// A table file as registration looks for it: the table half and extent, and which of the name forms.
struct EngineFileName {
    int id;
    int side;
    int extent;
    size_t form;  // 0 plain, else compressed
};

// What registration would take a file of this name for, in whatever folder it stands.
std::optional<EngineFileName> engineFileNameOf(std::string_view path) {
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    for (int id = 1; id <= velmorant::TABLEBASE_COUNT; ++id) {
        for (int side = 0; side < (velmorant::isSymmetricTable(id) ? 1 : 2); ++side) {
            for (int extent = 0; extent < velmorant::tableExtentCount(id, side); ++extent) {
                const std::vector<std::string> names = velmorant::candidateFileNames("", id, side, extent);
                const auto form = std::find(names.begin(), names.end(), name);
                if (form != names.end())
                    return EngineFileName{id, side, extent, size_t(form - names.begin())};
            }
        }
    }
    return std::nullopt;
}

// The output may stand only where the engine would read it as the compressed form of the plain file's
// own table half and extent, or where it reads no table at all: under any other table's name it would
// replace a file the engine reads with one it refuses at start-up.
bool isNameOfAnotherTableFile(const char* output, const std::optional<EngineFileName>& plain) {
    const std::optional<EngineFileName> found = engineFileNameOf(output);
    if (!found) return false;
    if (found->form == 0) {
        std::fprintf(stderr, "tbencode: the engine reads %s as a plain table file: nothing was written\n",
                     output);
        return true;
    }
    if (plain && plain->id == found->id && plain->side == found->side && plain->extent == found->extent) {
        return false;
    }
    const std::string first =
        velmorant::candidateFileNames("", found->id, found->side, found->extent).front();
    std::fprintf(stderr, "tbencode: the engine reads %s as the compressed form of %s: nothing was written\n",
                 output, first.c_str());
    return true;
}

// The whole file, or nothing with errno set when it cannot be read to its end.
bool readWholeFile(const char* path, std::vector<uint8_t>* bytes) {
    FILE* in = std::fopen(path, "rb");
    if (in == nullptr) return false;
    for (int c; (c = std::fgetc(in)) != EOF;)
        bytes->push_back(static_cast<uint8_t>(c));
    const int error = std::ferror(in) ? errno : 0;
    std::fclose(in);
    errno = error;
    return error == 0;
}

// The engine's own size rule for the file's table half, told in its terms when the file breaks it.
bool hasTableSize(const char* path, int id, int side, uint64_t bytes) {
    const uint64_t found = velmorant::plainFileEntryCount(id, bytes);
    const velmorant::TableFileSize size = velmorant::expectedTableFileSize(id, side);
    if (size.fits(found)) return true;
    const std::string_view name = velmorant::tablebaseDescriptors[id].name;
    std::fprintf(stderr, "tbencode: %s holds %llu values, but a file of %.*s with %s to move holds ", path,
                 static_cast<unsigned long long>(found), static_cast<int>(name.size()), name.data(),
                 side == 0 ? "the first-named side" : "the second-named side");
    if (size.full == size.rest) {
        std::fprintf(stderr, "%llu: nothing was written\n", static_cast<unsigned long long>(size.full));
    } else {
        std::fprintf(stderr, "%llu, or %llu in its last extent: nothing was written\n",
                     static_cast<unsigned long long>(size.full), static_cast<unsigned long long>(size.rest));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int blockBits = 13;
    std::string damage;
    int arg = 1;
    for (; arg + 1 < argc && argv[arg][0] == '-' && argv[arg][1] == '-'; arg += 2) {
        if (std::string_view(argv[arg]) == "--block-bits") {
            blockBits = std::atoi(argv[arg + 1]);
        } else if (std::string_view(argv[arg]) == "--damage") {
            damage = argv[arg + 1];
        } else {
            return fail("unknown switch", argv[arg]);
        }
    }
    if (argc - arg != 2 || blockBits < 1 || blockBits > 16) return usage();
    if (!damage.empty() && damageKinds.find(" " + damage + " ") == std::string_view::npos) {
        return fail("unknown damage", damage.c_str());
    }
    const std::string_view table = tableNameOfFile(argv[arg]);
    if (table.empty()) {
        std::fprintf(stderr, "tbencode: %s is not named TABLE.nbw or TABLE.nbb\n", argv[arg]);
        return usage();
    }
    const int id = tableIdOfName(table);
    if (id == 0) {
        std::fprintf(stderr, "tbencode: no table %.*s\n", static_cast<int>(table.size()), table.data());
        printTableNames();
        return 2;
    }
    // Written over its own plain file, the table would be lost and the folder refused by the engine.
    if (velmorant::isSameFile(argv[arg], argv[arg + 1])) {
        std::fprintf(stderr, "tbencode: %s is the same file as %s: nothing was written\n", argv[arg + 1],
                     argv[arg]);
        return 1;
    }
    const std::optional<EngineFileName> plainName = engineFileNameOf(argv[arg]);
    if (isNameOfAnotherTableFile(argv[arg + 1], plainName)) return 1;
    std::vector<uint8_t> plain;
    if (!readWholeFile(argv[arg], &plain)) {
        std::fprintf(stderr, "tbencode: cannot read %s: %s\n", argv[arg], std::strerror(errno));
        return 1;
    }
    if (plain.empty()) return fail("empty file", argv[arg]);
    const int side = plainName ? plainName->side : std::string_view(argv[arg]).ends_with(".nbw") ? 0 : 1;
    if (!hasTableSize(argv[arg], id, side, plain.size())) return 1;

    const uint32_t blockSize = uint32_t{1} << blockBits;
    const auto blockCount = static_cast<uint32_t>((plain.size() + blockSize - 1) / blockSize);
    std::vector<std::vector<Token>> tokens(blockCount);
    std::vector<uint64_t> counts(mainSymbols, 0);
    for (uint32_t b = 0; b < blockCount; ++b) {
        const uint32_t size =
            static_cast<uint32_t>(std::min<size_t>(blockSize, plain.size() - size_t{b} * blockSize));
        tokens[b] = tokenize(plain.data() + size_t{b} * blockSize, size);
        if (b == 0 && damage == "bad-match")
            tokens[b].insert(tokens[b].begin(), matchToken(distanceCount - 1, 3));
        for (const Token& token : tokens[b])
            ++counts[token.symbol];
    }
    const std::vector<uint8_t> lengths = codeLengths(counts);
    const std::vector<uint32_t> codes = canonicalCodes(lengths);

    std::vector<std::vector<uint8_t>> blocks(blockCount);
    for (uint32_t b = 0; b < blockCount; ++b) {
        const uint32_t size =
            static_cast<uint32_t>(std::min<size_t>(blockSize, plain.size() - size_t{b} * blockSize));
        BitWriter out;
        for (const Token& token : tokens[b]) {
            putSymbol(out, lengths, codes, token.symbol);
            out.put(token.extra, token.extraBits);
        }
        std::vector<uint8_t>& bytes = out.bytes();
        // A block no shorter than its plain bytes is stored raw; an empty one gets a byte.
        if (bytes.size() >= size && damage != "bad-match") {
            bytes.assign(plain.begin() + size_t{b} * blockSize, plain.begin() + size_t{b} * blockSize + size);
        } else if (bytes.empty()) {
            bytes.push_back(0);
        }
        if (b == 0 && damage == "overrun" && bytes.size() < size && bytes.size() > 1) bytes.pop_back();
        blocks[b] = bytes;
    }

    BitWriter stream1;
    for (uint32_t b = 0; b < blockCount; ++b)
        stream1.put(blocks[b].size() & (blockSize - 1), blockBits);
    const size_t lastSize = plain.size() - size_t{blockCount - 1} * blockSize;
    stream1.put(lastSize & (blockSize - 1), blockBits);
    for (uint32_t distance : distances)
        stream1.put(distance & (blockSize - 1), blockBits);
    BitWriter stream2;
    putMainLengths(stream2, lengths);

    std::vector<uint8_t> header(80 + size_t{8} * blockCount, 0);
    std::memcpy(header.data(), textLine, 58);
    header[58] = '\r';
    header[59] = '\n';
    header[70] = static_cast<uint8_t>(blockBits);
    header[71] = damage == "distance-count" ? 23 : distanceCount;
    putBigEndian32(header, 72, damage == "block-count" ? blockCount * 64 : blockCount);
    header[77] = 0x40;
    header[78] = 0x01;
    header[79] = 0xF5;
    header.insert(header.end(), stream1.bytes().begin(), stream1.bytes().end());
    header.insert(header.end(), stream2.bytes().begin(), stream2.bytes().end());
    header.resize(header.size() + 4);
    putBigEndian32(header, 64,
                   static_cast<uint32_t>(header.size()) + (damage == "header-size" ? 1000000 : 0));
    putBigEndian32(header, header.size() - 4, computeTableChecksum(header.data(), header.size() - 4));
    if (damage == "checksum") header[90] ^= 0x10;
    if (damage == "text-line") header[10] = 0x07;

    std::vector<uint8_t> file = header;
    for (const std::vector<uint8_t>& block : blocks)
        file.insert(file.end(), block.begin(), block.end());
    if (damage == "short-header") file.resize(header.size() - 10);
    if (damage == "short-first") file.resize(50);
    if (damage == "short-blocks") file.resize(header.size() + (file.size() - header.size()) / 2);

    if (const std::string failure = velmorant::writeWholeFile(argv[arg + 1], file.data(), file.size());
        !failure.empty()) {
        std::fprintf(stderr, "tbencode: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
