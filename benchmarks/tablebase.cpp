// tablebase: the two costs a search pays for an endgame table. Decoding: every compressed block
// of one file, read once and then decoded over and over, in MB/s of decoded output. Probing: many
// random positions of that table once its blocks are all in the cache, in ns per probe.
//
// usage: tablebase FILE.emd, where FILE names a king-and-pawn against king table with White to
// move ("kpk.nbw.emd"); the decoding figure holds for any compressed table file.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/types.h"
#include "frontend/startup.h"
#include "tablebase/blockdecoder.h"
#include "tablebase/compressed.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"

namespace {

using namespace velmorant;

constexpr double DECODE_SECONDS = 1.0;
constexpr int PROBE_POSITIONS = 4096;
constexpr int PROBE_ROUNDS = 500;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Decoded megabytes per second over the file's compressed blocks; raw blocks cost only a copy and
// are left out. -1 when the file cannot be read. The checksum of the decoded blocks, one after
// another, shows that a faster decoder still gives the same table.
double measureDecoding(const char* path, uint64_t& blocksDecoded, uint32_t& checksum) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "rb"));
    std::unique_ptr<CompressedTableInfo> info;
    if (!file || openCompressedTablebase(&info, file.get()) != 0) return -1;
    std::vector<uint8_t> area(COMPRESSED_INPUT_AREA_SIZE + COMPRESSED_OUTPUT_SPARE);
    std::vector<std::unique_ptr<DecodeWorkBlock>> blocks;
    for (uint32_t n = 0; n < info->blockCount; ++n) {
        std::unique_ptr<DecodeWorkBlock> work;
        if (allocateDecodeBlock(&work, info->blockSize) != 0 ||
            initDecodeBlock(work.get(), info->blockSize, area.data()) != 0 ||
            readCompressedBlock(work.get(), info.get(), file.get(), n) != 0) {
            return -1;
        }
        if (work->bytesPresent == 0) blocks.push_back(std::move(work));
    }
    if (blocks.empty()) return -1;
    std::vector<uint8_t> decoded;
    for (const auto& work : blocks) {
        if (decompressBlock(work.get(), info.get(), work->plainSize) != 0) return -1;
        decoded.insert(decoded.end(), area.begin(), area.begin() + work->plainSize);
    }
    checksum = computeTableChecksum(decoded.data(), decoded.size());
    uint64_t bytes = 0;
    blocksDecoded = 0;
    const auto start = std::chrono::steady_clock::now();
    do {
        for (const auto& work : blocks) {
            if (decompressBlock(work.get(), info.get(), work->plainSize) != 0) return -1;
            bytes += static_cast<uint64_t>(work->plainSize);
            ++blocksDecoded;
        }
    } while (secondsSince(start) < DECODE_SECONDS);
    return static_cast<double>(bytes) / 1e6 / secondsSince(start);
}

// Random positions of the king-and-pawn ending with White to move: two kings apart, a white pawn
// off the first and last ranks, all on different squares.
std::vector<std::vector<Bitboard>> randomPawnEndings() {
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> square(0, 63);
    std::vector<std::vector<Bitboard>> positions;
    while (positions.size() < PROBE_POSITIONS) {
        const int whiteKing = square(random);
        const int blackKing = square(random);
        const int pawn = square(random);
        const bool touching =
            std::abs(whiteKing % 8 - blackKing % 8) <= 1 && std::abs(whiteKing / 8 - blackKing / 8) <= 1;
        if (touching || pawn == whiteKing || pawn == blackKing || pawn < 8 || pawn >= 56) continue;
        std::vector<Bitboard> pieces(16, 0);
        pieces[WHITE_KING] = Bitboard{1} << whiteKing;
        pieces[BLACK_KING] = Bitboard{1} << blackKing;
        pieces[WHITE_PAWN] = Bitboard{1} << pawn;
        positions.push_back(std::move(pieces));
    }
    return positions;
}

// Nanoseconds per probe once every block is cached; -1 when the table gives no value at all.
double measureCachedProbes(int& answered) {
    const std::vector<std::vector<Bitboard>> positions = randomPawnEndings();
    answered = 0;
    for (const auto& pieces : positions) {
        if (probeTablebaseMen(pieces.data(), WHITE, NO_SQUARE, 0) != tablebaseNoValue) ++answered;
    }
    if (answered == 0) return -1;
    int64_t sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < PROBE_ROUNDS; ++round) {
        for (const auto& pieces : positions)
            sum += probeTablebaseMen(pieces.data(), WHITE, NO_SQUARE, 0);
    }
    const double seconds = secondsSince(start);
    if (sum == 0) std::fprintf(stderr, "every probe was a draw\n");
    return seconds * 1e9 / (static_cast<double>(PROBE_ROUNDS) * PROBE_POSITIONS);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tablebase FILE.emd\n");
        return 1;
    }
    initializeModules();
    uint64_t blocks = 0;
    uint32_t checksum = 0;
    const double rate = measureDecoding(argv[1], blocks, checksum);
    if (rate < 0) {
        std::fprintf(stderr, "cannot decode %s\n", argv[1]);
        return 1;
    }
    std::printf("%.0f MB/s of decoded output (%llu blocks decoded, checksum %08x)\n", rate,
                static_cast<unsigned long long>(blocks), checksum);

    const std::string directory = std::filesystem::absolute(argv[1]).parent_path().string();
    if (initTablebases(directory) != 0) {
        std::fprintf(stderr, "no table registered from %s\n", directory.c_str());
        return 1;
    }
    int answered = 0;
    const double nanoseconds = measureCachedProbes(answered);
    if (nanoseconds < 0) {
        std::fprintf(stderr, "the table in %s answers no king-and-pawn position\n", directory.c_str());
        return 1;
    }
    std::printf("%.1f ns per cached probe (%d of %d positions answered)\n", nanoseconds, answered,
                PROBE_POSITIONS);
    return 0;
}
