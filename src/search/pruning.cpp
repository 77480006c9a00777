#include "search/pruning.h"

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/exchange.h"
#include "evaluation/tables.h"

namespace velmorant {

bool isPassedPawn(const Position& position, Square square, Color color) {
    const Bitboard enemyPawns = position.piecesByCode[PAWN | opponentColor(color)];
    return (enemyPawns & (frontSpans[color][square] | attackSpans[color][square])) == 0;
}

bool isPassedPawnSquare(Square pieceSquare, Square spanSquare, const Position& position) {
    const Piece piece = position.board[pieceSquare];
    return pieceType(piece) == PAWN && isPassedPawn(position, spanSquare, pieceColor(piece));
}

namespace {

constexpr bool isSlider(Piece piece) {
    return (piece & ROOK) == ROOK || (piece & BISHOP) == BISHOP;
}

// The colour's pieces that stand alone between an enemy slider and their own king.
Bitboard getPiecesPinnedToKing(const Position& position, Color color) {
    const Color enemy = opponentColor(color);
    const Square king = position.kingSquare[color];
    const Bitboard enemyQueens = position.piecesByCode[QUEEN | enemy];
    Bitboard pinners = (pieceAttacks[ROOK][king] & (position.piecesByCode[ROOK | enemy] | enemyQueens)) |
                       (pieceAttacks[BISHOP][king] & (position.piecesByCode[BISHOP | enemy] | enemyQueens));
    Bitboard pinned = 0;
    while (pinners) {
        const Square pinner = popHighestSquare(pinners);
        const Bitboard between = squaresBetween[king][pinner];
        const Bitboard own = between & position.piecesByColor[color];
        if ((between & position.piecesByColor[enemy]) == 0 && own != 0 && (own & (own - 1)) == 0)
            pinned |= own;
    }
    return pinned;
}

Bitboard getPieceAttacksFrom(Piece piece, Square square, Bitboard occupancy) {
    switch (pieceType(piece)) {
        case KING:
            return getKingAttacks(square);
        case KNIGHT:
            return getKnightAttacks(square);
        case ROOK:
            return getRookAttacks(square, occupancy);
        case BISHOP:
            return getBishopAttacks(square, occupancy);
        case QUEEN:
            return getQueenAttacks(square, occupancy);
        case PAWN:
            return pieceAttacks[piece][square] & occupancy;
        default:
            return 0;
    }
}

}  // namespace

int countSafeMoves(const Position& position, Color color) {
    const Bitboard own = position.piecesByColor[color];
    Bitboard pieces = getMinorAndMajorPieces(position, color) & ~getPiecesPinnedToKing(position, color);
    int count = 0;
    while (pieces) {
        const Square square = popHighestSquare(pieces);
        count += countBits(getPieceAttacksFrom(position.board[square], square, position.allPieces) & ~own);
        if (count >= SAFE_MOVES_FOR_NULL_MOVE) return count;
    }
    return count;
}

bool answersThreat(Move move, Move threat, Position& position) {
    const Square from = getFromSquare(move);
    const Square to = getToSquare(move);
    const Square threatFrom = getFromSquare(threat);
    const Square threatTo = getToSquare(threat);
    const Piece mover = position.board[from];
    const Piece threatener = position.board[threatFrom];
    // The threatened piece steps away to a square where it is safe.
    if (from == threatTo && evaluateExchange(position, move) >= 0) return true;
    // A piece worth no more than the attacker blocks a slider's line.
    if (basicPieceValues[mover] <= basicPieceValues[threatener] && isSlider(threatener) &&
        squareDistance[threatFrom][threatTo] > 1 && (squaresBetween[threatFrom][threatTo] & squareBits[to]) &&
        evaluateExchange(position, move) >= 0) {
        return true;
    }
    const int threatened = basicPieceValues[position.board[threatTo]];
    if (threatened < 1) return false;
    // A cheaper attacker wins material whatever the defence.
    if (basicPieceValues[threatener] < threatened) return false;
    // The move defends the threatened square from its new square.
    const Bitboard target = squareBits[threatTo];
    if ((getPieceAttacksFrom(mover, from, position.allPieces) & target) == 0 &&
        (getPieceAttacksFrom(mover, to, position.allPieces) & target) != 0) {
        return evaluateExchange(position, move) >= 0;
    }
    return false;
}

bool isThreatConnected(Move previous, Move threat, const Position& position) {
    const Square previousFrom = getFromSquare(previous);
    const Square previousTo = getToSquare(previous);
    const Square threatFrom = getFromSquare(threat);
    const Square threatTo = getToSquare(threat);
    const Piece moved = position.board[previousTo];
    if (threatFrom == previousTo) {
        // The piece that just moved makes the threat, except by going back where it came from.
        if (threatTo == previousFrom) return false;
        if (isSlider(moved)) {
            // Along the line it just travelled the piece could already reach the square.
            const Bitboard line =
                squaresBehind[previousTo][previousFrom] | squaresBehind[previousFrom][previousTo];
            return (line & squareBits[threatTo]) == 0;
        }
        return squareDistance[previousFrom][threatTo] >= 2;
    }
    // The move opened the line of the threatening slider.
    if (isSlider(position.board[threatFrom]) &&
        (squaresBetween[threatFrom][threatTo] & squareBits[previousFrom])) {
        return true;
    }
    // The threat goes to the square that the previous move has just left.
    if (threatTo == previousFrom) return true;
    // The threat would uncover an attack of the moved slider on the king.
    if (isSlider(moved)) {
        const Bitboard between = squaresBetween[previousTo][position.kingSquare[position.activeColor]];
        if ((between & squareBits[threatFrom]) && (between & position.allPieces) == squareBits[threatFrom]) {
            return true;
        }
    }
    return false;
}

}  // namespace velmorant
