// bitbasesolver: solves every ending in which each side has its king and at most one more man by
// retrograde analysis, and prints the king-and-pawn bitbase of the evaluation as the C++ source of
// src/evaluation/kpkpdata.cpp.
//
// A pawn ending leads by promotion to endings with pieces, and these by captures to smaller ones,
// so the endings are solved smallest first and each looks up the results of the endings its
// captures and promotions lead to. Within an ending, positions won or lost outright (mates, and
// moves into smaller endings) are decided first; then each decided position decides its
// predecessors: a lost one makes every predecessor won, and a position whose every move leads to a
// won one for the opponent is lost. What is left undecided is drawn. En passant is solved exactly:
// after a double step past an enemy pawn the position is a node of its own with the capture among
// its moves.
//
// Usage: bitbasesolver > src/evaluation/kpkpdata.cpp
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "evaluation/bitbase.h"
#include "frontend/startup.h"

namespace velmorant {
namespace {

// What a side has besides its king.
enum Man { NONE, PAWN_MAN, KNIGHT_MAN, BISHOP_MAN, ROOK_MAN, QUEEN_MAN, MAN_KINDS };
constexpr Man promotionMen[4] = {QUEEN_MAN, ROOK_MAN, BISHOP_MAN, KNIGHT_MAN};

// Results for the side to move.
enum Result : uint8_t { DRAW = 0, WIN = 1, LOSS = 2, ILLEGAL = 3 };

// Node kinds: the side to move, and whether it may take en passant the pawn that has just made its
// double step past its own pawn.
constexpr int WHITE_TO_MOVE = 0;
constexpr int BLACK_TO_MOVE = 1;
constexpr int BLACK_MAY_TAKE_EN_PASSANT = 2;
constexpr int WHITE_MAY_TAKE_EN_PASSANT = 3;
constexpr int ALL_NODE_KINDS = 4;
constexpr int PLAIN_NODE_KINDS = 2;

struct Board {
    Square king[2];
    Square man[2];  // NO_SQUARE when that side has none
    int node;

    Color toMove() const {
        return node == WHITE_TO_MOVE || node == WHITE_MAY_TAKE_EN_PASSANT ? WHITE : BLACK;
    }
};

// One ending: the men of both sides and the result of every node.
struct Ending {
    Man men[2];
    std::vector<uint8_t> results;

    int manSquares(Color color) const { return men[color] == NONE ? 1 : 64; }
    bool hasEnPassant() const { return men[WHITE] == PAWN_MAN && men[BLACK] == PAWN_MAN; }
    size_t nodeKinds() const { return hasEnPassant() ? ALL_NODE_KINDS : PLAIN_NODE_KINDS; }
    size_t size() const { return nodeKinds() * 64 * 64 * manSquares(WHITE) * manSquares(BLACK); }

    size_t index(const Board& board) const {
        const size_t white = men[WHITE] == NONE ? 0 : static_cast<size_t>(board.man[WHITE]);
        const size_t black = men[BLACK] == NONE ? 0 : static_cast<size_t>(board.man[BLACK]);
        return (((black * manSquares(WHITE) + white) * 64 + static_cast<size_t>(board.king[BLACK])) * 64 +
                static_cast<size_t>(board.king[WHITE])) *
                   nodeKinds() +
               static_cast<size_t>(board.node);
    }

    Board board(size_t index) const {
        Board board{};
        board.node = static_cast<int>(index % nodeKinds());
        index /= nodeKinds();
        board.king[WHITE] = static_cast<Square>(index % 64);
        index /= 64;
        board.king[BLACK] = static_cast<Square>(index % 64);
        index /= 64;
        board.man[WHITE] = men[WHITE] == NONE ? NO_SQUARE : static_cast<Square>(index % 64);
        index /= manSquares(WHITE);
        board.man[BLACK] = men[BLACK] == NONE ? NO_SQUARE : static_cast<Square>(index);
        return board;
    }
};

std::unique_ptr<Ending> endings[MAN_KINDS][MAN_KINDS];

Bitboard bit(Square square) {
    return square == NO_SQUARE ? 0 : squareBits[square];
}

constexpr int forwardStep(Color color) {
    return color == WHITE ? 8 : -8;
}

Bitboard occupancy(const Board& board) {
    return bit(board.king[WHITE]) | bit(board.king[BLACK]) | bit(board.man[WHITE]) | bit(board.man[BLACK]);
}

// The squares a man attacks with the given occupancy.
Bitboard manAttacks(Man man, Color color, Square square, Bitboard occupied) {
    switch (man) {
        case PAWN_MAN:
            return pieceAttacks[PAWN | color][square];
        case KNIGHT_MAN:
            return getKnightAttacks(square);
        case BISHOP_MAN:
            return getBishopAttacks(square, occupied);
        case ROOK_MAN:
            return getRookAttacks(square, occupied);
        case QUEEN_MAN:
            return getQueenAttacks(square, occupied);
        default:
            return 0;
    }
}

bool isAttackedBy(const Ending& ending, const Board& board, Color attacker, Square square) {
    if (getKingAttacks(board.king[attacker]) & bit(square)) return true;
    const Square man = board.man[attacker];
    return man != NO_SQUARE &&
           (manAttacks(ending.men[attacker], attacker, man, occupancy(board)) & bit(square));
}

bool inCheck(const Ending& ending, const Board& board, Color color) {
    return isAttackedBy(ending, board, opponentColor(color), board.king[color]);
}

// Men on distinct squares, pawns off the first and last ranks, the side not to move not in check,
// and an en passant node only where a pawn can just have made its double step past an enemy pawn.
bool isLegal(const Ending& ending, const Board& board) {
    const Square squares[4] = {board.king[WHITE], board.king[BLACK], board.man[WHITE], board.man[BLACK]};
    Bitboard seen = 0;
    for (Square square : squares) {
        if (square == NO_SQUARE) continue;
        if (seen & bit(square)) return false;
        seen |= bit(square);
    }
    for (Color color : {WHITE, BLACK}) {
        if (ending.men[color] == PAWN_MAN &&
            (rankOf(board.man[color]) == 0 || rankOf(board.man[color]) == 7)) {
            return false;
        }
    }
    if (board.node >= BLACK_MAY_TAKE_EN_PASSANT) {
        if (!ending.hasEnPassant()) return false;
        const Color taker = board.toMove();
        const Color stepper = opponentColor(taker);
        const Square pawn = board.man[stepper];
        if (relativeRank(stepper, pawn) != 3 || rankOf(board.man[taker]) != rankOf(pawn) ||
            fileDistance[pawn][board.man[taker]] != 1) {
            return false;
        }
        if (seen & (bit(pawn - forwardStep(stepper)) | bit(pawn - 2 * forwardStep(stepper)))) return false;
    }
    return !inCheck(ending, board, opponentColor(board.toMove()));
}

Result lookUp(const Board& board, const Man (&men)[2]) {
    const Ending& ending = *endings[men[WHITE]][men[BLACK]];
    return static_cast<Result>(ending.results[ending.index(board)]);
}

// What the moves of a node lead to: whether one wins at once, whether one is a draw at once, and how
// many stay in the ending.
struct MoveSummary {
    bool winning = false;
    bool drawing = false;
    int inEnding = 0;
    int legal = 0;
};

// Counts a move that leaves the ending: a capture or a promotion, scored by the smaller ending.
void exitMove(MoveSummary& summary, Board after, const Man (&men)[2], Color mover) {
    after.node = mover == WHITE ? BLACK_TO_MOVE : WHITE_TO_MOVE;
    ++summary.legal;
    const Result result = lookUp(after, men);
    if (result == LOSS) summary.winning = true;
    if (result == DRAW) summary.drawing = true;
}

void summariseMoves(const Ending& ending, const Board& board, MoveSummary& summary) {
    const Color us = board.toMove();
    const Color them = opponentColor(us);
    const Bitboard occupied = occupancy(board);

    // Whether a move that keeps the ending's men leaves our king safe.
    const auto stays = [&](const Board& after) {
        if (inCheck(ending, after, us)) return;
        ++summary.legal;
        ++summary.inEnding;
    };
    const auto captures = [&](Board after, Man ourMan) {
        Man men[2];
        men[us] = ourMan;
        men[them] = NONE;
        after.man[them] = NO_SQUARE;
        if (inCheck(Ending{{men[WHITE], men[BLACK]}, {}}, after, us)) return;
        exitMove(summary, after, men, us);
    };

    for (Bitboard targets = getKingAttacks(board.king[us]) & ~(bit(board.king[them]) | bit(board.man[us]));
         targets;) {
        Board after = board;
        after.king[us] = popHighestSquare(targets);
        if (after.king[us] == board.man[them]) {
            captures(after, ending.men[us]);
        } else {
            stays(after);
        }
    }

    const Square from = board.man[us];
    if (from == NO_SQUARE) return;
    const Man man = ending.men[us];
    if (man != PAWN_MAN) {
        for (Bitboard targets =
                 manAttacks(man, us, from, occupied) & ~(bit(board.king[us]) | bit(board.king[them]));
             targets;) {
            Board after = board;
            after.man[us] = popHighestSquare(targets);
            if (after.man[us] == board.man[them]) {
                captures(after, man);
            } else {
                stays(after);
            }
        }
        return;
    }

    const auto promotes = [&](Board after, bool capture) {
        Man men[2];
        men[them] = capture ? NONE : ending.men[them];
        if (capture) after.man[them] = NO_SQUARE;
        for (Man piece : promotionMen) {
            men[us] = piece;
            if (inCheck(Ending{{men[WHITE], men[BLACK]}, {}}, after, us)) continue;
            exitMove(summary, after, men, us);
        }
    };
    const Square push = from + forwardStep(us);
    if (!(occupied & bit(push))) {
        Board after = board;
        after.man[us] = push;
        if (relativeRank(us, push) == 7) {
            promotes(after, false);
        } else {
            stays(after);
            const Square jump = push + forwardStep(us);
            if (relativeRank(us, from) == 1 && !(occupied & bit(jump))) {
                after.man[us] = jump;
                stays(after);
            }
        }
    }
    if (board.man[them] != NO_SQUARE && (pieceAttacks[PAWN | us][from] & bit(board.man[them]))) {
        Board after = board;
        after.man[us] = board.man[them];
        if (relativeRank(us, after.man[us]) == 7) {
            promotes(after, true);
        } else {
            captures(after, PAWN_MAN);
        }
    }
    if (board.node >= BLACK_MAY_TAKE_EN_PASSANT) {
        Board after = board;
        after.man[us] = board.man[them] + forwardStep(us);
        captures(after, PAWN_MAN);
    }
}

// The nodes from which a move of the side that has just moved reaches this one, within the ending.
template <typename Visit>
void forEachPredecessor(const Ending& ending, const Board& board, Visit&& visit) {
    const Color mover = opponentColor(board.toMove());
    const Bitboard occupied = occupancy(board);
    // Whether the board just reached lets the side to move take en passant: then only the double
    // step leads here.
    const bool enPassantNode = board.node >= BLACK_MAY_TAKE_EN_PASSANT;
    const int moverNode = mover == WHITE ? WHITE_TO_MOVE : BLACK_TO_MOVE;
    const int moverEnPassantNode = mover == WHITE ? WHITE_MAY_TAKE_EN_PASSANT : BLACK_MAY_TAKE_EN_PASSANT;

    const auto offer = [&](Board before) {
        for (int node : {moverNode, moverEnPassantNode}) {
            before.node = node;
            if (isLegal(ending, before)) visit(before);
        }
    };

    if (!enPassantNode) {
        for (Bitboard origins = getKingAttacks(board.king[mover]) & ~occupied; origins;) {
            Board before = board;
            before.king[mover] = popHighestSquare(origins);
            offer(before);
        }
    }
    const Square at = board.man[mover];
    if (at == NO_SQUARE) return;
    const Man man = ending.men[mover];
    if (man != PAWN_MAN) {
        if (enPassantNode) return;
        for (Bitboard origins = manAttacks(man, mover, at, occupied) & ~occupied; origins;) {
            Board before = board;
            before.man[mover] = popHighestSquare(origins);
            offer(before);
        }
        return;
    }
    const Square back = at - forwardStep(mover);
    if (relativeRank(mover, at) < 2 || (occupied & bit(back))) return;
    if (!enPassantNode) {
        Board before = board;
        before.man[mover] = back;
        offer(before);
    }
    // A double step reaches the en passant node when an enemy pawn stands beside the pawn, and the
    // plain node otherwise.
    const Square start = back - forwardStep(mover);
    if (relativeRank(mover, at) != 3 || (occupied & bit(start))) return;
    const Color other = opponentColor(mover);
    const bool besideEnemyPawn = ending.hasEnPassant() && rankOf(board.man[other]) == rankOf(at) &&
                                 fileDistance[board.man[other]][at] == 1;
    if (besideEnemyPawn != enPassantNode) return;
    Board before = board;
    before.man[mover] = start;
    offer(before);
}

void solve(Man white, Man black) {
    auto ending = std::make_unique<Ending>();
    ending->men[WHITE] = white;
    ending->men[BLACK] = black;
    const size_t size = ending->size();
    ending->results.assign(size, DRAW);
    std::vector<uint8_t> remaining(size, 0);
    std::vector<uint8_t> decided(size, 0);

    // Every node's moves, in parallel slices: each thread writes only its own nodes.
    const unsigned threads = 8;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (size_t index = t; index < size; index += threads) {
                const Board board = ending->board(index);
                if (!isLegal(*ending, board)) {
                    ending->results[index] = ILLEGAL;
                    decided[index] = 1;
                    continue;
                }
                MoveSummary summary;
                summariseMoves(*ending, board, summary);
                if (summary.winning) {
                    ending->results[index] = WIN;
                    decided[index] = 2;
                } else if (summary.legal == 0) {
                    ending->results[index] = inCheck(*ending, board, board.toMove()) ? LOSS : DRAW;
                    decided[index] = ending->results[index] == LOSS ? 2 : 1;
                } else if (summary.inEnding == 0) {
                    ending->results[index] = summary.drawing ? DRAW : LOSS;
                    decided[index] = summary.drawing ? 1 : 2;
                } else {
                    // A draw at hand keeps the node from ever being lost; it stays undecided until
                    // a win turns up or the solving ends.
                    remaining[index] = static_cast<uint8_t>(summary.drawing ? 255 : summary.inEnding);
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }

    // Decided wins and losses, in the order they were found, each deciding its predecessors.
    std::vector<uint32_t> queue;
    for (size_t index = 0; index < size; ++index) {
        if (decided[index] == 2) queue.push_back(static_cast<uint32_t>(index));
    }
    for (size_t next = 0; next < queue.size(); ++next) {
        const size_t index = queue[next];
        const Result result = static_cast<Result>(ending->results[index]);
        forEachPredecessor(*ending, ending->board(index), [&](const Board& before) {
            const size_t previous = ending->index(before);
            if (decided[previous]) return;
            if (result == LOSS) {
                ending->results[previous] = WIN;
            } else if (remaining[previous] == 255 || --remaining[previous] > 0) {
                return;
            } else {
                ending->results[previous] = LOSS;
            }
            decided[previous] = 2;
            queue.push_back(static_cast<uint32_t>(previous));
        });
    }
    std::fprintf(stderr, "ending %d %d: %zu decided\n", white, black, queue.size());
    endings[white][black] = std::move(ending);
}

void printSource(const std::vector<uint8_t>& table) {
    std::printf(
        "// The king-and-pawn bitbase: two bits per position, White to move (0 draw, 1 win, 2 loss).\n"
        "// Made by tools/bitbasesolver (bitbasesolver > src/evaluation/kpkpdata.cpp); do not edit.\n"
        "#include \"evaluation/bitbase.h\"\n\nnamespace velmorant {\n\n"
        "// clang-format off\nconst uint64_t kpkpBitbase[KPKP_BITBASE_WORDS] = {\n");
    for (size_t word = 0; word < table.size() / 8; ++word) {
        uint64_t value = 0;
        for (int byte = 7; byte >= 0; --byte) {
            value = value << 8 | table[word * 8 + static_cast<size_t>(byte)];
        }
        std::printf("%s0x%016llx,", word % 6 == 0 ? "    " : " ", static_cast<unsigned long long>(value));
        if (word % 6 == 5) std::printf("\n");
    }
    std::printf("\n};\n// clang-format on\n\n}  // namespace velmorant\n");
}

int run() {
    initializeModules();
    // Smallest first: each ending's captures and promotions lead only to endings already solved.
    solve(NONE, NONE);
    for (Man man : {KNIGHT_MAN, BISHOP_MAN, ROOK_MAN, QUEEN_MAN}) {
        solve(man, NONE);
        solve(NONE, man);
    }
    solve(PAWN_MAN, NONE);
    solve(NONE, PAWN_MAN);
    for (Man white : {KNIGHT_MAN, BISHOP_MAN, ROOK_MAN, QUEEN_MAN}) {
        for (Man black : {KNIGHT_MAN, BISHOP_MAN, ROOK_MAN, QUEEN_MAN}) {
            solve(white, black);
        }
    }
    for (Man piece : {KNIGHT_MAN, BISHOP_MAN, ROOK_MAN, QUEEN_MAN}) {
        solve(PAWN_MAN, piece);
        solve(piece, PAWN_MAN);
    }
    solve(PAWN_MAN, PAWN_MAN);

    // The bitbase with White to move, White's king on files a to d; positions without pawns are
    // marked won wherever the kings stand apart.
    std::vector<uint8_t> table(KPKP_BITBASE_WORDS * 8, 0);
    for (Square whitePawn = 8; whitePawn <= 56; ++whitePawn) {
        for (Square blackPawn = 8; blackPawn <= 56; ++blackPawn) {
            const Man men[2] = {whitePawn == 56 ? NONE : PAWN_MAN, blackPawn == 56 ? NONE : PAWN_MAN};
            const Ending& ending = *endings[men[WHITE]][men[BLACK]];
            for (Square blackKing = 0; blackKing < 64; ++blackKing) {
                for (Square whiteKing = 0; whiteKing < 64; ++whiteKing) {
                    if (fileOf(whiteKing) > 3) continue;
                    Board board{{whiteKing, blackKing},
                                {men[WHITE] == NONE ? NO_SQUARE : whitePawn,
                                 men[BLACK] == NONE ? NO_SQUARE : blackPawn},
                                WHITE_TO_MOVE};
                    int result = ending.results[ending.index(board)];
                    if (result == ILLEGAL) result = DRAW;
                    if (men[WHITE] == NONE && men[BLACK] == NONE &&
                        squareDistance[whiteKing][blackKing] > 1) {
                        result = WIN;
                    }
                    const int bitIndex = getKpkpEntryBit(whiteKing, blackKing, whitePawn, blackPawn);
                    table[static_cast<size_t>(bitIndex / 8)] |=
                        static_cast<uint8_t>(result << (bitIndex % 8));
                }
            }
        }
    }
    printSource(table);
    return 0;
}

}  // namespace
}  // namespace velmorant

int main() {
    return velmorant::run();
}
