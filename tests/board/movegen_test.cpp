/*
 * Runs the move generation stages on positions read from FEN texts and compares the lists, their
 * order and their sort keys with written-out results. A fixture owns the position, the history and
 * killer data and the picker that points at them; the generators take that picker and leave moves,
 * deferred moves and piece targets in it. The capture stage that records attacks runs first, and
 * the quiet and check stages follow on the same picker, starting its main list anew. Plain
 * captures and evasions run on a fresh picker. The closing tests look for writes beyond the counts
 * and capacities.
 */
#include "board/movegen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/attacktests.h"
#include "board/makemove.h"
#include "boardfixture.h"

namespace velmorant {
namespace {

using testing::moveFromText;
using testing::moveText;
using testing::positionFromFen;

// A picker over its own position with empty history, as a fresh search starts it.
struct PickerFixture {
    Position position;
    PlyRecord plyRecord{};
    // All zero, so a quiet move keeps the bare key of -24000 unless a test raises its history
    // entry.
    std::vector<uint16_t> history = std::vector<uint16_t>(HISTORY_TABLE_SIZE, 0);
    MovePicker picker;

    explicit PickerFixture(std::string_view fen, Move hashMove = NO_MOVE) : position(positionFromFen(fen)) {
        // A pattern in every slot, so that a write past the counts shows.
        std::memset(&picker, 0xA5, sizeof picker);
        // The picker holds raw pointers into this fixture. A copied fixture would still work on
        // the position and ply record of the original, so build a new one for each run.
        picker.position = &position;
        picker.plyRecord = &plyRecord;
        picker.hashMove = hashMove;
        picker.history = history.data();
        // The pattern has overwritten the counters and flags as well, so they must be cleared
        // after it and before a generator runs.
        picker.moveCount = picker.deferredCount = picker.nextMove = picker.pieceTargetCount = 0;
        std::memset(picker.killerUsed, 0, sizeof picker.killerUsed);
    }
};

// "e4d5:29" for each entry of a list.
std::vector<std::string> keyed(const Move* moves, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(moveText(moves[i]) + ':' + std::to_string(getMoveValue(moves[i])));
    return texts;
}

// Reads the main list only; tests that look at the deferred moves call keyed on that list
// directly.
std::vector<std::string> keyedMoves(const MovePicker& picker) {
    return keyed(picker.moves, picker.moveCount);
}

TEST(MoveGeneration, InitialPositionStages) {
    PickerFixture fixture(INITIAL_POSITION_FEN);
    generateCapturesAndAttacks(fixture.picker);
    EXPECT_EQ(fixture.picker.moveCount, 0);
    std::vector<Square> recorded;
    for (int i = 0; i < fixture.picker.pieceTargetCount; ++i)
        recorded.push_back(fixture.picker.pieceTargets[i].square);
    // The capture stage finds nothing to take here but still records one entry for each of the
    // eight pieces other than pawns, from the h-file to the a-file with the king last.
    EXPECT_EQ(recorded, (std::vector<Square>{H1, G1, F1, D1, C1, B1, A1, E1}));

    generateQuietMoves(fixture.picker);
    std::vector<std::string> expected = {"g1h3", "g1f3", "b1c3", "b1a3"};
    // Pawn moves follow the knight moves, from the h-file down to the a-file, the double step
    // before the single one. With the four knight moves that makes 4 + 8 * 2 = 20.
    for (char file = 'h'; file >= 'a'; --file) {
        expected.push_back(std::string{file, '2', file, '4'});
        expected.push_back(std::string{file, '2', file, '3'});
    }
    // With empty history the keys are all equal, so the expected list shows the bare generation
    // order.
    for (std::string& move : expected)
        move += ":-24000";
    EXPECT_EQ(keyedMoves(fixture.picker), expected);
}

// Quiet keys follow the history values; the killers already handed out are left out.
TEST(MoveGeneration, QuietKeysFromHistoryWithoutUsedKillers) {
    PickerFixture fixture(INITIAL_POSITION_FEN);
    // The history value is added to the quiet base: -24000 + 300 = -23700. The two equal entries
    // show that a tie keeps generation order, e2e4 before d2d4.
    fixture.history[getHistoryIndex(moveFromText("e2e4"), fixture.position)] = 300;
    fixture.history[getHistoryIndex(moveFromText("d2d4"), fixture.position)] = 300;
    fixture.history[getHistoryIndex(moveFromText("b1c3"), fixture.position)] = 100;
    // A killer entry holds the move code in its low 16 bits and the moving piece above them. The
    // move is left out because its slot is also flagged in killerUsed, which gives 20 - 1 = 19
    // moves.
    fixture.plyRecord.killers[1] = static_cast<int32_t>(moveFromText("g1f3") | WHITE_KNIGHT << 16);
    fixture.picker.killerUsed[1] = 1;
    generateCapturesAndAttacks(fixture.picker);
    generateQuietMoves(fixture.picker);
    const std::vector<std::string> moves = keyedMoves(fixture.picker);
    ASSERT_EQ(moves.size(), 19u);
    EXPECT_EQ(moves[0], "e2e4:-23700");
    EXPECT_EQ(moves[1], "d2d4:-23700");
    EXPECT_EQ(moves[2], "b1c3:-23900");
    EXPECT_EQ(moves[3], "g1h3:-24000");
    EXPECT_EQ(moves[4], "b1a3:-24000");
}

// Captures are keyed by victim and attacker, and among equal keys come in generation order.
TEST(MoveGeneration, CaptureKeysAndOrder) {
    struct Case {
        const char* fen;
        std::vector<std::string> moves;
    };
    // The keys in these rows fit a victim part (queen 24, rook 18, pawn 0) plus an attacker part
    // (pawn 5, knight 4, queen 1, king 0). A pawn taking a queen gets 24 + 5 = 29, a pawn taking a
    // rook 18 + 5 = 23. En passant gets -1 and so comes after the king's capture at 0. In the
    // second row four equal keys leave only the generation order, the g1 knight before the b1
    // knight.
    for (const Case& c : std::initializer_list<Case>{
             {"k7/8/8/1Ppq4/4P3/4Kp2/8/7Q w - c6 0 1", {"e4d5:29", "h1f3:1", "e3f3:0", "b5c6:-1"}},
             {"4k3/8/8/8/8/p1p2p1p/8/1N2K1N1 w - - 0 1", {"g1h3:4", "g1f3:4", "b1c3:4", "b1a3:4"}},
             {"4k3/8/8/8/3r1p2/4P3/8/4K3 w - - 0 1", {"e3d4:23", "e3f4:5"}},
         }) {
        PickerFixture fixture(c.fen);
        generateCapturesAndAttacks(fixture.picker);
        EXPECT_EQ(keyedMoves(fixture.picker), c.moves) << c.fen;
        PickerFixture quiescence(c.fen);
        // Both capture generators must give the same list. This one records no piece targets, so
        // the quiet and check stages, which the tests run after the other generator, are not
        // called on its picker.
        generateCaptures(quiescence.picker);
        EXPECT_EQ(keyedMoves(quiescence.picker), c.moves) << c.fen;
        EXPECT_EQ(quiescence.picker.pieceTargetCount, 0);
    }
}

// Queen promotions go to the main list at 4000, plus 24 when a rook is taken. The other three
// pieces go to the deferred list at -28000 plus 4, 3 or 2 for rook, bishop and knight, again with
// 24 for the rook taken: -28000 + 24 + 4 = -27972 for a7b8r.
TEST(MoveGeneration, PromotionsQueenFirstUnderPromotionsDeferred) {
    PickerFixture fixture("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    generateCapturesAndAttacks(fixture.picker);
    EXPECT_EQ(keyedMoves(fixture.picker), (std::vector<std::string>{"a7b8q:4024", "a7a8q:4000"}));
    EXPECT_EQ(keyed(fixture.picker.deferredMoves, fixture.picker.deferredCount),
              (std::vector<std::string>{"a7b8r:-27972", "a7b8b:-27973", "a7b8n:-27974", "a7a8r:-27996",
                                        "a7a8b:-27997", "a7a8n:-27998"}));
}

// The hash move has been handed out before the stages run.
TEST(MoveGeneration, HashMoveIsNotGeneratedAgain) {
    const auto contains = [](const MovePicker& picker, const char* move) {
        for (int i = 0; i < picker.moveCount; ++i) {
            // The comparison ignores the sort key, since a move read from text does not carry the
            // generated one.
            if (isSameMove(picker.moves[i], moveFromText(move))) return true;
        }
        return false;
    };
    struct Case {
        const char* fen;
        const char* hashMove;
        // A plain function pointer, so the rows can mix generators with lambdas, which must stay
        // without captures to convert to it.
        void (*stage)(MovePicker&);
    };
    const auto quiet = [](MovePicker& picker) {
        generateCapturesAndAttacks(picker);
        generateQuietMoves(picker);
    };
    const auto checks = [](MovePicker& picker) {
        generateCapturesAndAttacks(picker);
        generateChecks(picker, 1);
    };
    const auto quietChecks = [](MovePicker& picker) {
        generateCapturesAndAttacks(picker);
        generateChecks(picker, 0);
    };
    for (const Case& c : std::initializer_list<Case>{
             {INITIAL_POSITION_FEN.data(), "g1f3", quiet},
             {INITIAL_POSITION_FEN.data(), "e2e4", quiet},
             {INITIAL_POSITION_FEN.data(), "e1e1", quiet},
             {"k7/8/8/1Ppq4/4P3/4Kp2/8/7Q w - c6 0 1", "e4d5", generateCapturesAndAttacks},
             {"k7/8/8/1Ppq4/4P3/4Kp2/8/7Q w - c6 0 1", "b5c6", generateCaptures},
             {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", generateCapturesAndAttacks},
             {"n3k3/8/8/8/8/8/7K/R7 w - - 0 1", "a1a8", checks},
             {"n3k3/8/8/8/8/8/7K/R7 w - - 0 1", "a1e1", quietChecks},
         }) {
        PickerFixture without(c.fen);
        c.stage(without.picker);
        // The move has to appear when it is not the hash move; otherwise its absence below would
        // prove nothing. The text e1e1 is the exception: it is a hash move that the generator
        // never produces.
        if (std::string_view(c.hashMove) != "e1e1") {
            EXPECT_TRUE(contains(without.picker, c.hashMove)) << c.hashMove;
        }
        PickerFixture with(c.fen, moveFromText(c.hashMove));
        c.stage(with.picker);
        EXPECT_FALSE(contains(with.picker, c.hashMove)) << c.fen << ' ' << c.hashMove;
        // The comparison counts as 1 or 0. Exactly one move goes missing for a real hash move, 20
        // to 19 for g1f3, and none for e1e1, so neighbouring moves are not dropped along with it.
        EXPECT_EQ(with.picker.moveCount, without.picker.moveCount - (std::string_view(c.hashMove) != "e1e1"));
    }
}

// Unlike the other stages, this one lists the hash move itself, keyed 32000 so that it comes
// first, and does not list it a second time. Captures that lose material sink below the quiet
// moves: the queen taking the guarded rook has 18 + 1 - 28000 = -27981, under the -24000 of a king
// step.
TEST(MoveGeneration, Evasions) {
    struct Case {
        const char* fen;
        const char* hashMove;
        std::vector<std::string> moves;
    };
    for (const Case& c : std::initializer_list<Case>{
             // Double check: only the king moves, even where a piece could take a checker.
             {"4r2k/8/8/8/8/3n4/8/4KB2 w - - 0 1", "a1a1", {"e1d2:-24000", "e1d1:-24000"}},
             // An interposition the pawn wins comes last; the safe one is keyed as quiet.
             {"4r2k/8/8/5p2/8/2N5/8/4K3 w - - 0 1",
              "a1a1",
              {"e1f2:-24000", "e1d2:-24000", "e1f1:-24000", "e1d1:-24000", "c3e2:-24000", "c3e4:-28002"}},
             {"4r2k/8/8/5p2/8/2N5/8/4K3 w - - 0 1",
              "e1d1",
              {"e1d1:32000", "e1f2:-24000", "e1d2:-24000", "e1f1:-24000", "c3e2:-24000", "c3e4:-28002"}},
             // Taking the checker, a losing capture keyed down, en passant of a checking pawn.
             {"7k/8/8/3p4/Q3r3/8/5N2/4K3 w - - 0 1",
              "a1a1",
              {"f2e4:22", "e1d2:-24000", "e1f1:-24000", "e1d1:-24000", "a4e4:-27981"}},
             {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
              "a1a1",
              {"e4d3:112", "c5d4:0", "c5d6:-24000", "c5c6:-24000", "c5b6:-24000", "c5d5:-24000",
               "c5b5:-24000", "c5c4:-24000", "c5b4:-24000"}},
         }) {
        // The text a1a1 marks a row without a hash move.
        PickerFixture fixture(c.fen,
                              std::string_view(c.hashMove) == "a1a1" ? NO_MOVE : moveFromText(c.hashMove));
        // Stops at a row whose king is not in check, since its list would say nothing about
        // evasions.
        ASSERT_FALSE(isActiveKingSafe(fixture.position)) << c.fen;
        generateEvasions(fixture.picker);
        EXPECT_EQ(keyedMoves(fixture.picker), c.moves) << c.fen;
    }
}

TEST(MoveGeneration, ChecksWithAndWithoutCaptures) {
    PickerFixture withCaptures("n3k3/8/8/8/8/8/7K/R7 w - - 0 1");
    generateCapturesAndAttacks(withCaptures.picker);
    generateChecks(withCaptures.picker, 1);
    // The check stage gives the capture a1a8 the same key as a quiet check. The capture stage had
    // listed that move already, yet with the flag at 0 it is absent below, because the check stage
    // does not keep the earlier list.
    EXPECT_EQ(keyedMoves(withCaptures.picker), (std::vector<std::string>{"a1a8:-24000", "a1e1:-24000"}));
    PickerFixture quiet("n3k3/8/8/8/8/8/7K/R7 w - - 0 1");
    generateCapturesAndAttacks(quiet.picker);
    generateChecks(quiet.picker, 0);
    EXPECT_EQ(keyedMoves(quiet.picker), (std::vector<std::string>{"a1e1:-24000"}));

    // The knight is the only blocker between its rook and the king: every move it makes checks.
    PickerFixture discovered("4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1");
    generateCapturesAndAttacks(discovered.picker);
    generateChecks(discovered.picker, 0);
    // From f6 and d6 the knight attacks the king as well as opening the file; such a move must
    // still be listed only once.
    EXPECT_EQ(keyedMoves(discovered.picker),
              (std::vector<std::string>{"e4f6:-24000", "e4d6:-24000", "e4g5:-24000", "e4c5:-24000",
                                        "e4g3:-24000", "e4c3:-24000", "e4f2:-24000", "e4d2:-24000"}));

    // Castling that brings the rook onto the king's file, and a pawn push that checks.
    PickerFixture castling("5k2/8/4P3/8/8/8/8/4K2R w K - 0 1");
    generateCapturesAndAttacks(castling.picker);
    generateChecks(castling.picker, 0);
    EXPECT_EQ(keyedMoves(castling.picker),
              (std::vector<std::string>{"h1h8:-24000", "h1f1:-24000", "e1g1:-24000", "e6e7:-24000"}));
}

// With every check stage the list of generated moves stays inside its bounds, for the positions with
// the most moves a game can reach and for material no game can reach.
TEST(MoveGeneration, ListsStayInsideTheirBounds) {
    for (const char* fen : {
             "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1",   // 218 moves
             "3Q4/1Q4Q1/4Q3/2Q4R/Q4Q2/3Q4/1Q4Rp/1K1BBNNk w - - 0 1",   // 218 moves as well
             "rnbqrbnr/PPPPPPPP/8/8/8/8/8/k3K3 w - - 0 1",             // every pawn promotes
             "QQQQKQQQ/QQQQQQQQ/8/8/8/8/qqqqqqqq/qqqqkqqq w - - 0 1",  // fifteen queens a side
             "QQQQKQQQ/QQQQQQQQ/8/8/8/8/qqqqqqqq/qqqqkqqq b - - 0 1",
             "Q2Q2Q1/3Q4/1Q2Q2Q/8/Q2Q2Q1/8/pp2Q2Q/kn1Q2QK w - - 0 1",  // fourteen queens spread out
         }) {
        for (int stage = 0; stage < 4; ++stage) {
            // A fresh fixture for every stage, so a stray write found below belongs to the stage
            // under test.
            PickerFixture fixture(fen);
            MovePicker& picker = fixture.picker;
            // The later stages refill moves from the start; the pattern shows what they write.
            if (stage == 0) {
                generateCapturesAndAttacks(picker);
                std::memset(picker.moves, 0xA5, sizeof picker.moves);
                generateQuietMoves(picker);
            } else if (stage == 1) {
                generateCapturesAndAttacks(picker);
                std::memset(picker.moves, 0xA5, sizeof picker.moves);
                // The deferred list is patterned again too, so that underpromotions left by the
                // capture stage are not taken for writes of the check stage. The quiet branch
                // leaves them alone because they still count there.
                std::memset(picker.deferredMoves, 0xA5, sizeof picker.deferredMoves);
                generateChecks(picker, 1);
            } else if (stage == 2) {
                generateCaptures(picker);
            } else {
                // Called whether or not the king is in check; only the bounds matter here, not the
                // moves.
                generateEvasions(picker);
            }
            // The counts are tested before the loops, which start at them: a count above the
            // capacity would skip its loop and hide the overrun.
            ASSERT_LE(picker.moveCount, MOVE_LIST_CAPACITY) << fen;
            ASSERT_LE(picker.deferredCount, MOVE_LIST_CAPACITY) << fen;
            ASSERT_LE(picker.pieceTargetCount, PIECE_TARGET_CAPACITY) << fen;
            for (int i = picker.moveCount; i < MOVE_LIST_CAPACITY; ++i)
                EXPECT_EQ(picker.moves[i], 0xA5A5A5A5u) << fen;
            for (int i = picker.deferredCount; i < MOVE_LIST_CAPACITY; ++i) {
                EXPECT_EQ(picker.deferredMoves[i], 0xA5A5A5A5u) << fen;
            }
            for (int i = picker.pieceTargetCount; i < PIECE_TARGET_CAPACITY; ++i) {
                EXPECT_EQ(picker.pieceTargets[i].targets, 0xA5A5A5A5A5A5A5A5ULL) << fen;
            }
        }
    }
    PickerFixture most("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    generateCapturesAndAttacks(most.picker);
    // Saved now, because the quiet stage restarts moveCount. The picker has neither a hash move
    // nor used killers, so nothing is held back and the parts must add up to 218.
    const int captures = most.picker.moveCount;
    generateQuietMoves(most.picker);
    EXPECT_EQ(captures + most.picker.moveCount + most.picker.deferredCount, 218);
}

// A full list keeps what it holds and writes nothing past its end.
TEST(MoveGeneration, FullListsDropFurtherMoves) {
    PickerFixture fixture("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    MovePicker& picker = fixture.picker;
    // Each call offers a target set of all 64 squares, 320 in five calls, to force the list to its
    // limit. The board is almost empty, so the insertion takes the targets as given and does not
    // ask for a piece on them.
    for (int i = 0; i < 5; ++i)
        insertCaptures(picker, fixture.position.board, E1, ~Bitboard{0});
    EXPECT_EQ(picker.moveCount, MOVE_LIST_CAPACITY);
    // Captures that no longer fit must not spill into the deferred list.
    EXPECT_EQ(picker.deferredMoves[0], 0xA5A5A5A5u);
    // The main list is already full, so its count has to stay put while the deferred list fills up
    // to its own limit.
    for (int i = 0; i < 5; ++i)
        insertPromotions(picker, A7, ~Bitboard{0});
    EXPECT_EQ(picker.moveCount, MOVE_LIST_CAPACITY);
    EXPECT_EQ(picker.deferredCount, MOVE_LIST_CAPACITY);
    EXPECT_EQ(picker.killerUsed[0], 0);
    EXPECT_EQ(picker.pieceTargets[0].targets, 0xA5A5A5A5A5A5A5A5ULL);
}

}  // namespace
}  // namespace velmorant
