/*
 * Checks the move picker against a reference that does not use its generators: the moves that pass
 * the legality test when each square pair and promotion is tried. The positions come from the
 * perft file, and each is checked again after each of its legal moves. A picker gets the position,
 * a ply record, the history and a hash move, and is then drained until it returns NO_MOVE, with
 * the stage noted beside each move. The remaining tests fix the killer rules, the place of losing
 * captures and the ageing of the history on small examples.
 */
#include "search/picker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/attacktests.h"
#include "board/exchange.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "search/preparation.h"

namespace velmorant {
namespace {

// Keeps the text before the first semicolon, or the whole line if there is none. A file that
// cannot be opened gives an empty list, which forEachPosition turns into a failure.
std::vector<std::string> readPerftPositions() {
    std::ifstream file(std::string(VELMORANT_TEST_DATA) + "/perft.txt");
    std::vector<std::string> fens;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] != '#') fens.push_back(line.substr(0, line.find(';')));
    }
    return fens;
}

// Every legal move of the position, found without the generators: each from square of the side
// to move, each target, each promotion piece.
std::set<Move> bruteForceLegalMoves(const Position& position) {
    std::set<Move> moves;
    for (Square from = 0; from < 64; ++from) {
        const Piece piece = position.board[from];
        if (piece == NO_PIECE || pieceColor(piece) != position.activeColor) continue;
        for (Square to = 0; to < 64; ++to) {
            // NO_PIECE stands for the ordinary moves. The result is exact only because isLegalMove
            // refuses a promotion piece on other moves and a missing one on a promotion. At most
            // 16 pieces, 64 targets and 5 choices make 5120 calls.
            for (Piece promotion : {NO_PIECE, QUEEN, ROOK, BISHOP, KNIGHT}) {
                const Move move = makeMoveCode(from, to, promotion);
                if (isLegalMove(position, move)) moves.insert(move);
            }
        }
    }
    return moves;
}

// The index is a place in stageLists, not the stage itself: comparing two indexes gives the order
// of the list, whatever numbers the stages have.
struct Handout {
    Move move;
    int32_t stageIndex;
};

std::vector<Handout> pickAll(MovePicker& picker) {
    std::vector<Handout> handouts;
    for (Move move = getNextMove(picker); move != NO_MOVE; move = getNextMove(picker)) {
        // The stage index is read after the call that returned the move and before the next one,
        // which may move the picker on to a later stage.
        handouts.push_back({move, picker.stageIndex});
        // Ends the loop for a picker that never returns NO_MOVE; the repeated moves then fail the
        // check for duplicates.
        if (handouts.size() > 2 * MOVE_LIST_CAPACITY) break;
    }
    return handouts;
}

// Each pseudo-legal move once, all legal moves among them, stages in list order, and within a
// stage the keys falling, except for the losing captures, which keep the order they were found in.
void expectCompleteAndOrdered(const Position& position, const std::vector<Handout>& handouts,
                              const std::string& what) {
    std::set<Move> seen;
    std::set<Move> legal;
    for (size_t i = 0; i < handouts.size(); ++i) {
        // The sort key is stripped first, or the same move handed out with two different keys
        // would pass as two moves.
        const Move move = getMoveCode(handouts[i].move);
        EXPECT_TRUE(seen.insert(move).second) << what << ": handed out twice: " << move;
        EXPECT_TRUE(isPseudoLegalMove(position, move)) << what << ": not a move: " << move;
        // The picker may hand out moves that leave the king in check; they must be pseudo-legal
        // but do not count towards the legal set.
        if (isLegalMove(position, move)) legal.insert(move);
        if (i == 0) continue;
        const Handout& before = handouts[i - 1];
        EXPECT_LE(before.stageIndex, handouts[i].stageIndex) << what;
        const int32_t stage = stageLists[handouts[i].stageIndex];
        if (before.stageIndex == handouts[i].stageIndex && stage != STAGE_START &&
            stage != STAGE_LOSING_CAPTURES) {
            // Equal keys are allowed, so the order among ties is left open.
            EXPECT_GE(getMoveValue(before.move), getMoveValue(handouts[i].move))
                << what << ": stage " << stage;
        }
    }
    // Comparing whole sets is what finds a legal move the picker left out; the loop above sees
    // only moves that were handed out.
    EXPECT_EQ(legal, bruteForceLegalMoves(position)) << what;
}

class PickerOnPositions : public ::testing::Test {
  protected:
    static void forEachPosition(const std::function<void(Variation&, const std::string&)>& check) {
        static Variation root;
        static Variation child;
        static uint16_t history[HISTORY_TABLE_SIZE];
        const std::vector<std::string> fens = readPerftPositions();
        // Without this an empty list would let the tests pass with nothing checked.
        ASSERT_FALSE(fens.empty());
        for (const std::string& fen : fens) {
            ASSERT_EQ(setupVariationFromFen(root, fen), 0) << fen;
            // The child copies this pointer with the rest of the root, so both use the one table,
            // which starts zeroed as a static.
            root.historyValues = history;
            check(root, fen);
            // And every position one move further, where the checks and evasions come in.
            for (const Move move : bruteForceLegalMoves(root.position)) {
                child = root;
                makeMoveGeneric(child, move);
                // The move has advanced the ply, but the checks work with plyRecords[0], so the
                // child is made a root again.
                child.ply = 0;
                check(child, fen + " after " + std::to_string(move));
            }
        }
    }
};

TEST_F(PickerOnPositions, EveryMoveOnceInStagedOrder) {
    forEachPosition([](Variation& v, const std::string& what) {
        const bool inCheck = !isActiveKingSafe(v.position);
        MovePicker picker;
        initializeMovePicker(picker, v.position, &v.plyRecords[0], v.historyValues, NO_MOVE, inCheck);
        expectCompleteAndOrdered(v.position, pickAll(picker), what);
    });
}

// With a hash move and killers, each is handed out in its own stage and never again.
TEST_F(PickerOnPositions, HashMoveAndKillersAreNotRepeated) {
    forEachPosition([](Variation& v, const std::string& what) {
        const std::set<Move> legal = bruteForceLegalMoves(v.position);
        // A mated or stalemated side has no move to serve as hash move, and reading the last
        // element of an empty set is undefined.
        if (legal.empty()) return;
        std::vector<Move> quiet;
        for (const Move move : legal) {
            if (isQuietMove(move, v.position)) quiet.push_back(move);
        }
        // The highest code in the set. If it is quiet and there are at most four quiet moves, it
        // becomes a killer too, and the picker must still hand it out once.
        const Move hashMove = *legal.rbegin();
        PlyRecord& record = v.plyRecords[0];
        // The root's record is reused, and each child is copied from it with the killers set for
        // the parent, so all four slots are emptied first.
        record.killers[0] = record.killers[1] = record.killers[2] = record.killers[3] =
            static_cast<int32_t>(NO_MOVE);
        for (size_t i = 0; i < 4 && i < quiet.size(); ++i) {
            record.killers[i] = makeKillerWord(quiet[i], v.position.board[getFromSquare(quiet[i])]);
        }
        // A killer of another piece on the same squares is stale.
        if (quiet.size() == 1) record.killers[1] = makeKillerWord(quiet[0], WHITE_QUEEN | BLACK);
        const bool inCheck = !isActiveKingSafe(v.position);
        MovePicker picker;
        initializeMovePicker(picker, v.position, &record, v.historyValues, hashMove, inCheck);
        const std::vector<Handout> handouts = pickAll(picker);
        expectCompleteAndOrdered(v.position, handouts, what);
        if (!inCheck) {
            ASSERT_FALSE(handouts.empty());
            EXPECT_EQ(getMoveCode(handouts[0].move), hashMove) << what;
        }
    });
}

TEST(Picker, KillerRules) {
    static Variation v;
    ASSERT_EQ(setupVariationFromFen(v, "4k3/8/8/8/8/8/4P3/R3K2N w - - 0 1"), 0);
    static uint16_t history[HISTORY_TABLE_SIZE];
    const Move rookUp = makeMoveCode(A1, A5, NO_PIECE);
    const Move knightMove = makeMoveCode(H1, G3, NO_PIECE);
    const Move pawnPush = makeMoveCode(E2, E4, NO_PIECE);
    // Fills the four slots, drains a picker and returns what came out in the killer stage. The
    // filter is needed because a move refused as a killer can still come out later as a quiet
    // move.
    const auto killers = [&](int32_t a, int32_t b, int32_t c, int32_t d, Move hashMove) {
        PlyRecord& record = v.plyRecords[0];
        record.killers[0] = a;
        record.killers[1] = b;
        record.killers[2] = c;
        record.killers[3] = d;
        MovePicker picker;
        initializeMovePicker(picker, v.position, &record, history, hashMove, false);
        std::vector<Move> offered;
        for (Move move = getNextMove(picker); move != NO_MOVE; move = getNextMove(picker)) {
            if (getCurrentStage(picker) == STAGE_KILLERS) offered.push_back(getMoveCode(move));
        }
        return offered;
    };
    const int32_t rook = makeKillerWord(rookUp, WHITE_ROOK);
    const int32_t knight = makeKillerWord(knightMove, WHITE_KNIGHT);
    const int32_t pawn = makeKillerWord(pawnPush, WHITE_PAWN);
    const int32_t none = static_cast<int32_t>(NO_MOVE);
    EXPECT_EQ(killers(rook, knight, pawn, none, NO_MOVE), (std::vector<Move>{rookUp, knightMove}));
    // Two plies earlier stand in only when this ply's own cannot be played.
    EXPECT_EQ(killers(none, none, pawn, knight, NO_MOVE), (std::vector<Move>{pawnPush, knightMove}));
    // One playable killer of this ply is enough to keep the older pair out, even with the second
    // slot empty.
    EXPECT_EQ(killers(rook, none, pawn, none, NO_MOVE), (std::vector<Move>{rookUp}));
    // The hash move, another piece on the from square, an occupied target: all skipped.
    EXPECT_EQ(killers(rook, none, none, none, rookUp), (std::vector<Move>{}));
    EXPECT_EQ(killers(makeKillerWord(rookUp, WHITE_QUEEN), none, none, none, NO_MOVE), (std::vector<Move>{}));
    // The piece matches this time, but the white king stands on e1.
    EXPECT_EQ(killers(makeKillerWord(makeMoveCode(A1, E1, NO_PIECE), WHITE_ROOK), none, none, none, NO_MOVE),
              (std::vector<Move>{}));
}

TEST(Picker, LosingCapturesComeAfterQuietMoves) {
    static Variation v;
    // A pawn can take a queen, and the queen a pawn that a pawn defends.
    ASSERT_EQ(setupVariationFromFen(v, "4k3/4p3/3p4/8/8/1q6/P7/3QK3 w - - 0 1"), 0);
    static uint16_t history[HISTORY_TABLE_SIZE];
    MovePicker picker;
    initializeMovePicker(picker, v.position, &v.plyRecords[0], history, NO_MOVE, false);
    std::vector<Move> order;
    for (Move move = getNextMove(picker); move != NO_MOVE; move = getNextMove(picker))
        order.push_back(getMoveCode(move));
    ASSERT_FALSE(order.empty());
    // The queen on d1 could take on b3 as well, so this also shows the pawn being preferred as the
    // capturer.
    EXPECT_EQ(order.front(), makeMoveCode(A2, B3, NO_PIECE));  // no exchange needed to take a queen
    EXPECT_EQ(order.back(), makeMoveCode(D1, D6, NO_PIECE));   // loses the queen for a pawn: last
    EXPECT_EQ(getCurrentStage(picker), STAGE_END);
}

TEST(Picker, PushKillerAndAgeing) {
    PlyRecord record{};
    record.killers[0] = 11;
    record.killers[1] = 22;
    // A move already in the first slot changes nothing; shifting it down would fill both slots
    // with 11 and lose 22.
    pushKillerMove(record, 11);
    EXPECT_EQ(record.killers[0], 11);
    EXPECT_EQ(record.killers[1], 22);
    // A new move takes the first slot, 11 moves to the second and 22 drops out.
    pushKillerMove(record, 33);
    EXPECT_EQ(record.killers[0], 33);
    EXPECT_EQ(record.killers[1], 11);

    static Variation v;
    static uint16_t values[HISTORY_TABLE_SIZE], tried[HISTORY_TABLE_SIZE], cut[HISTORY_TABLE_SIZE];
    // The variation only points to its three tables, so they are attached before any ageing call.
    v.historyValues = values;
    v.historyTried = tried;
    v.historyCut = cut;
    tried[0] = 1;
    tried[1] = 16384;
    cut[2] = 16385;
    values[3] = 7;
    ageHistoryCounters(v);
    // Halves are rounded up: 16385 gives 8193, and 1 stays 1 instead of falling to 0.
    EXPECT_EQ(tried[0], 1);
    EXPECT_EQ(tried[1], 8192);
    EXPECT_EQ(cut[2], 8193);
    // Ageing the counters leaves the history values alone; those have their own call, which takes
    // 7 to 4.
    EXPECT_EQ(values[3], 7);
    ageHistoryTable(v);
    EXPECT_EQ(values[3], 4);
    clearHistoryTable(v);
    EXPECT_EQ(values[3], 0);
}

}  // namespace
}  // namespace velmorant
