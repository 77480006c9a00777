// The index rules against the worked positions of the table format: each index is a place in a
// file, so one wrong digit reads another position's value.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "board/types.h"
#include "tablebase/descriptors.h"
#include "tablebase/index/enpassant.h"
#include "tablebase/index/framework.h"

namespace velmorant {
namespace {

int squareOf(std::string_view name) {
    return (name[0] - 'a') + 8 * (name[1] - '1');
}

// One side's list from its men, as "Kb2 Bc1 Bd1 Ne5": the king in its slot, further men of a kind
// in the slots after the first, in the order given.
TablebaseSquareList sideList(std::string_view men) {
    TablebaseSquareList list{};
    int placed[6]{};
    for (std::size_t at = 0; at + 2 < men.size() + 1; at += 4) {
        const char letter = men[at];
        const int square = squareOf(men.substr(at + 1, 2));
        if (letter == 'K') {
            list[KING_SLOT] = square;
            continue;
        }
        const int kind = std::string_view("PNBRQ").find(letter);
        list[kind * SLOTS_PER_KIND + placed[kind]++] = square;
    }
    return list;
}

int tableId(std::string_view name) {
    for (const TablebaseDescriptor& table : tablebaseDescriptors) {
        if (table.name == name) return table.id;
    }
    return 0;
}

struct IndexCase {
    const char* table;
    int side;
    const char* first;
    const char* second;
    const char* ep;
    int coloursSwapped;
    uint64_t index;
};

uint64_t indexOf(const IndexCase& c) {
    buildEnumerationTables();
    const TablebaseDescriptor& table = tablebaseDescriptors[tableId(c.table)];
    const int ep = c.ep[0] ? squareOf(c.ep) : NO_EN_PASSANT;
    return table.indexFunction[c.side](sideList(c.first), sideList(c.second), ep, c.coloursSwapped);
}

void expectIndexes(std::initializer_list<IndexCase> cases) {
    for (const IndexCase& c : cases) {
        EXPECT_EQ(indexOf(c), c.index) << c.table << " side " << c.side << ": " << c.first << " / "
                                       << c.second << " ep '" << c.ep << "' swapped " << c.coloursSwapped;
    }
}

TEST(IndexFramework, KingPairsAndSquareSets) {
    buildEnumerationTables();
    EXPECT_EQ(kingPairIndex[A1][C1], 0);
    EXPECT_EQ(kingPairIndex[A1][D1], 1);
    EXPECT_EQ(kingPairIndex[D4][H8], PIECE_KING_PAIRS - 1);
    EXPECT_EQ(kingPairIndex[A1][B2], noKingPair);
    EXPECT_EQ(kingPairIndex[B2][A4], noKingPair);  // above the diagonal
    EXPECT_EQ(pawnKingPairIndex[D1][D8], 229);
    int piecePairs = 0, pawnPairs = 0;
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            piecePairs += kingPairIndex[a][b] != noKingPair;
            pawnPairs += pawnKingPairIndex[a][b] != noKingPair;
        }
    }
    EXPECT_EQ(piecePairs, PIECE_KING_PAIRS);
    EXPECT_EQ(pawnPairs, PAWN_KING_PAIRS);

    EXPECT_EQ(indexSquareCounts[kindPawn][E5], 45);
    EXPECT_EQ(indexSquareCounts[kindKnight][A1], 61);
    EXPECT_EQ(indexSquareCounts[kindQueen][E4], 55);
    EXPECT_EQ(indexSquareCounts[kindPawnAny][A1], 48);
    EXPECT_EQ(indexSquareOrdinals[kindPawn][E5][D4], NOT_IN_SET);
    EXPECT_EQ(indexSquareOrdinals[kindPawn][E5][E4], 19);  // the pawn in front does not check
}

// The totals are the entry counts of the smallest tables.
TEST(IndexFramework, OffsetTotals) {
    buildEnumerationTables();
    EXPECT_EQ(pawnFrameTotal1(kindPawn), 81664u);
    EXPECT_EQ(pawnFrameTotal1(kindPawnAny), 84012u);
    EXPECT_EQ(pieceFrameTotal1(kindKnight), 26282u);
    EXPECT_EQ(pieceFrameTotal1(kindBishop), 27243u);
    EXPECT_EQ(pieceFrameTotal1(kindRook), 27036u);
    EXPECT_EQ(pieceFrameTotal2(kindKnight, kindKnight), 735304u);
    EXPECT_EQ(pieceFrameTotal2(kindBishop, kindKnight), 1550621u);
    EXPECT_EQ(pawnFrameTotal2(kindKnight, kindPawn), 4648581u);
    EXPECT_EQ(pawnFrameTotal2(kindQueen, kindPawn), 4533584u);
    EXPECT_EQ(pawnFrameOffsets1[kindPawn][229], 10484u);
    EXPECT_EQ(pawnFrameOffsets1[kindPawnAny][229], 10811u);
    EXPECT_EQ(pieceFrameOffsets2[kindBishop][kindKnight][32], 106210u);
}

TEST(IndexFramework, EnPassantCodes) {
    // e5 takes on d6 toward the a-file; a2 is numbered among the pawn squares left.
    EXPECT_EQ(calcEnPassantCodeW2(E5, A2, D5, D6), 3u);
    // d4 has just moved past e4, which takes toward the a-file; h2 is the pawn left.
    EXPECT_EQ(calcEnPassantCodeB2(H2, D4, E4, D3), 87u);
    EXPECT_EQ(calcEnPassantCodeB1(G4, F4, G3), 12u);
    // Of two pawns that can capture, the one on the lower square is the capturer.
    EXPECT_EQ(calcEnPassantCodeW2(D5, F5, E5, E6) % EN_PASSANT_CAPTURES, 10u);
    EXPECT_EQ(calcEnPassantCodeW2(F5, D5, E5, E6), calcEnPassantCodeW2(D5, F5, E5, E6));
    // Three pawns against one, the two left numbered as a pair.
    EXPECT_EQ(calcEnPassantCodeW3(D5, G4, H2, C5, C6), 3334u);
    EXPECT_EQ(calcEnPassantCodeB3(A2, B4, E4, D4, E3), 1480u);
    // One pawn against two, and two against two: the second side's pawn left is numbered after
    // the first side's.
    EXPECT_EQ(calcEnPassantCodeW1v2(D5, E5, A7, E6), 528u);
    EXPECT_EQ(calcEnPassantCodeB1v2(E4, D4, H7, E3), 612u);
    EXPECT_EQ(calcEnPassantCodeW2v2(E5, A3, D5, H7, D6), 25987u);
    EXPECT_EQ(calcEnPassantCodeW2v2(E5, C5, D5, H7, D6), 26245u);
    // Codes stay within their ranges at the board's edges.
    EXPECT_EQ(calcEnPassantCodeW1(A5, B5, B6), 7u);
    EXPECT_EQ(calcEnPassantCodeW1(H5, G5, G6), 6u);
    EXPECT_LT(calcEnPassantCodeW3(H5, G6, H6, G5, G6), EN_PASSANT_CODES_TWO_PAWNS);
}

TEST(IndexRules, ThreeAndFourMen) {
    expectIndexes({
        {"kpk", 0, "Ke1 Pe4", "Ke8", "", 0, 10503},
        {"kpk", 1, "Ke1 Pe4", "Ke8", "", 0, 10838},
        {"krk", 1, "Kg6 Ra8", "Kh8", "", 0, 426},
        {"kpkp", 0, "Ke1 Pe5", "Ke8 Pd7", "", 0, 494060},
        {"kpkp", 0, "Ke1 Pe5", "Ke8 Pd5", "d6", 0, 3841424},
        {"kpkp", 1, "Kc2 Pd4", "Kg7 Pe4", "d3", 0, 3858098},
        {"kbnk", 0, "Ka1 Ba8 Nh1", "Kh8", "", 0, 109456},
        {"kbnk", 1, "Ka1 Ba8 Nh1", "Kh8", "", 0, 121444},
    });
}

TEST(IndexRules, KingWithTwoMenAgainstKingWithOne) {
    expectIndexes({
        {"kppkp", 0, "Ke1 Pe4 Pd2", "Ke8 Pc7", "", 0, 10811469},
        {"kppkp", 0, "Ke1 Pe4 Pd2", "Ke8 Pc7", "", 1, 80546419},
        {"kppkp", 0, "Kb1 Pe5 Pa2", "Kg8 Pd5", "d6", 0, 83178325},
        {"kppkp", 0, "Kb1 Pe5 Pa2", "Kg8 Pd5", "", 0, 5492656},
        {"kppkp", 1, "Kb1 Pe4 Pa2", "Kg8 Pd4", "e3", 0, 89287879},
        {"knpkp", 1, "Ka1 Nh8 Pb4", "Kf6 Pc4", "", 0, 79650545},
        {"knpkp", 1, "Ka1 Nh8 Pb4", "Kf6 Pc4", "b3", 0, 231304944},
        {"knnkn", 0, "Kg7 Nc3 Nb1", "Ka8 Nh1", "", 0, 20139113},
        {"knnkn", 1, "Kg7 Nc3 Nb1", "Ka8 Nh1", "", 0, 1159915},
        {"knnkn", 0, "Ka2 Nc5 Ne2", "Kh8 Nf1", "", 0, 8527717},
        {"knnkn", 1, "Ka2 Nc5 Ne2", "Kh8 Nf1", "", 0, 3297083},
        // The one index past the stored values: g7 checks h8 with its own side to move.
        {"kppkp", 0, "Kd8 Pg5 Pg7", "Kh8 Ph5", "h6", 0, 84219361},
    });
}

TEST(IndexRules, KingWithThreeMenAgainstBareKing) {
    expectIndexes({
        {"kpppk", 0, "Kc3 Pa2 Pb4 Pf5", "Kg7", "", 0, 8879344},
        {"kpppk", 1, "Kc3 Pa2 Pb4 Pf5", "Kg7", "", 0, 5312801},
        {"kpppk", 0, "Kf3 Ph2 Pg4 Pc5", "Kb7", "", 0, 8879344},
        {"kpppk", 0, "Kc6 Pa7 Pb5 Pf4", "Kg2", "", 1, 8879344},
        {"knppk", 0, "Kc3 Nd5 Pa2 Pb4", "Kg7", "", 0, 34972147},
        {"knppk", 1, "Kc3 Nd5 Pa2 Pb4", "Kg7", "", 0, 21277713},
        {"kbnpk", 0, "Ke1 Bc4 Ng3 Pd5", "Kh8", "", 0, 34606350},
        {"kbnpk", 1, "Ke1 Bc4 Ng3 Pd5", "Kh8", "", 0, 9568936},
        {"krbnk", 0, "Kb2 Ra8 Bc1 Ne5", "Kf6", "", 0, 45282300},
        {"krbnk", 1, "Kb2 Ra8 Bc1 Ne5", "Kf6", "", 0, 84897205},
        {"kbbnk", 0, "Kb2 Bc1 Bd1 Ne5", "Kf6", "", 0, 22346597},
        {"kbbnk", 1, "Kb2 Bc1 Bd1 Ne5", "Kf6", "", 0, 42540086},
        {"kbnnk", 1, "Kb2 Bc1 Nd1 Ne5", "Kf6", "", 0, 42543689},
        {"knnnk", 1, "Kb2 Nc1 Nd1 Ne5", "Kf6", "", 0, 14178868},
        {"kqqqk", 0, "Kh8 Qa1 Qb1 Qc1", "Kd5", "", 0, 534976},
        // The last stored positions of two files.
        {"krrrk", 0, "Kd4 Re7 Rf7 Rg7", "Kh8", "", 0, 14644689},
        {"kbnpk", 0, "Kd8 Bg8 Nf8 Ph7", "Kh8", "", 0, 274352938},
        // With both kings on the long diagonal, a position and its reflection in it differ.
        {"knnnk", 0, "Kb2 Nc1 Nd1 Ne5", "Kg7", "", 0, 6754217},
        {"knnnk", 0, "Kb2 Na3 Na4 Ne5", "Kg7", "", 0, 6754480},
    });
}

TEST(IndexRules, KingWithThreeMenAgainstKingWithOneWithPawns) {
    expectIndexes({
        {"kpppkp", 0, "Kg1 Pe5 Pb4 Pa2", "Kc8 Pf5", "", 0, 77725329},
        {"kpppkp", 0, "Kg1 Pe5 Pb4 Pa2", "Kc8 Pf5", "f6", 0, 1174303074},
        {"kpppkp", 1, "Kg1 Pe4 Pb4 Pa2", "Kc8 Pd4", "e3", 0, 1346645064},
        {"kbnpkp", 1, "Ka1 Bc1 Nh3 Pc4", "Ke6 Pb4", "", 0, 5111041764},
        {"kbnpkp", 1, "Ka1 Bc1 Nh3 Pc4", "Ke6 Pb4", "c3", 0, 13647475981},
        {"kbnpkp", 0, "Ka1 Bc1 Nh3 Pc4", "Ke6 Pb4", "", 1, 11360632708},
        // The lone pawn's side to move numbers a rook pair and a knight in name order.
        {"krbnkp", 1, "Kb1 Rh1 Ba8 Ne4", "Kg6 Pc3", "", 0, 5556787525},
        {"kqrpkr", 1, "Ke2 Qh8 Ra7 Pf5", "Kc6 Rd1", "", 0, 12441711629},
        {"kqrpkr", 0, "Ke2 Qh8 Ra7 Pf5", "Kc6 Rd1", "", 0, 3806200511},
    });
}

TEST(IndexRules, TwoPiecesEachWithoutPawns) {
    expectIndexes({
        {"knnknn", 0, "Ka1 Nb5 Nh3", "Ke8 Nc6 Nd4", "", 0, 74012869},
        {"knnknn", 1, "Ka1 Nb5 Nh3", "Ke8 Nc6 Nd4", "", 0, 577151674},
        {"knnknn", 0, "Ke8 Nc6 Nd4", "Ka1 Nb5 Nh3", "", 0, 577151674},
        {"knnknn", 1, "Ke8 Nc6 Nd4", "Ka1 Nb5 Nh3", "", 0, 74012869},
        {"knnknn", 0, "Ka2 Nb5 Nh3", "Ke8 Nc6 Nd4", "", 0, 184956469},
        {"knnknn", 1, "Ka2 Nb5 Nh3", "Ke8 Nc6 Nd4", "", 0, 553230124},
        {"knnknn", 0, "Kb1 Ne2 Nc8", "Kh5 Nf3 Nd4", "", 0, 184956469},
        {"knnknn", 1, "Kb1 Ne2 Nc8", "Kh5 Nf3 Nd4", "", 0, 553230124},
        {"kbnknn", 0, "Ka1 Bb5 Nh3", "Ke8 Nc6 Nd4", "", 0, 153381439},
        {"kbnknn", 1, "Ka1 Bb5 Nh3", "Ke8 Nc6 Nd4", "", 0, 1154303648},
        {"kbnkbn", 0, "Ka1 Bb5 Nh3", "Ke8 Bc6 Nd4", "", 0, 306763385},
        {"kbnkbn", 1, "Ka1 Bb5 Nh3", "Ke8 Bc6 Nd4", "", 0, 2439907748},
        {"kqrkqb", 0, "Kh1 Qa8 Rb8", "Kd4 Qg6 Bc8", "", 0, 228909379},
        {"kqrkqb", 1, "Kh1 Qa8 Rb8", "Kd4 Qg6 Bc8", "", 0, 5098895280},
        // Pawnless indexes ignore the en passant square and the colours.
        {"kqrkqb", 1, "Kh1 Qa8 Rb8", "Kd4 Qg6 Bc8", "e3", 1, 5098895280},
    });
}

TEST(IndexRules, TwoMenEachWithPawns) {
    expectIndexes({
        {"kppkpp", 0, "Ke1 Pc2 Ph3", "Ke8 Pa7 Pd6", "", 0, 243111139},
        {"kppkpp", 1, "Ke1 Pc2 Ph3", "Ke8 Pa7 Pd6", "", 0, 243152448},
        {"kppkpp", 0, "Ke8 Pc7 Ph6", "Ke1 Pa2 Pd3", "", 1, 243111139},
        {"kppkpp", 1, "Ke8 Pc7 Ph6", "Ke1 Pa2 Pd3", "", 1, 243152448},
        {"kbnkpp", 0, "Ka1 Bc1 Ne4", "Kh8 Pb7 Pg5", "", 0, 221782570},
        {"kbnkpp", 1, "Ka1 Bc1 Ne4", "Kh8 Pb7 Pg5", "", 0, 215010519},
        {"krrkpp", 0, "Kc3 Ra1 Rb1", "Kg7 Pe6 Pf5", "", 0, 1166586155},
        {"krrkpp", 1, "Kc3 Ra1 Rb1", "Kg7 Pe6 Pf5", "", 0, 588902037},
        // The other side's pawn is the high digit, its knight the low one.
        {"knpkpp", 1, "Ka1 Nc1 Pd4", "Kh8 Pe5 Pa7", "", 0, 164939107},
        {"kppkpp", 0, "Kg1 Pd5 Ph3", "Kb8 Pe5 Pa7", "e6", 0, 1873003080},
        {"kppkpp", 0, "Kg1 Pd5 Pf5", "Kb8 Pe5 Pa7", "e6", 0, 1873003338},
        {"knpkpp", 0, "Ka1 Nc1 Pd5", "Kh8 Pe5 Pa7", "e6", 0, 5027173413},
        {"knpkpp", 1, "Ka1 Nc1 Pd4", "Kh8 Pe4 Pa7", "d3", 0, 4958750634},
        {"knpknp", 0, "Ka1 Nc1 Pd5", "Kh8 Na8 Pe5", "e6", 0, 12893180345},
        {"kbpknp", 1, "Ka1 Bc1 Pf4", "Kh8 Na8 Pg4", "f3", 0, 12962294493},
    });
}

TEST(IndexRules, KingWithThreePiecesAgainstKingWithOne) {
    expectIndexes({
        // The first side to move extends "knnnk" by the lone knight: 6669252 x 59 + 51.
        {"knnnkn", 0, "Kb2 Nc1 Nd1 Ne5", "Kf6 Na8", "", 0, 393485919},
        {"knnnkn", 1, "Kb2 Nc1 Nd1 Ne5", "Kf6 Na8", "", 0, 764532057},
        {"kbnnkb", 0, "Kb2 Bc1 Nd1 Ne5", "Kf6 Bh1", "", 0, 1270605007},
        {"kbnnkb", 1, "Kb2 Bc1 Nd1 Ne5", "Kf6 Bh1", "", 0, 2385485492},
        // The single knight is numbered before the bishop pair, the pair still the high digit.
        {"kbbnkr", 0, "Kb2 Bc1 Bd1 Ne5", "Kf6 Rh1", "", 0, 1318449228},
        {"kbbnkr", 1, "Kb2 Bc1 Bd1 Ne5", "Kf6 Rh1", "", 0, 2367882898},
        {"krbnkq", 0, "Kb2 Ra8 Bc1 Ne5", "Kf6 Qh1", "", 0, 2671655706},
        {"krbnkq", 1, "Kb2 Ra8 Bc1 Ne5", "Kf6 Qh1", "", 0, 4487477308},
        {"kqrbkn", 0, "Kg7 Qa1 Rh2 Bc8", "Ke3 Nd5", "", 0, 2534611358},
        {"kqrbkn", 1, "Kg7 Qa1 Rh2 Bc8", "Ke3 Nd5", "", 0, 5122985809},
        {"kqqqkq", 1, "Kh8 Qa1 Qb1 Qc1", "Kd5 Qf3", "", 0, 878363669},
        {"kqbnkq", 1, "Ka1 Qh8 Bh7 Nh6", "Kh5 Qg1", "", 0, 2466034800},
        // The last stored position of the first side to move.
        {"krbnkn", 0, "Kd4 Rf8 Bg8 Ne8", "Kh8 Nd8", "", 0, 5356454121},
    });
}

// Both sides alike: the second side to move is the first side to move seen from the other side.
TEST(IndexRules, SymmetricTablesSeeTheSecondSideAsTheFirst) {
    buildEnumerationTables();
    for (const char* name : {"knkn", "kbkb", "krkr", "kqkq"}) {
        const TablebaseDescriptor& table = tablebaseDescriptors[tableId(name)];
        const char kind = static_cast<char>(name[1] - 'a' + 'A');
        for (const auto& [a, b] : std::initializer_list<std::pair<std::string, std::string>>{
                 {"Ka1 ?c3", "Kh8 ?f5"}, {"Kd4 ?e7", "Kg2 ?b6"}, {"Kb7 ?h1", "Ke3 ?a4"}}) {
            std::string first = a, second = b;
            first[4] = second[4] = kind;
            EXPECT_EQ(table.indexFunction[1](sideList(first), sideList(second), NO_EN_PASSANT, 0),
                      table.indexFunction[0](sideList(second), sideList(first), NO_EN_PASSANT, 0))
                << name << " " << first << " / " << second;
        }
    }
}

}  // namespace
}  // namespace velmorant
