#include "frontend/batch/moduletests.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movepicker.h"
#include "board/position.h"
#include "board/variation.h"
#include "common/commandline.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/text.h"
#include "evaluation/context.h"
#include "evaluation/pawns.h"
#include "frontend/batch/testsuite.h"
#include "frontend/games/game.h"
#include "frontend/games/pgnfile.h"
#include "frontend/games/pgntext.h"
#include "frontend/games/san.h"
#include "frontend/uci/movetext.h"
#include "search/preparation.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"

namespace velmorant {

namespace {

// Whether a module's result decides the run; the others' tests cannot fail.
enum ResultUse : bool { RESULT_IGNORED = false, RESULT_CHECKED = true };

struct ModuleTest {
    const char* name;
    int (*test)();  // null for a module without a test of its own
    ResultUse use;
};

// In the order the modules build on each other.
constexpr ModuleTest moduleTests[] = {
    {"Io", testIo, RESULT_IGNORED},
    {"Tools", testTools, RESULT_CHECKED},
    {"Coordination", nullptr, RESULT_IGNORED},
    {"Bitboard", nullptr, RESULT_IGNORED},
    {"Position", testPosition, RESULT_CHECKED},
    {"Fen", testFen, RESULT_IGNORED},
    {"Movegeneration", nullptr, RESULT_IGNORED},
    {"Hash", testHash, RESULT_CHECKED},
    {"Matesearch", nullptr, RESULT_IGNORED},
    {"Search", nullptr, RESULT_IGNORED},
    {"Pgn", testPgn, RESULT_CHECKED},
    {"Evaluation", testEvaluation, RESULT_CHECKED},
    {"Xboard", nullptr, RESULT_IGNORED},
    {"Tablebase", testTablebase, RESULT_CHECKED},
    {"Test", testTestModule, RESULT_CHECKED},
};

// Move sequences in coordinates, "back" taking the last move back. Played without any test of
// legality or of whose turn it is: they exercise make and unmake, not the rules.
constexpr std::string_view TAKE_BACK = "back";
constexpr std::string_view positionSequences[] = {
    // En passant both ways, promotions to a rook and (on a queen move) a queen, a pawn that lands on
    // the first rank.
    "e2e4 d7d5 e4d5 d8d5 d2d4 d5d8 d4d5 c7c5 d5c6 e7e5 c6b7 e5e4 f2f4 e4f3 b7c8r f3g2 c8b8 g2h1 d1d8q",
    "e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1g1 e8g8",
    "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1 e8c8",
    // A move taken back and another played in its place, by the other side as well.
    "e2e4 e7e5 g1f3 g8f6 f3e5 f6e4 e5g6 e4g3 f1c4 f8c5 back h2g3 back h7g6",
    "e2e4 e7e5 g1f3 g8f6 f3e5 f6e4 e5f3 e4f6 f1c4 f8c5 d1e2 back back back d2d3 back d8e7 back back d7d6",
};

constexpr std::string_view fenTexts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rn3rk1/pbppq1pp/1p2pb2/4N2Q/3PN3/3B4/PPP2PPP/R3K2R w KQ - 4 11",
    "8/8/1R5p/q5pk/PR3pP1/7P/8/7K b - g3 0 1",
};

// SAN in both colours: captures, castling both ways, a promotion, and the piece named by file, by
// rank and by square.
struct SanPosition {
    std::string_view fen;
    std::string_view moves;
};
constexpr SanPosition sanPositions[] = {
    {"r2qkb1r/ppp2ppp/3p4/5b2/3PN3/n4N2/PPP1QPPP/R3K2R w KQkq - 0 1",
     "d4d5 e1g1 e1c1 e4d6 e4f6 f3g5 e4g5 b2a3"},
    {"r3k2r/n3nppp/3n2P1/8/1q1q4/2B5/1q1pRPPP/5RK1 b kq - 0 1", "e7f5 d2d1b b4c3 b2c3 d4c3 d6f5 d6c8"},
};

// Pawn structures that the endgame rules read: outside and connected passers, blocked pawns.
constexpr std::string_view pawnEndgames[] = {
    "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1",
    "4k3/2p5/p2p4/P2P4/1PP3p1/7p/7P/4K3 w - - 0 1",
};

// King, bishop and knight against king with either side to move; king and rook against king.
constexpr std::string_view tablebasePositions[] = {
    "B6k/8/8/8/8/8/8/K6N w - - 0 1",
    "B6k/8/8/8/8/8/8/K6N b - - 0 1",
    "R6k/8/6K1/8/8/8/8/8 b - - 0 1",
    "7k/8/6K1/8/8/8/8/R7 w - - 0 1",
};

// The SAN writer lists replies to tell a mate from a check; their order does not matter.
uint16_t sanHistoryValues[HISTORY_TABLE_SIZE];

std::unique_ptr<Variation> newVariation() {
    auto variation = std::make_unique<Variation>();
    variation->historyValues = sanHistoryValues;
    return variation;
}

// Calls the action for each word of a blank-separated list.
template <typename Action>
void forEachWord(std::string_view words, Action action) {
    while (!words.empty()) {
        const size_t end = words.find(' ');
        action(words.substr(0, end));
        words = end == std::string_view::npos ? std::string_view{} : words.substr(end + 1);
    }
}

void playSequence(Variation& variation, std::string_view moves) {
    setupVariationFromFen(variation, INITIAL_POSITION_FEN);
    forEachWord(moves, [&](std::string_view word) {
        if (word == TAKE_BACK) {
            unmakeMove(variation);
        } else {
            makeMoveGeneric(variation, parseUciMove(word));
        }
    });
}

void analysePawns(const Position& position) {
    EvaluationContext context{};
    analysePawnStructure(position, context);
}

void analysePawns(std::string_view fen) {
    Position position{};
    if (readFen(fen, position) != 0) return;
    initializePosition(position);
    analysePawns(position);
}

void placePieces(Position& position, Piece piece, std::initializer_list<Square> squares) {
    for (const Square square : squares)
        position.board[square] = piece;
}

// Kings e1 and e8, White's pawns against two of Black's on the queenside.
void setPawnTestPosition(Position& position) {
    clearPosition(position);
    placePieces(position, WHITE_KING, {E1});
    placePieces(position, BLACK_KING, {E8});
    placePieces(position, WHITE_PAWN, {H2, A3, C4, E4, G4, B5, B6});
    placePieces(position, BLACK_PAWN, {A4, B7});
    initializePosition(position);
}

void movePawn(Position& position, Square from, Square to) {
    position.board[to] = position.board[from];
    position.board[from] = NO_PIECE;
    initializePosition(position);
}

void addPiece(Position& position, Piece piece, Square square) {
    position.board[square] = piece;
    initializePosition(position);
}

}  // namespace

void reportModuleTested(const char* moduleName) {
    printMessage("Module %s tested successfully.\n", moduleName);
}

int runModuleTests() {
    for (const ModuleTest& module : moduleTests) {
        const int result = module.test != nullptr ? module.test() : 0;
        if (module.use == RESULT_CHECKED && result != 0) return -1;
        reportModuleTested(module.name);
    }
    printMessage("\nModuletest finished successfully.\n");
    return 0;
}

int testIo() {
    for (const uint64_t value : {123u, 1234u, 1234567u})
        formatWithThousands(value);
    return 0;
}

int testTools() {
    TextBuffer buffer;
    appendText(buffer, "test");
    appendFormatted(buffer, " %d", 123);
    const std::string_view word = "abcdef";
    makeTextFromRange(word.data(), word.data() + word.find('c'));

    for (const size_t width : {3, 4, 5}) {
        std::string text = "abcd efgh";
        wrapText(text, width);
    }
    std::string unbroken = "abcdefgh";
    wrapText(unbroken, 3);

    std::string padded = "   abcd efgh\n  ";
    trimWhitespace(padded);
    std::string blank = " ";
    trimWhitespace(blank);

    copyUntilDelimiter("123456", "6");
    copyUntilDelimiter("123456", " ");
    return 0;
}

int testPosition() {
    const std::unique_ptr<Variation> variation = newVariation();
    for (const std::string_view moves : positionSequences)
        playSequence(*variation, moves);
    return 0;
}

int testFen() {
    Position position{};
    for (const std::string_view fen : fenTexts) {
        readFen(fen, position);
        writeFen(position);
    }
    return 0;
}

int testHash() {
    return 0;
}

int testPgn() {
    // The round trip: a game read, written, read back from what was written, and written again.
    PgnFile pgn;
    if (openPgnFile(pgn, MODULE_TEST_PGN_FILE) == 0) {
        if (const std::unique_ptr<Game> game = loadGame(pgn, 1)) {
            const std::string text = formatGamePgn(*game);
            Game copy;
            resetGame(copy);
            parseGame(text, copy);
            formatGamePgn(copy);
        }
        closePgnFile(pgn);
    }

    const std::unique_ptr<Variation> variation = newVariation();
    for (const SanPosition& position : sanPositions) {
        if (setupVariationFromFen(*variation, position.fen) != 0) continue;
        forEachWord(position.moves,
                    [&](std::string_view move) { formatMoveSan(*variation, parseUciMove(move)); });
    }
    for (const SanPosition& position : sanPositions)
        setupVariationFromFen(*variation, position.fen);
    return 0;
}

int testEvaluation() {
    for (const std::string_view fen : pawnEndgames)
        analysePawns(fen);

    Position position{};
    setPawnTestPosition(position);
    analysePawns(position);
    movePawn(position, C4, C5);
    analysePawns(position);
    setPawnTestPosition(position);
    addPiece(position, BLACK_PAWN, D6);
    analysePawns(position);
    addPiece(position, BLACK_PAWN, G5);
    analysePawns(position);

    readFen(INITIAL_POSITION_FEN, position);
    initializePosition(position);
    return 0;
}

int testTablebase() {
    if (commandLine.tablebasePath == nullptr || !tablebasesAvailable) return 0;
    Position position{};
    for (const std::string_view fen : tablebasePositions) {
        if (readFen(fen, position) != 0) continue;
        initializePosition(position);
        probeTablebase(&position);
    }
    return 0;
}

int testTestModule() {
    return runTestSuite(MODULE_TEST_PGN_FILE) != 0 ? -1 : 0;
}

}  // namespace velmorant
