/*
 * Answers attack questions about a position: which men attack a square, whether a king is in
 * check, which men are pinned, whether a move can be played or gives check, and whether the side
 * to move is mated. The lookups mostly start at the target square or king and look outward through
 * the attack tables, which must be built first. The legality test makes the move on a scratch
 * copy, and the mate test applies it to the generated evasions. The check test works from the
 * position before the move and never makes it.
 */
#include "board/attacktests.h"

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movepicker.h"
#include "board/variation.h"

namespace velmorant {

// Looks outward from the square as each kind of piece and keeps the men of the colour found there.
// The occupancy affects the sliders alone: the men come from the position, so one removed from the
// occupancy is still reported. Pawns need the opposite colour's row: from e5 the black row gives
// d4 and f4, the squares from which a white pawn attacks e5.
Bitboard getAttackersOfSquare(const Position& position, Square square, Color color, Bitboard occupancy) {
    const Bitboard* const pieces = position.piecesByCode;
    return (pieceAttacks[KING][square] & pieces[KING | color]) |
           (getRookAttacks(square, occupancy) & (pieces[ROOK | color] | pieces[QUEEN | color])) |
           (getBishopAttacks(square, occupancy) & (pieces[BISHOP | color] | pieces[QUEEN | color])) |
           (pieceAttacks[KNIGHT][square] & pieces[KNIGHT | color]) |
           (pieceAttacks[PAWN | opponentColor(color)][square] & pieces[PAWN | color]);
}

// Applies after a move has been made: the side to move has changed by then, so the king tested
// belongs to the side that just moved.
int isOpponentKingSafe(const Position& position) {
    const Color mover = opponentColor(position.activeColor);
    return getAttackersOfSquare(position, position.kingSquare[mover], position.activeColor,
                                position.allPieces) == 0;
}

int isActiveKingSafe(const Position& position) {
    const Color side = position.activeColor;
    return getAttackersOfSquare(position, position.kingSquare[side], opponentColor(side),
                                position.allPieces) == 0;
}

Bitboard getPinnedPieces(const Position& position, Color pinner) {
    const Color pinned = opponentColor(pinner);
    const Square king = position.kingSquare[pinned];
    const Bitboard* const pieces = position.piecesByCode;
    // Sliders that would attack the king on an empty board; what stands between is examined one
    // slider at a time below.
    Bitboard candidates = (pieceAttacks[ROOK][king] & (pieces[ROOK | pinner] | pieces[QUEEN | pinner])) |
                          (pieceAttacks[BISHOP][king] & (pieces[BISHOP | pinner] | pieces[QUEEN | pinner]));
    Bitboard result = 0;
    for (Square square = popHighestSquare(candidates); square >= 0; square = popHighestSquare(candidates)) {
        const Bitboard between = squaresBetween[king][square];
        const Bitboard blockers = between & position.piecesByColor[pinned];
        // With two shielding men either can leave without exposing the king, and a man of the
        // pinner's own colour already blocks the line, so neither case is a pin.
        if (!(between & position.piecesByColor[pinner]) && countBits(blockers) == 1) result |= blockers;
    }
    return result;
}

// Pawns are found by their pushes, not their captures, so for pawns the answer suits an empty
// target square. Pins are not considered.
Bitboard getMoversTo(const Position& position, Square square, Color color) {
    const Bitboard* const pieces = position.piecesByCode;
    const Bitboard target = squareBits[square];
    Bitboard movers =
        (pieceAttacks[KING][square] & pieces[KING | color]) |
        (getRookAttacks(square, position.allPieces) & (pieces[ROOK | color] | pieces[QUEEN | color])) |
        (getBishopAttacks(square, position.allPieces) & (pieces[BISHOP | color] | pieces[QUEEN | color])) |
        (pieceAttacks[KNIGHT][square] & pieces[KNIGHT | color]);
    const Bitboard pawns = pieces[PAWN | color];
    if (color == WHITE) {
        movers |= (target >> 8) & pawns;
        // A double step ends on the fourth rank and needs the square passed over to be empty: for
        // e4 (28) that is e3 (20), with the pawn on e2 (12).
        if (rankOf(square) == 3 && !((target >> 8) & position.allPieces)) movers |= (target >> 16) & pawns;
    } else {
        movers |= (target << 8) & pawns;
        if (rankOf(square) == 4 && !((target << 8) & position.allPieces)) movers |= (target << 16) & pawns;
    }
    return movers;
}

// Collects every square the piece can reach and tests the target against it. Whether the mover's
// own king is left attacked is not examined; isLegalMove adds that.
int isPseudoLegalMove(const Position& position, Move move) {
    const Square from = getFromSquare(move);
    const Square to = getToSquare(move);
    const Piece piece = position.board[from];
    const Color side = position.activeColor;
    if (piece == NO_PIECE || pieceColor(piece) != side) return 0;

    const Piece promotion = getPromotionPiece(move);
    const bool promotes = pieceType(piece) == PAWN && (seventhRankMasks[side] & squareBits[from]);
    if (promotes) {
        if (promotion != QUEEN && promotion != ROOK && promotion != BISHOP && promotion != KNIGHT) return 0;
    } else if (promotion != NO_PIECE) {
        return 0;
    }

    Bitboard reach;
    switch (pieceType(piece)) {
        case KING:
            reach = pieceAttacks[KING][from];
            break;
        case KNIGHT:
            reach = pieceAttacks[KNIGHT][from];
            break;
        case PAWN: {
            Bitboard occupancy = position.allPieces;
            // Counting the en passant square as occupied lets the capture test below accept it. No
            // push is lost, because the pawn that just passed over it stands where a pushing pawn
            // would have to start.
            if (position.enPassantSquare != NO_SQUARE) occupancy |= squareBits[position.enPassantSquare];
            reach = pieceAttacks[piece][from] & occupancy;
            const int forward = side == WHITE ? 8 : -8;
            const int startRank = side == WHITE ? 1 : 6;
            const Square push = from + forward;
            if (!(occupancy & squareBits[push])) {
                reach |= squareBits[push];
                if (rankOf(from) == startRank && !(occupancy & squareBits[push + forward])) {
                    reach |= squareBits[push + forward];
                }
            }
            break;
        }
        default:
            reach = 0;
            if (movesLikeRook(piece)) reach |= getRookAttacks(from, position.allPieces);
            if (movesLikeBishop(piece)) reach |= getBishopAttacks(from, position.allPieces);
            break;
    }
    // Slider and pawn lookups include squares held by the mover's own men, so these are removed
    // for all pieces at once.
    reach &= ~position.piecesByColor[side];
    if (pieceType(piece) == KING && (position.castlingRights & castlingRightsByColor[side])) {
        // The table is indexed by the occupancy byte of the home rank: the lowest byte of the
        // board for White, the highest for Black.
        const uint32_t homeRank = side == WHITE ? position.allPieces & 0xFF : position.allPieces >> 56;
        reach |= castlingTargets[side][position.castlingRights][homeRank];
    }
    return testSquare(reach, to);
}

int isLegalMove(const Position& position, Move move) {
    if (!isPseudoLegalMove(position, move)) return 0;
    Variation scratch;
    scratch.ply = 0;
    scratch.position = position;
    const int illegalCastling = makeMoveGeneric(scratch, move);
    // Castling is reported separately by make move, since a king may end on a quiet square after
    // crossing an attacked one.
    const int legal = !illegalCastling && isOpponentKingSafe(scratch.position);
    unmakeMove(scratch);
    return legal;
}

namespace {

// The mover's sliders that move along the line from the king through a square, beyond that square.
Bitboard slidersBeyond(const Position& position, Color mover, Square king, Square square) {
    const Bitboard* const pieces = position.piecesByCode;
    // A shared file or rank calls for rooks and queens; otherwise the line is a diagonal and calls
    // for bishops and queens.
    const bool straight = fileOf(square) == fileOf(king) || rankOf(square) == rankOf(king);
    const Bitboard sliders = straight ? pieces[ROOK | mover] | pieces[QUEEN | mover]
                                      : pieces[BISHOP | mover] | pieces[QUEEN | mover];
    return squaresBehind[square][king] & sliders;
}

// Whether one of those sliders reaches the king through the occupancy.
bool sliderBeyondChecks(const Position& position, Color mover, Square king, Square square,
                        Bitboard occupancy) {
    Bitboard beyond = slidersBeyond(position, mover, king, square);
    for (Square slider = popHighestSquare(beyond); slider >= 0; slider = popHighestSquare(beyond)) {
        if (!(squaresBetween[slider][king] & occupancy)) return true;
    }
    return false;
}

}  // namespace

bool isCheckmated(const Position& position) {
    // Without a check there is no mate, so stalemate gives false.
    if (isActiveKingSafe(position)) return false;
    // The generators read the position through the picker's plain pointer: they are given a copy.
    Position board = position;
    MovePicker picker;
    startPlainMovePicker(picker, board);
    generateEvasions(picker);
    for (int i = 0; i < picker.moveCount; ++i) {
        if (isLegalMove(board, picker.moves[i])) return false;
    }
    return true;
}

// Expects the position before the move, with the moving piece still on its start square.
int givesCheck(Move move, const Position& position) {
    const Square from = getFromSquare(move);
    const Square to = getToSquare(move);
    const Piece piece = position.board[from];
    const Color mover = pieceColor(piece);
    const Square king = position.kingSquare[opponentColor(mover)];
    const Bitboard occupancy = position.allPieces;

    // A discovered check: the piece leaves the line between the king and one of its own sliders.
    if ((pieceAttacks[QUEEN][king] & squareBits[from]) && !(squaresBetween[king][from] & occupancy) &&
        !((squaresBetween[king][from] | squaresBehind[from][king]) & squareBits[to])) {
        Bitboard beyond = slidersBeyond(position, mover, king, from);
        for (Square slider = popHighestSquare(beyond); slider >= 0; slider = popHighestSquare(beyond)) {
            // The moving piece must be the only man between slider and king: with a rook on e1, a
            // king on e8 and a knight alone between them on e5, any knight move uncovers the
            // check.
            if ((squaresBetween[slider][king] & occupancy) == squareBits[from]) return 1;
        }
    }

    const Bitboard kingBit = squareBits[king];
    switch (pieceType(piece)) {
        case KNIGHT:
            return testSquare(pieceAttacks[KNIGHT][king], to);
        case PAWN: {
            const Piece promotion = getPromotionPiece(move);
            if (promotion == KNIGHT) return testSquare(pieceAttacks[KNIGHT][king], to);
            if (promotion != NO_PIECE) {
                if (!(pieceAttacks[promotion][to] & kingBit)) return 0;
                // The start square is cleared because the pawn may have stood on the line itself:
                // after e7-e8 a new queen checks a king on e5 through the vacated e7.
                return !(squaresBetween[to][king] & occupancy & squareClearMasks[from]);
            }
            if (pieceAttacks[piece][to] & kingBit) return 1;
            if (to != position.enPassantSquare) return 0;
            // Taking en passant also removes the captured pawn, which may have been the last
            // blocker between a slider and the king; the capturing pawn leaves the same rank, so
            // it blocks nothing either.
            const Square victim = makeSquare(fileOf(to), rankOf(from));
            if (!(pieceAttacks[QUEEN][king] & squareBits[victim]) ||
                (squaresBetween[king][victim] & occupancy & squareClearMasks[from])) {
                return 0;
            }
            // The capturing pawn is put on its new square because it can close the line again:
            // after e5xd6 a rook on d1 does not check a king on d8.
            const Bitboard after =
                (occupancy & squareClearMasks[victim] & squareClearMasks[from]) | squareBits[to];
            return sliderBeyondChecks(position, mover, king, victim, after);
        }
        case KING: {
            if (squareDistance[from][to] != 2) return 0;
            // The rook lands midway between the king's squares: e1 (4) to g1 (6) gives f1 (5). The
            // king's start square is cleared below, since the rook may check along the home rank
            // through it.
            const Square rookSquare = (from + to) / 2;
            if (!(pieceAttacks[ROOK][rookSquare] & kingBit)) return 0;
            return !(squaresBetween[rookSquare][king] & occupancy & squareClearMasks[from]);
        }
        default:
            if (!(pieceAttacks[pieceType(piece)][to] & kingBit)) return 0;
            // The start square needs no clearing here: a slider retreating along the line would
            // already have been attacking the king.
            return !(squaresBetween[to][king] & occupancy);
    }
}

}  // namespace velmorant
