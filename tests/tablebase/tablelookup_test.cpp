// From a position to its table, half and index as the probe finds them: which material names
// which table with which colours, which positions no table can hold, and that every legal position
// of a table lands inside its half.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string_view>
#include <utility>

#include "board/attacks.h"
#include "support/positions.h"
#include "tablebase/descriptors.h"
#include "tablebase/index/tablename.h"
#include "tablebase/tablelookup.h"

namespace velmorant {
namespace {

using testing::positionFromFen;

std::string_view tableOf(const TablebaseLocation& location) {
    return tablebaseDescriptors[location.tableId].name;
}

TEST(TablebaseLookup, MaterialNamesTableAndColours) {
    struct Case {
        const char* fen;
        const char* table;
        int side;
        int coloursSwapped;
        int fileSide;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", "krk", 1, 0, 1},
             {"r7/8/8/8/8/6k1/8/7K w - - 0 1", "krk", 1, 1, 1},
             {"r7/8/8/8/8/6k1/8/7K b - - 0 1", "krk", 0, 1, 0},
             // The halves of "kpkp" are alike: it is always read with the colours swapped.
             {"8/8/3k4/3p4/8/8/3P4/3K4 w - - 0 1", "kpkp", 1, 1, 1},
             // A symmetric table keeps one file for both sides to move.
             {"1N6/8/6k1/2n1K3/8/8/8/8 b - - 0 1", "knkn", 1, 0, 0},
             {"8/8/8/8/8/8/1b6/KB4k1 w - - 0 1", "kbkb", 0, 0, 0},
             {"8/8/8/8/3k4/8/3KPP2/8 w - - 0 1", "kppk", 0, 0, 0},
             {"8/8/8/8/3k4/8/3KPN2/8 b - - 0 1", "knpk", 1, 0, 1},
         }) {
        const auto location = locateTablebasePosition(positionFromFen(c.fen));
        ASSERT_TRUE(location) << c.fen;
        EXPECT_EQ(tableOf(*location), c.table) << c.fen;
        EXPECT_EQ(location->side, c.side) << c.fen;
        EXPECT_EQ(location->coloursSwapped, c.coloursSwapped) << c.fen;
        EXPECT_EQ(tableFileSide(*location), c.fileSide) << c.fen;
    }
}

TEST(TablebaseLookup, ListsTakeMenHighestFirst) {
    const auto location = locateTablebasePosition(positionFromFen("8/8/8/8/3k4/8/1PKP4/8 w - - 0 1"));
    ASSERT_TRUE(location);
    EXPECT_EQ(location->first[PAWN_SLOTS], D2);
    EXPECT_EQ(location->first[PAWN_SLOTS + 1], B2);
    EXPECT_EQ(location->first[KING_SLOT], C2);
    EXPECT_EQ(location->second[KING_SLOT], D4);
}

// The same position with the colours exchanged and the board turned upside down is the same
// table position.
TEST(TablebaseLookup, ColourSwapGivesTheSameIndex) {
    for (const auto& [fen, mirrored] : std::initializer_list<std::pair<const char*, const char*>>{
             {"R6k/8/6K1/8/8/8/8/8 b - - 0 1", "8/8/8/8/8/6k1/8/r6K w - - 0 1"},
             {"8/8/8/3PPp2/8/1K6/8/7k w - f6 0 1", "7K/8/1k6/8/3ppP2/8/8/8 b - f3 0 1"},
             {"8/8/4k3/8/2N5/4K3/3P4/8 b - - 0 1", "8/3p4/4k3/2n5/8/4K3/8/8 w - - 0 1"},
         }) {
        const auto a = locateTablebasePosition(positionFromFen(fen));
        const auto b = locateTablebasePosition(positionFromFen(mirrored));
        ASSERT_TRUE(a && b) << fen;
        EXPECT_EQ(a->tableId, b->tableId) << fen;
        EXPECT_EQ(a->side, b->side) << fen;
        EXPECT_NE(a->coloursSwapped, b->coloursSwapped) << fen;
        EXPECT_EQ(computeTablebaseIndex(*a), computeTablebaseIndex(*b)) << fen;
    }
}

TEST(TablebaseLookup, EnPassantOnlyWhenAPawnCanTakeThere) {
    struct Case {
        const char* fen;
        int ep;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"8/8/8/4Pp2/8/1K6/8/7k w - f6 0 1", F6},
             {"8/8/8/5p2/4P3/1K6/8/7k w - f6 0 1", NO_EN_PASSANT},  // the pawn stands one rank short
             {"8/8/8/3P1p2/8/1K6/8/7k w - f6 0 1", NO_EN_PASSANT},  // two files away
             {"8/8/3K4/8/4Pp2/2k5/8/8 b - e3 0 1", E3},
         }) {
        const auto location = locateTablebasePosition(positionFromFen(c.fen));
        ASSERT_TRUE(location) << c.fen;
        EXPECT_EQ(location->epSquare, c.ep) << c.fen;
    }
}

Bitboard square(Square s) {
    return Bitboard{1} << s;
}

// A position no table can hold is refused before any index is computed: the index rules would
// read their square lists and offset tables out of place.
TEST(TablebaseLookup, RefusesPositionsNoTableHolds) {
    const Position krk = positionFromFen("7k/8/6K1/8/8/8/8/R7 b - - 0 1");
    ASSERT_TRUE(locateTablebasePosition(krk));
    struct Case {
        const char* fault;
        void (*spoil)(Position&);
    };
    for (const Case& c : std::initializer_list<Case>{
             {"no black king", [](Position& p) { p.piecesByCode[BLACK_KING] = 0; }},
             {"two white kings", [](Position& p) { p.piecesByCode[WHITE_KING] |= square(B1); }},
             {"kings touching", [](Position& p) { p.piecesByCode[WHITE_KING] = square(G7); }},
             {"two men on a square", [](Position& p) { p.piecesByCode[BLACK_KNIGHT] = square(A1); }},
             {"pawn on the last rank", [](Position& p) { p.piecesByCode[WHITE_PAWN] = square(C8); }},
             {"pawn on the first rank", [](Position& p) { p.piecesByCode[BLACK_PAWN] = square(C1); }},
             {"four knights of a side",
              [](Position& p) {
                  p.piecesByCode[WHITE_KNIGHT] = square(A1) | square(B1) | square(C1) | square(D1);
              }},
             {"castling right left", [](Position& p) { p.castlingRights = WHITE_SHORT; }},
         }) {
        Position spoiled = krk;
        c.spoil(spoiled);
        EXPECT_FALSE(locateTablebasePosition(spoiled)) << c.fault;
    }
    EXPECT_FALSE(locateTablebasePosition(positionFromFen("7k/8/6K1/8/8/8/8/8 b - - 0 1"))) << "kings only";
    EXPECT_FALSE(locateTablebasePosition(positionFromFen("7k/8/6K1/8/8/8/8/RRRR4 b - - 0 1")))
        << "no such table";
}

// ---- Every legal position of a table lands inside its half ----

bool isAttackedBy(const Position& position, Square square, Color by) {
    const auto& pieces = position.piecesByCode;
    const Bitboard occupancy = position.allPieces;
    return (pieceAttacks[KNIGHT][square] & pieces[KNIGHT | by]) ||
           (pieceAttacks[KING][square] & pieces[KING | by]) ||
           (pieceAttacks[PAWN | opponentColor(by)][square] & pieces[PAWN | by]) ||
           (getRookAttacks(square, occupancy) & (pieces[ROOK | by] | pieces[QUEEN | by])) ||
           (getBishopAttacks(square, occupancy) & (pieces[BISHOP | by] | pieces[QUEEN | by]));
}

constexpr Piece kindPieces[] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};

// A random legal position of the table: the first-named side in the given colour, the side to
// move as asked, and, where both sides have pawns and asked for, a pawn that has just moved two
// squares beside a pawn that can take it.
struct PositionSampler {
    std::mt19937 random{20261229};

    Square anySquare(bool pawn) {
        return pawn ? std::uniform_int_distribution<int>(8, 55)(random)
                    : std::uniform_int_distribution<int>(0, 63)(random);
    }

    bool place(Position& position, Square square, Piece code) {
        if (position.board[square] != NO_PIECE) return false;
        position.board[square] = code;
        return true;
    }

    bool tryEnPassant(Position& position, Color mover) {
        const int file = std::uniform_int_distribution<int>(0, 7)(random);
        const int side = file == 0 ? 1 : file == 7 ? -1 : (random() & 1 ? 1 : -1);
        const Square passed = makeSquare(file, mover == WHITE ? 4 : 3);
        const Square ep = makeSquare(file, mover == WHITE ? 5 : 2);
        const Square start = makeSquare(file, mover == WHITE ? 6 : 1);
        if (!place(position, passed, PAWN | opponentColor(mover))) return false;
        if (!place(position, passed + side, PAWN | mover)) return false;
        if (position.board[ep] != NO_PIECE || position.board[start] != NO_PIECE) return false;
        position.enPassantSquare = ep;
        return true;
    }

    std::optional<Position> sample(std::string_view table, Color firstColor, Color toMove, bool enPassant) {
        Position position;
        clearPosition(position);
        position.activeColor = toMove;
        for (int i = 0; i < static_cast<int>(table.size()); ++i)
            (void)i;
        const TableMaterial material = parseTableName(table);
        int menLeft[2][MATERIAL_KINDS]{};
        for (int side = 0; side < 2; ++side) {
            for (int kind = 0; kind < MATERIAL_KINDS; ++kind)
                menLeft[side][kind] = material.sides[side].kindCounts[kind];
        }
        if (enPassant) {
            const int moverSide = toMove == firstColor ? 0 : 1;
            if (!tryEnPassant(position, toMove)) return std::nullopt;
            --menLeft[moverSide][0];
            --menLeft[1 - moverSide][0];
        }
        for (int side = 0; side < 2; ++side) {
            const Color color = side == 0 ? firstColor : opponentColor(firstColor);
            if (!place(position, anySquare(false), KING | color)) return std::nullopt;
            for (int kind = 0; kind < MATERIAL_KINDS; ++kind) {
                for (int n = 0; n < menLeft[side][kind]; ++n) {
                    if (!place(position, anySquare(kind == 0), kindPieces[kind] | color)) return std::nullopt;
                }
            }
        }
        initializePosition(position);
        if (enPassant && position.enPassantSquare == NO_SQUARE) return std::nullopt;
        const Color waiting = opponentColor(toMove);
        if (isAttackedBy(position, position.kingSquare[waiting], toMove)) return std::nullopt;
        return position;
    }
};

TEST(TablebaseIndexes, LegalPositionsLandInsideTheirHalf) {
    constexpr int SAMPLES = 500;
    PositionSampler sampler;
    for (int id = 1; id <= TABLEBASE_COUNT; ++id) {
        const TablebaseDescriptor& table = tablebaseDescriptors[id];
        const bool enPassantTable = parseTableName(table.name).pawnsOnBothSides;
        for (int tableSide = 0; tableSide < 2; ++tableSide) {
            for (int withEnPassant = 0; withEnPassant <= (enPassantTable ? 1 : 0); ++withEnPassant) {
                int found = 0;
                for (int attempt = 0; found < SAMPLES && attempt < 100 * SAMPLES; ++attempt) {
                    const Color firstColor = attempt & 1 ? BLACK : WHITE;
                    const Color toMove = tableSide == 0 ? firstColor : opponentColor(firstColor);
                    const auto position = sampler.sample(table.name, firstColor, toMove, withEnPassant);
                    if (!position) continue;
                    ++found;
                    const auto location = locateTablebasePosition(*position);
                    ASSERT_TRUE(location) << writeFen(*position);
                    ASSERT_EQ(location->tableId, id) << writeFen(*position);
                    ASSERT_EQ(location->epSquare != NO_EN_PASSANT, withEnPassant == 1) << writeFen(*position);
                    buildEnumerationTables();
                    const uint64_t index = table.indexFunction[location->side](
                        location->first, location->second, location->epSquare, location->coloursSwapped);
                    ASSERT_LT(index, table.entryCounts[tableFileSide(*location)])
                        << table.name << " " << writeFen(*position);
                }
                EXPECT_EQ(found, SAMPLES) << table.name << " side " << tableSide;
            }
        }
    }
}

// The board turned about one of its symmetries, with the same side to move.
Position transformed(const Position& position, int (*map)(int)) {
    Position image;
    clearPosition(image);
    for (Square s = 0; s < 64; ++s)
        image.board[map(s)] = position.board[s];
    image.activeColor = position.activeColor;
    image.enPassantSquare = position.enPassantSquare == NO_SQUARE ? NO_SQUARE : map(position.enPassantSquare);
    initializePosition(image);
    return image;
}

bool onLongDiagonal(Square s) {
    return fileOf(s) == rankOf(s) || fileOf(s) + rankOf(s) == 7;
}

// The board with ranks reversed and the colours of the men and the side to move exchanged.
Position colourExchanged(const Position& position) {
    Position image;
    clearPosition(image);
    for (Square s = 0; s < 64; ++s) {
        const Piece piece = position.board[s];
        image.board[s ^ 56] = piece == NO_PIECE ? NO_PIECE : piece ^ 1;
    }
    image.activeColor = opponentColor(position.activeColor);
    image.enPassantSquare = position.enPassantSquare == NO_SQUARE ? NO_SQUARE : position.enPassantSquare ^ 56;
    initializePosition(image);
    return image;
}

// The file and index a position is read from.
std::optional<std::pair<int, uint64_t>> storedPlaceOf(const Position& position) {
    const auto location = locateTablebasePosition(position);
    if (!location) return std::nullopt;
    const auto index = computeTablebaseIndex(*location);
    if (!index) return std::nullopt;
    return std::pair{tableFileSide(*location), *index};
}

// Mirror images of a position are one table position: left and right, and the colours exchanged
// (king and pawn each excepted: its halves are alike but stored apart), always; up and down and the
// reflection in the long diagonal without pawns (the latter only while the king to move is off
// both long diagonals, where the numbering keeps the two reflections apart). In a table whose sides
// hold the same men the colour exchange moves the position to the other side to move, which is
// read from the same file.
TEST(TablebaseIndexes, BoardSymmetriesKeepTheIndex) {
    constexpr int SAMPLES = 100;
    PositionSampler sampler;
    const auto fileMirror = +[](int s) { return s ^ 7; };
    const auto rankMirror = +[](int s) { return s ^ 56; };
    const auto diagonal = +[](int s) { return 8 * (s & 7) + (s >> 3); };
    for (int id = 1; id <= TABLEBASE_COUNT; ++id) {
        const std::string_view name = tablebaseDescriptors[id].name;
        const TableMaterial material = parseTableName(name);
        for (int sample = 0; sample < SAMPLES; ++sample) {
            const Color firstColor = sample & 1 ? BLACK : WHITE;
            const Color toMove = sample & 2 ? BLACK : WHITE;
            const bool enPassant = material.pawnsOnBothSides && (sample & 4);
            std::optional<Position> position;
            while (!(position = sampler.sample(name, firstColor, toMove, enPassant))) {
            }
            const auto place = storedPlaceOf(*position);
            ASSERT_TRUE(place) << writeFen(*position);
            EXPECT_EQ(storedPlaceOf(transformed(*position, fileMirror)), place) << writeFen(*position);
            if (name != "kpkp") {
                EXPECT_EQ(storedPlaceOf(colourExchanged(*position)), place) << writeFen(*position);
            }
            if (material.hasPawns) continue;
            EXPECT_EQ(storedPlaceOf(transformed(*position, rankMirror)), place) << writeFen(*position);
            if (onLongDiagonal(position->kingSquare[toMove])) continue;
            EXPECT_EQ(storedPlaceOf(transformed(*position, diagonal)), place) << writeFen(*position);
        }
    }
}

}  // namespace
}  // namespace velmorant
