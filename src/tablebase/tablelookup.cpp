/*
 * Turns a board into a table half and an index within it. locateTablebasePosition first refuses
 * boards that no table holds, then fills a square list and five counts per side, packs the counts
 * into a key and finds the signed table id stored under it. A negative id makes it exchange the
 * two lists and restate the side to move, so that computeTablebaseIndex works in the table's own
 * terms. The sorted material index behind the lookup is built at the first lookup and only read
 * afterwards.
 */
#include "tablebase/tablelookup.h"

#include <algorithm>
#include <array>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "tablebase/descriptors.h"
#include "tablebase/index/framework.h"
#include "tablebase/index/tablename.h"

namespace velmorant {

namespace {

constexpr Bitboard FIRST_RANK = 0xFFull;
constexpr Bitboard LAST_RANK = 0xFFull << 56;
constexpr int MAX_MEN_OF_A_KIND = 3;
// Ten counts of three bits take 30 bits and so fit the 32-bit key.
constexpr int COUNT_BITS = 3;

// Piece codes of each material kind, in the order of the counts and the square-list slots.
constexpr Piece materialPieces[MATERIAL_KINDS] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};
constexpr int materialSlots[MATERIAL_KINDS] = {PAWN_SLOTS, KNIGHT_SLOTS, BISHOP_SLOTS, ROOK_SLOTS,
                                               QUEEN_SLOTS};

// Count i fills bits 3i to 3i+2, so different counts give different keys as long as each is at
// most 7: one white rook is 1 << 9, one black rook 1 << 24.
uint32_t materialKey(const TablebaseMaterialCounts& counts) {
    uint32_t key = 0;
    for (int i = 0; i < static_cast<int>(counts.size()); ++i)
        key |= static_cast<uint32_t>(counts[i]) << (COUNT_BITS * i);
    return key;
}

struct MaterialEntry {
    uint32_t key;
    int id;
};

// Every table under its material and, unless both sides are alike, under the material with the
// colours exchanged; a later store replaces an earlier one, which gives "kpkp" its swapped id.
std::vector<MaterialEntry> buildMaterialIndex() {
    std::vector<MaterialEntry> entries;
    const auto store = [&entries](const TablebaseMaterialCounts& counts, int id) {
        const uint32_t key = materialKey(counts);
        for (MaterialEntry& entry : entries) {
            if (entry.key == key) {
                entry.id = id;
                return;
            }
        }
        entries.push_back({key, id});
    };
    // Ids start at 1, because 0 is the answer for material without a table and could not carry the
    // sign.
    for (int id = 1; id <= TABLEBASE_COUNT; ++id) {
        const TablebaseDescriptor& table = tablebaseDescriptors[id];
        TablebaseMaterialCounts counts = tableMaterialCounts(table.name);
        store(counts, id);
        if (isSymmetricTable(id)) continue;
        // Brings Black's five counts to the front, so the material is also found when Black has
        // the men of the first-named side; the negative id records the exchange.
        std::rotate(counts.begin(), counts.begin() + MATERIAL_KINDS, counts.end());
        store(counts, -id);
    }
    std::sort(entries.begin(), entries.end(),
              [](const MaterialEntry& a, const MaterialEntry& b) { return a.key < b.key; });
    return entries;
}

bool kingsTouch(Square a, Square b) {
    return std::max(std::abs(fileOf(a) - fileOf(b)), std::abs(rankOf(a) - rankOf(b))) <= 1;
}

Square singleSquare(Bitboard set) {
    return popHighestSquare(set);
}

// The en passant square the index may use: an opponent's pawn has just passed it, and a pawn of
// the side to move can capture there.
int usableEnPassantSquare(std::span<const Bitboard, 16> pieces, Color us, Square ep) {
    const Color them = opponentColor(us);
    // Ranks count from 0. The range test comes first, so that the shift and the table access below
    // get a square of the board.
    if (ep < 0 || ep > 63 || rankOf(ep) != (us == WHITE ? 5 : 2)) return NO_EN_PASSANT;
    // With White to move and ep d6 = 43, the passed pawn must stand on d5 = 35.
    const Square passedPawn = us == WHITE ? ep - 8 : ep + 8;
    if (!(pieces[PAWN | them] & (Bitboard{1} << passedPawn))) return NO_EN_PASSANT;
    // An opponent's pawn on the ep square would attack just those squares from which our pawns
    // capture onto it.
    return (pieceAttacks[PAWN | them][ep] & pieces[PAWN | us]) ? ep : NO_EN_PASSANT;
}

}  // namespace

void collectPieceSquares(Bitboard set, int& count, int* slots) {
    count = 0;
    while (set)
        slots[count++] = popHighestSquare(set);
}

int lookupMaterialTableId(const TablebaseMaterialCounts& counts) {
    static const std::vector<MaterialEntry> index = buildMaterialIndex();
    // Must come before the key is made: eight white pawns give 8 << 0, the same key as one white
    // knight, 1 << 3.
    for (const int count : counts) {
        if (count < 0 || count > MAX_MEN_OF_A_KIND) return 0;
    }
    const uint32_t key = materialKey(counts);
    const auto entry = std::lower_bound(index.begin(), index.end(), key,
                                        [](const MaterialEntry& e, uint32_t k) { return e.key < k; });
    return entry != index.end() && entry->key == key ? entry->id : 0;
}

std::optional<TablebaseLocation> locateTablebasePosition(std::span<const Bitboard, 16> pieces, Color us,
                                                         Square enPassantSquare, uint8_t castlingRights) {
    if (castlingRights != 0 || (us != WHITE && us != BLACK)) return std::nullopt;
    if (countBits(pieces[WHITE_KING]) != 1 || countBits(pieces[BLACK_KING]) != 1) return std::nullopt;
    Bitboard occupied = 0;
    for (Piece code = WHITE_KING; code <= BLACK_QUEEN; ++code) {
        if (occupied & pieces[code]) return std::nullopt;
        occupied |= pieces[code];
    }
    if ((pieces[WHITE_PAWN] | pieces[BLACK_PAWN]) & (FIRST_RANK | LAST_RANK)) return std::nullopt;
    const Square whiteKing = singleSquare(pieces[WHITE_KING]);
    const Square blackKing = singleSquare(pieces[BLACK_KING]);
    if (kingsTouch(whiteKing, blackKing)) return std::nullopt;

    TablebaseSquareList lists[2]{};
    TablebaseMaterialCounts counts{};
    for (Color color = WHITE; color <= BLACK; ++color) {
        for (int kind = 0; kind < MATERIAL_KINDS; ++kind) {
            const Bitboard men = pieces[materialPieces[kind] | color];
            // A fourth man would be written into the slots of the next kind.
            if (countBits(men) > MAX_MEN_OF_A_KIND) return std::nullopt;
            collectPieceSquares(men, counts[color * MATERIAL_KINDS + kind],
                                lists[color].data() + materialSlots[kind]);
        }
    }
    lists[WHITE][KING_SLOT] = whiteKing;
    lists[BLACK][KING_SLOT] = blackKing;

    const int id = lookupMaterialTableId(counts);
    if (id == 0) return std::nullopt;
    // With a negative id and White to move, side becomes 1 and first takes Black's men. The en
    // passant square stays in board terms and is judged by the real side to move.
    TablebaseLocation location;
    location.coloursSwapped = id < 0;
    location.tableId = id < 0 ? -id : id;
    location.side = id < 0 ? opponentColor(us) : us;
    location.first = lists[id < 0 ? BLACK : WHITE];
    location.second = lists[id < 0 ? WHITE : BLACK];
    location.epSquare = usableEnPassantSquare(pieces, us, enPassantSquare);
    return location;
}

std::optional<TablebaseLocation> locateTablebasePosition(const Position& position) {
    return locateTablebasePosition(position.piecesByCode, position.activeColor, position.enPassantSquare,
                                   position.castlingRights);
}

int tableFileSide(const TablebaseLocation& location) {
    return storedTableSide(location.tableId, location.side);
}

std::optional<uint64_t> computeTablebaseIndex(const TablebaseLocation& location) {
    const TablebaseDescriptor& table = tablebaseDescriptors[location.tableId];
    const TablebaseIndexFunction indexFunction = table.indexFunction[location.side];
    if (indexFunction == nullptr) return std::nullopt;
    buildEnumerationTables();
    const uint64_t index =
        indexFunction(location.first, location.second, location.epSquare, location.coloursSwapped);
    // The bound belongs to the stored half, while the function was chosen by the side to move; for
    // a symmetric table the two can differ.
    if (index >= table.entryCounts[tableFileSide(location)]) return std::nullopt;
    return index;
}

}  // namespace velmorant
