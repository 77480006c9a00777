#include "tablebase/probe.h"

#include <optional>
#include <span>

#include "board/position.h"
#include "tablebase/cache.h"
#include "tablebase/descriptors.h"
#include "tablebase/registration.h"
#include "tablebase/squarelists.h"
#include "tablebase/tablelookup.h"

namespace velmorant {

pthread_spinlock_t tablebaseProbeLock;

namespace {

constexpr int VALUE_SCALE_BASE = 32640;
constexpr int STORED_UNKNOWN_BYTE = 127;
// Byte -128 is a win in 127 moves; -127 a loss in 126.
constexpr int STORED_LONGEST_WIN_BYTE = -128;
constexpr int STORED_LONGEST_LOSS_BYTE = -127;
constexpr int BLOCK_BITS_8 = 13;
constexpr int BLOCK_BITS_16 = 12;
constexpr uint64_t BLOCK_MASK_8 = (uint64_t{1} << BLOCK_BITS_8) - 1;
constexpr uint64_t BLOCK_MASK_16 = (uint64_t{1} << BLOCK_BITS_16) - 1;

// The king-and-two-pawns against pawn table holds seven positions with the second side to move
// whose stored byte cannot express their distance: each is a loss in 127 moves.
constexpr uint64_t kppkpLongLosses[] = {56802428, 56811076, 56849992, 56858640, 59592489, 67775659, 71071628};
constexpr int KPPKP_LONG_LOSS_VALUE = -32639;

int valueOfStoredByte(int b) {
    if (b == STORED_UNKNOWN_BYTE) return tableValueUnknown;
    if (b == 0) return 0;
    if (b == STORED_LONGEST_WIN_BYTE) return VALUE_SCALE_BASE;
    if (b == STORED_LONGEST_LOSS_BYTE) return -VALUE_SCALE_BASE;
    return b > 0 ? VALUE_SCALE_BASE + b : b - VALUE_SCALE_BASE;
}

}  // namespace

int tableValueToScore(int value) {
    if (value == tableValueUnknown) return tablebaseNoValue;
    if (value == 0) return 0;
    const int score = value > 0 ? mateDistanceToScore(tableValueUnknown - value)
                                : mateDistanceToScore(-value - (tableValueUnknown - 1));
    // A stored value that would land nearer zero than a tablebase mate is no mate at all.
    if (value > 0 ? score < TABLEBASE_MATE_BOUND : score > -TABLEBASE_MATE_BOUND) return tablebaseNoValue;
    return score;
}

int readTableValue(int id, int side, uint64_t index) {
    const TablebaseDescriptor& table = tablebaseDescriptors[id];
    side = storedTableSide(id, side);
    const TablebaseRegistration* registration = findTablebaseRegistration(id);
    if (tablebaseCacheEntryCount == 0 || registration == nullptr || !registration->cacheBuckets[side])
        return tableValueUnknown;
    // Beyond the stored values lie only impossible positions, and no file holds them.
    if (index >= table.entryCounts[side]) return tableValueUnknown;
    if (hasWideValues(id)) {
        const auto block = static_cast<uint32_t>(index >> BLOCK_BITS_16);
        const auto offset = static_cast<uint32_t>((index & BLOCK_MASK_16) * 2);
        const int low = readCachedTableByte(id, side, block, offset);
        if (low == TABLEBASE_READ_FAILED) return tableValueUnknown;
        const int high = readCachedTableByte(id, side, block, offset + 1);
        if (high == TABLEBASE_READ_FAILED) return tableValueUnknown;
        return high * 256 + (low & 0xFF);
    }
    if (side == 1 && table.name == "kppkp") {
        for (const uint64_t longLoss : kppkpLongLosses) {
            if (index == longLoss) return KPPKP_LONG_LOSS_VALUE;
        }
    }
    const int b = readCachedTableByte(id, side, static_cast<uint32_t>(index >> BLOCK_BITS_8),
                                      static_cast<uint32_t>(index & BLOCK_MASK_8));
    if (b == TABLEBASE_READ_FAILED) return tableValueUnknown;
    return valueOfStoredByte(b);
}

int probeTablebaseMen(const Bitboard* piecesByCode, Color activeColor, Square enPassantSquare,
                      uint8_t castlingRights) {
    int value = tableValueUnknown;
    {
        // Taken before the table is looked up: registration replaces the tables under this lock.
        const ProbeLockGuard guard;
        const std::optional<TablebaseLocation> location = locateTablebasePosition(
            std::span<const Bitboard, 16>(piecesByCode, 16), activeColor, enPassantSquare, castlingRights);
        if (!location || !isTableRegistered(location->tableId, location->side)) return tablebaseNoValue;
        const std::optional<uint64_t> index = computeTablebaseIndex(*location);
        if (!index) return tablebaseNoValue;
        value = readTableValue(location->tableId, location->side, *index);
    }
    return tableValueToScore(value);
}

int probeTablebase(const Position* position) {
    return probeTablebaseMen(position->piecesByCode, position->activeColor, position->enPassantSquare,
                             position->castlingRights);
}

}  // namespace velmorant
