#include "board/exchange.h"

#include <algorithm>

#include "board/attacks.h"
#include "board/attacktests.h"
#include "board/bitboard.h"

namespace velmorant {

namespace {

// The exchange is never worse than losing the king.
constexpr int EXCHANGE_FLOOR = -30000;

// A slider behind the piece that just left f for t joins the exchange: along the diagonal for a
// diagonal step, else along the rank or file.
void addXrays(const Position& position, ExchangeAttackers& attackers, Square from, Square to) {
    const Bitboard* const pieces = position.piecesByCode;
    Bitboard xrays;
    if (fileDistance[from][to] == rankDistance[from][to]) {
        xrays = getBishopAttacks(to, position.allPieces) &
                (pieces[WHITE_BISHOP] | pieces[BLACK_BISHOP] | pieces[WHITE_QUEEN] | pieces[BLACK_QUEEN]);
    } else {
        xrays = getRookAttacks(to, position.allPieces) &
                (pieces[WHITE_ROOK] | pieces[BLACK_ROOK] | pieces[WHITE_QUEEN] | pieces[BLACK_QUEEN]);
    }
    xrays &= position.allPieces;
    attackers.byColor[WHITE] |= xrays & position.piecesByColor[WHITE];
    attackers.byColor[BLACK] |= xrays & position.piecesByColor[BLACK];
}

// The side's least valuable attacker of the square, the highest square among equals; a pawn
// recapturing onto its last rank counts as promoting to a queen.
Move leastValuableCapture(const Position& position, const ExchangeAttackers& attackers, Color side,
                          Square to) {
    constexpr Piece order[] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};
    for (const Piece kind : order) {
        Bitboard set = attackers.byColor[side] & position.piecesByCode[kind | side];
        if (!set) continue;
        const Square from = popHighestSquare(set);
        const bool promotes = kind == PAWN && rankOf(to) == (side == WHITE ? 7 : 0);
        return makeMoveCode(from, to, promotes ? QUEEN : NO_PIECE);
    }
    return NO_MOVE;
}

// Plays the capture on the target square: the capturer stands there, its own square is vacated,
// x-rays behind it join in, and a promotion changes what stands there. Returns the value won.
int playCapture(Position& position, Move capture, ExchangeAttackers& attackers, int gain) {
    const Square from = getFromSquare(capture);
    const Square to = getToSquare(capture);
    const Piece capturer = position.board[from];
    const Color side = pieceColor(capturer);
    position.board[to] = capturer;
    position.allPieces &= squareClearMasks[from];
    attackers.byColor[side] &= squareClearMasks[from];
    addXrays(position, attackers, from, to);
    if (to == position.enPassantSquare && pieceType(capturer) == PAWN) {
        const Square victim = makeSquare(fileOf(to), rankOf(from));
        position.allPieces &= squareClearMasks[victim];
        const Bitboard* const pieces = position.piecesByCode;
        const Bitboard sliders =
            (getBishopAttacks(to, position.allPieces) &
             (pieces[WHITE_BISHOP] | pieces[BLACK_BISHOP] | pieces[WHITE_QUEEN] | pieces[BLACK_QUEEN])) |
            (getRookAttacks(to, position.allPieces) &
             (pieces[WHITE_ROOK] | pieces[BLACK_ROOK] | pieces[WHITE_QUEEN] | pieces[BLACK_QUEEN]));
        attackers.byColor[WHITE] |= sliders & position.allPieces & position.piecesByColor[WHITE];
        attackers.byColor[BLACK] |= sliders & position.allPieces & position.piecesByColor[BLACK];
        gain += basicPieceValues[position.board[victim]];
    }
    const Piece promotion = getPromotionPiece(capture);
    if (promotion != NO_PIECE) {
        gain += basicPieceValues[promotion | side] - basicPieceValues[PAWN | side];
        position.board[to] = promotion | side;
    }
    return gain;
}

}  // namespace

int evaluateRecaptures(Position& position, Move capture, ExchangeAttackers& attackers, int bound) {
    const Square to = getToSquare(capture);
    const Piece victim = position.board[to];
    int gain = basicPieceValues[victim];
    if (pieceType(victim) == KING) return gain;
    gain = playCapture(position, capture, attackers, gain);
    const Color opponent = opponentColor(pieceColor(position.board[to]));
    if (!attackers.byColor[opponent]) return gain;
    const Move reply = leastValuableCapture(position, attackers, opponent, to);
    return std::max(bound, gain - evaluateRecaptures(position, reply, attackers, 0));
}

int evaluateExchange(Position& position, Move move) {
    const Square to = getToSquare(move);
    const Bitboard savedAllPieces = position.allPieces;
    const Square savedEnPassantSquare = position.enPassantSquare;
    const Piece savedTarget = position.board[to];

    ExchangeAttackers attackers;
    attackers.byColor[WHITE] = getAttackersOfSquare(position, to, WHITE, position.allPieces);
    attackers.byColor[BLACK] = getAttackersOfSquare(position, to, BLACK, position.allPieces);
    int value = basicPieceValues[savedTarget];
    if (pieceType(savedTarget) == KING) return value;

    value = playCapture(position, move, attackers, value);
    const Color opponent = opponentColor(pieceColor(position.board[to]));
    if (attackers.byColor[opponent]) {
        position.enPassantSquare = NO_SQUARE;
        const Move reply = leastValuableCapture(position, attackers, opponent, to);
        value = std::max(EXCHANGE_FLOOR, value - evaluateRecaptures(position, reply, attackers, 0));
    }

    position.enPassantSquare = savedEnPassantSquare;
    position.allPieces = savedAllPieces;
    position.board[to] = savedTarget;
    return value;
}

}  // namespace velmorant
