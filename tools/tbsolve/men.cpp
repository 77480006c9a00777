/*
 * Generates chess moves for a handful of men in both directions and judges whether a placement can
 * stand. initializeSolverTables has to run first, because the attack tests and both generators
 * read the shared tables, which start out zero. Going forward, generateSuccessors tries the moves
 * of the side to move, leavesKingSafe drops those that expose its king, and addConversion builds
 * the placements after captures and promotions, while other moves are just counted. Going
 * backward, generatePredecessors takes back moves that keep the material and lists candidates that
 * isValidPlacement can judge. Those last two share capturableDoubleStep, so they agree on when a
 * double step leaves an en passant square.
 */
#include "men.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace velmorant::tbsolve {

namespace {

Bitboard kingSteps[64];
Bitboard knightJumps[64];
// Capture squares alone, indexed by the pawn's colour; pushes are worked out with pawnForward.
Bitboard pawnCaptures[2][64];
// The squares strictly between two squares on one line, and whether a rook or a bishop moves there.
Bitboard between[64][64];
bool orthogonalLine[64][64];
bool diagonalLine[64][64];

constexpr int rookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int bishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr Piece promotionKinds[] = {QUEEN, ROOK, BISHOP, KNIGHT};

bool onBoard(int file, int rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

// Needs a square from 0 to 63, so NO_SQUARE must be ruled out before the call.
Bitboard bit(Square square) {
    return Bitboard{1} << square;
}

// Returns an index into the men, or -1 for an empty square, so callers test the sign before
// indexing. The index goes stale once sortMen reorders the men.
int manAt(const Men& men, Square square) {
    for (int i = 0; i < men.count; ++i) {
        if (men.square[i] == square) return i;
    }
    return -1;
}

int pawnForward(Color color) {
    return color == WHITE ? 8 : -8;
}

// The rank, counted from the colour's own side.
int relativeRank(Square square, Color color) {
    // Square 12 has relative rank 1 for White and 7 - 1 = 6 for Black, so one test for start,
    // double-step or promotion rank serves both colours.
    return color == WHITE ? rankOf(square) : 7 - rankOf(square);
}

// Tells whether the man attacks `to`, whatever stands there: the between mask leaves out both end
// squares, so a man on `to` does not block.
bool attacksFrom(Piece code, Square from, Square to, Bitboard occupied) {
    switch (pieceType(code)) {
        case KING:
            return (kingSteps[from] & bit(to)) != 0;
        case KNIGHT:
            return (knightJumps[from] & bit(to)) != 0;
        case PAWN:
            return (pawnCaptures[pieceColor(code)][from] & bit(to)) != 0;
        default:
            break;
    }
    // The line flags are needed beside the mask, because between is also zero for squares that
    // share no line and would then look like a clear path.
    const bool line = (movesLikeRook(code) && orthogonalLine[from][to]) ||
                      (movesLikeBishop(code) && diagonalLine[from][to]);
    return line && (between[from][to] & occupied) == 0;
}

// Squares a man reaches by stepping or sliding over empty squares; sliders stop at the first man.
template <typename Visit>
void forEachReach(Piece code, Square from, Bitboard occupied, Visit visit) {
    if (pieceType(code) == KING || pieceType(code) == KNIGHT) {
        Bitboard targets = pieceType(code) == KING ? kingSteps[from] : knightJumps[from];
        while (targets != 0) {
            const Square to = std::countr_zero(targets);
            targets &= targets - 1;
            visit(to);
        }
        return;
    }
    const auto slide = [&](const int(&steps)[4][2]) {
        for (const auto& step : steps) {
            int file = fileOf(from) + step[0];
            int rank = rankOf(from) + step[1];
            while (onBoard(file, rank)) {
                const Square to = makeSquare(file, rank);
                // The visit comes before the stop, so the first man in the way is reported too,
                // whatever its colour. Callers decide whether that square counts.
                visit(to);
                if ((occupied & bit(to)) != 0) break;
                file += step[0];
                rank += step[1];
            }
        }
    };
    if (movesLikeRook(code)) slide(rookSteps);
    if (movesLikeBishop(code)) slide(bishopSteps);
}

// Whether the mover's king stands unattacked once man `mover` has gone to `to`, taking the man
// `captured` (on `capturedSquare`) if any.
bool leavesKingSafe(const Men& men, Color us, int mover, Square to, int captured, Square capturedSquare) {
    // Only the occupancy is played forward; the men stay as they were. Clearing the origin lets a
    // slider see through it: a king stepping from 4 to 3 away from a rook on 7 is still attacked,
    // since of the squares between, 4, 5 and 6, the first is now empty.
    Bitboard occupied = occupancy(men) & ~bit(men.square[mover]);
    // The captured man's square differs from `to` in an en passant capture, so it is cleared on
    // its own. It is not read when `captured` is negative, which lets other moves pass NO_SQUARE.
    if (captured >= 0) occupied &= ~bit(capturedSquare);
    occupied |= bit(to);
    Square king = NO_SQUARE;
    for (int i = 0; i < men.count; ++i) {
        // The side to move must have a king among the men, because the square found here indexes
        // the attack tables below.
        if (men.code[i] == (KING | us)) king = i == mover ? to : men.square[i];
    }
    for (int i = 0; i < men.count; ++i) {
        // The captured man is still in the list and must be skipped, or a king taking its checker
        // could seem attacked by it.
        if (i == captured || pieceColor(men.code[i]) == us) continue;
        if (attacksFrom(men.code[i], men.square[i], king, occupied)) return false;
    }
    return true;
}

// Works on a copy and hands the move to the other side. No en passant square is set, since a
// capture or promotion is never a double step.
void addConversion(const Placement& from, int mover, Square to, int captured, Piece promotion,
                   std::vector<Placement>* out) {
    const Color us = from.sideToMove;
    Men men = from.men;
    // The mover is updated before the captured man is removed, because the removal shifts later
    // men down by one and `mover` may then point at another man.
    men.square[mover] = to;
    if (promotion != NO_PIECE) men.code[mover] = promotion | us;
    if (captured >= 0) {
        for (int i = captured; i + 1 < men.count; ++i) {
            men.code[i] = men.code[i + 1];
            men.square[i] = men.square[i + 1];
        }
        --men.count;
    }
    // A promotion changes the mover's code, which can break the order by code.
    sortMen(&men);
    out->push_back({men, opponentColor(us), NO_SQUARE});
}

}  // namespace

void initializeSolverTables() {
    for (Square s = 0; s < 64; ++s) {
        kingSteps[s] = knightJumps[s] = pawnCaptures[WHITE][s] = pawnCaptures[BLACK][s] = 0;
        for (int df = -2; df <= 2; ++df) {
            for (int dr = -2; dr <= 2; ++dr) {
                if (!onBoard(fileOf(s) + df, rankOf(s) + dr)) continue;
                const Square t = makeSquare(fileOf(s) + df, rankOf(s) + dr);
                // A largest offset of 1 gives the eight neighbours and leaves out the square
                // itself, whose offset is 0.
                if (std::max(std::abs(df), std::abs(dr)) == 1) kingSteps[s] |= bit(t);
                // With offsets up to 2, a product of 2 in size comes only from one step by two.
                if (std::abs(df * dr) == 2) knightJumps[s] |= bit(t);
                if (std::abs(df) == 1 && dr == 1) pawnCaptures[WHITE][s] |= bit(t);
                if (std::abs(df) == 1 && dr == -1) pawnCaptures[BLACK][s] |= bit(t);
            }
        }
        for (Square t = 0; t < 64; ++t) {
            between[s][t] = 0;
            const int df = fileOf(t) - fileOf(s);
            const int dr = rankOf(t) - rankOf(s);
            orthogonalLine[s][t] = s != t && (df == 0 || dr == 0);
            diagonalLine[s][t] = s != t && std::abs(df) == std::abs(dr);
            // The walk below ends only on reaching `t`, so squares on no common line, and a square
            // paired with itself, must leave here.
            if (!orthogonalLine[s][t] && !diagonalLine[s][t]) continue;
            const int stepFile = (df > 0) - (df < 0);
            const int stepRank = (dr > 0) - (dr < 0);
            // From square 0 to 18 both steps are 1, so the walk adds 9 and stops at 18; neither
            // end enters the mask.
            for (int f = fileOf(s) + stepFile, r = rankOf(s) + stepRank; makeSquare(f, r) != t;
                 f += stepFile, r += stepRank) {
                between[s][t] |= bit(makeSquare(f, r));
            }
        }
    }
}

// Moves code and square together. Men with equal codes keep their relative order and are not
// sorted by square, so two like men may appear either way round.
void sortMen(Men* men) {
    for (int i = 1; i < men->count; ++i) {
        for (int j = i; j > 0 && men->code[j - 1] > men->code[j]; --j) {
            std::swap(men->code[j - 1], men->code[j]);
            std::swap(men->square[j - 1], men->square[j]);
        }
    }
}

Bitboard occupancy(const Men& men) {
    Bitboard occupied = 0;
    for (int i = 0; i < men.count; ++i)
        occupied |= bit(men.square[i]);
    return occupied;
}

bool isAttacked(const Men& men, Square square, Color by, Bitboard occupied) {
    for (int i = 0; i < men.count; ++i) {
        if (pieceColor(men.code[i]) == by && attacksFrom(men.code[i], men.square[i], square, occupied))
            return true;
    }
    return false;
}

// Gives false when that colour has no king among the men.
bool isInCheck(const Men& men, Color color) {
    for (int i = 0; i < men.count; ++i) {
        if (men.code[i] == (KING | color)) {
            return isAttacked(men, men.square[i], opponentColor(color), occupancy(men));
        }
    }
    return false;
}

Square capturableDoubleStep(const Men& men, Square pawnSquare, Color sideToMove) {
    const Piece capturer = PAWN | sideToMove;
    // The file tests stop a step off the edge from wrapping to another rank: from square 24, one
    // less is 23, at the far end of the rank below.
    const bool beside = (fileOf(pawnSquare) > 0 && manAt(men, pawnSquare - 1) >= 0 &&
                         men.code[manAt(men, pawnSquare - 1)] == capturer) ||
                        (fileOf(pawnSquare) < 7 && manAt(men, pawnSquare + 1) >= 0 &&
                         men.code[manAt(men, pawnSquare + 1)] == capturer);
    // A white pawn on 28 beside a black pawn gives 28 - 8 = 20. Standing beside is enough: the
    // rank, the squares passed over and the legality of the capture are not looked at here, so
    // callers test what they need.
    return beside ? pawnSquare - pawnForward(opponentColor(sideToMove)) : NO_SQUARE;
}

bool isValidPlacement(const Placement& placement) {
    const Men& men = placement.men;
    // Two men on one square share a bit, so the bit count then falls short of the number of men.
    if (std::popcount(occupancy(men)) != men.count) return false;
    Square kings[2] = {NO_SQUARE, NO_SQUARE};
    for (int i = 0; i < men.count; ++i) {
        if (pieceType(men.code[i]) == PAWN && (rankOf(men.square[i]) == 0 || rankOf(men.square[i]) == 7)) {
            return false;
        }
        if (pieceType(men.code[i]) == KING) kings[pieceColor(men.code[i])] = men.square[i];
    }
    // Both kings must be present, as their squares are used directly as index and shift.
    if ((kingSteps[kings[WHITE]] & bit(kings[BLACK])) != 0) return false;
    if (isInCheck(men, opponentColor(placement.sideToMove))) return false;
    if (placement.enPassant == NO_SQUARE) return true;
    const Color them = opponentColor(placement.sideToMove);
    // With White having just moved and an en passant square of 20, the pawn stands on 28 and came
    // from 12. Both 20 and 12 must be empty.
    const Square pawn = placement.enPassant + pawnForward(them);
    const Square start = placement.enPassant - pawnForward(them);
    const int pawnMan = manAt(men, pawn);
    return pawnMan >= 0 && men.code[pawnMan] == (PAWN | them) && relativeRank(pawn, them) == 3 &&
           manAt(men, placement.enPassant) < 0 && manAt(men, start) < 0 &&
           capturableDoubleStep(men, pawn, placement.sideToMove) == placement.enPassant;
}

// A result of zero with no conversions means the side to move has no legal move; isInCheck then
// tells mate from stalemate. The placement must not be an element of the output vector, which is
// cleared first while the placement is still being read.
int generateSuccessors(const Placement& placement, std::vector<Placement>* conversions) {
    conversions->clear();
    const Men& men = placement.men;
    const Color us = placement.sideToMove;
    const Bitboard occupied = occupancy(men);
    int quiet = 0;
    // A legal move that keeps the material is only counted; captures and promotions are built.
    const auto move = [&](int mover, Square to, int captured, Square capturedSquare, Piece promotion) {
        if (!leavesKingSafe(men, us, mover, to, captured, capturedSquare)) return;
        if (captured < 0 && promotion == NO_PIECE) {
            ++quiet;
        } else {
            addConversion(placement, mover, to, captured, promotion, conversions);
        }
    };
    for (int i = 0; i < men.count; ++i) {
        const Piece code = men.code[i];
        if (pieceColor(code) != us) continue;
        const Square from = men.square[i];
        if (pieceType(code) != PAWN) {
            forEachReach(code, from, occupied, [&](Square to) {
                const int target = manAt(men, to);
                if (target < 0) {
                    move(i, to, -1, NO_SQUARE, NO_PIECE);
                } else if (pieceColor(men.code[target]) != us && pieceType(men.code[target]) != KING) {
                    move(i, to, target, to, NO_PIECE);
                }
            });
            continue;
        }
        const int forward = pawnForward(us);
        const bool promotes = relativeRank(from, us) == 6;
        const auto pawnMove = [&](Square to, int captured) {
            if (!promotes) {
                move(i, to, captured, to, NO_PIECE);
                return;
            }
            // One pawn move onto the last rank yields four placements, one for each kind.
            for (Piece kind : promotionKinds)
                move(i, to, captured, to, kind);
        };
        if (manAt(men, from + forward) < 0) {
            pawnMove(from + forward, -1);
            // Nested in the single-step test because a double step needs both squares empty.
            if (relativeRank(from, us) == 1 && manAt(men, from + 2 * forward) < 0) {
                move(i, from + 2 * forward, -1, NO_SQUARE, NO_PIECE);
            }
        }
        Bitboard captures = pawnCaptures[us][from];
        while (captures != 0) {
            const Square to = std::countr_zero(captures);
            captures &= captures - 1;
            const int target = manAt(men, to);
            if (target >= 0 && pieceColor(men.code[target]) != us && pieceType(men.code[target]) != KING) {
                pawnMove(to, target);
            } else if (to == placement.enPassant) {
                // The en passant square is empty and the captured pawn stands one step behind it:
                // a black pawn going from 27 to 20 takes the man on 20 + 8 = 28. It changes the
                // material, so it is built as a conversion.
                move(i, to, manAt(men, to - forward), to - forward, NO_PIECE);
            }
        }
    }
    return quiet;
}

// Expects a valid placement, in which the side that just moved is not in check, so the legality of
// the move taken back is not tested again. The results are unfiltered candidates: one may have the
// wrong king in check, which isValidPlacement rejects. As above, the output vector must not hold
// the placement itself.
void generatePredecessors(const Placement& placement, std::vector<Placement>* out) {
    out->clear();
    const Men& men = placement.men;
    const Color mover = opponentColor(placement.sideToMove);
    const Bitboard occupied = occupancy(men);
    const auto addWithVariants = [&](Men before) {
        sortMen(&before);
        out->push_back({before, mover, NO_SQUARE});
        // The placement before may itself follow a double step of the side now to move.
        for (int j = 0; j < before.count; ++j) {
            const Piece code = before.code[j];
            if (code == (PAWN | placement.sideToMove) &&
                relativeRank(before.square[j], placement.sideToMove) == 3) {
                // Added for a pawn on its fourth rank without asking whether an enemy pawn stands
                // beside it or the squares behind are empty; isValidPlacement makes those tests.
                out->push_back({before, mover, before.square[j] - pawnForward(placement.sideToMove)});
            }
        }
    };
    for (int i = 0; i < men.count; ++i) {
        const Piece code = men.code[i];
        if (pieceColor(code) != mover) continue;
        const Square to = men.square[i];
        if (placement.enPassant != NO_SQUARE) {
            // Only the double step itself leads here.
            if (to != placement.enPassant + pawnForward(mover)) continue;
            Men before = men;
            // For an en passant square of 20 with White as mover, the pawn on 28 goes back to 12,
            // and no other man's move is taken back.
            before.square[i] = to - 2 * pawnForward(mover);
            addWithVariants(before);
            continue;
        }
        if (pieceType(code) != PAWN) {
            forEachReach(code, to, occupied, [&](Square from) {
                // These men move alike in both directions, so the squares reached from `to` are
                // the possible origins. The reach includes the first man in the way, and an origin
                // must have been empty.
                if ((occupied & bit(from)) != 0) return;
                Men before = men;
                before.square[i] = from;
                addWithVariants(before);
            });
            continue;
        }
        const int back = -pawnForward(mover);
        // A pawn on relative rank 1 is on its start square and has no move to take back. A white
        // pawn on 28 may have come from 20 here and also from 12 below, giving two separate
        // origins.
        if (relativeRank(to, mover) >= 2 && manAt(men, to + back) < 0) {
            Men before = men;
            before.square[i] = to + back;
            addWithVariants(before);
        }
        // A double step whose pawn could be taken en passant led to the other placement instead.
        if (relativeRank(to, mover) == 3 && manAt(men, to + back) < 0 && manAt(men, to + 2 * back) < 0 &&
            capturableDoubleStep(men, to, placement.sideToMove) == NO_SQUARE) {
            Men before = men;
            before.square[i] = to + 2 * back;
            addWithVariants(before);
        }
    }
}

}  // namespace velmorant::tbsolve
