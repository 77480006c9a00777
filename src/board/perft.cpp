#include "board/perft.h"

#include "board/attacks.h"
#include "board/attacktests.h"
#include "board/bitboard.h"
#include "board/makemove.h"
#include "board/movegen.h"

namespace velmorant {

namespace {

int isLegalAfterMaking(Variation& variation, Move move) {
    saveUndoState(variation);
    const int legal = makeMove(variation, move) == 0 && isOpponentKingSafe(variation.position);
    unmakeMove(variation);
    return legal;
}

// Promotions count once for each of the four pieces.
constexpr int PROMOTION_PIECES = 4;

// Targets of a pinned piece: it may move along the line through its king, toward it or away from it.
Bitboard pinLine(Square king, Square square) {
    return squaresBetween[king][square] | squaresBehind[square][king];
}

// The pawn moves to the targets, a promotion once per piece.
template <Color Us>
uint64_t countPawnTargets(Bitboard targets) {
    const Bitboard lastRank = rankMasks[Us == WHITE ? 7 : 0];
    return countBits(targets & ~lastRank) + PROMOTION_PIECES * countBits(targets & lastRank);
}

// Pushes and captures of a set of pawns, the en passant capture left out.
template <Color Us>
uint64_t countPawnMoves(Bitboard pawns, Bitboard empty, Bitboard enemies, Bitboard allowed) {
    const auto advance = [](Bitboard set) { return Us == WHITE ? set << 8 : set >> 8; };
    const Bitboard single = advance(pawns) & empty;
    const Bitboard doubled = advance(single & rankMasks[Us == WHITE ? 2 : 5]) & empty;
    const Bitboard west = (Us == WHITE ? (pawns & notFileA) << 7 : (pawns & notFileA) >> 9) & enemies;
    const Bitboard east = (Us == WHITE ? (pawns & notFileH) << 9 : (pawns & notFileH) >> 7) & enemies;
    return countPawnTargets<Us>(single & allowed) + countBits(doubled & allowed) +
           countPawnTargets<Us>(west & allowed) + countPawnTargets<Us>(east & allowed);
}

// The legal moves of a position whose side to move is not in check, counted from the target sets of
// its pieces as the generators would list them. Castling and en passant are made and tested.
template <Color Us>
uint64_t countLegalMovesOutOfCheck(Variation& variation) {
    constexpr Color Them = opponentColor(Us);
    const Position& position = variation.position;
    const Square king = position.kingSquare[Us];
    const Bitboard own = position.piecesByColor[Us];
    const Bitboard enemies = position.piecesByColor[Them];
    const Bitboard empty = ~position.allPieces;
    const Bitboard pinned = getPinnedPieces(position, Them);
    uint64_t legal = 0;

    const Bitboard pawns = position.piecesByCode[PAWN | Us];
    legal += countPawnMoves<Us>(pawns & ~pinned, empty, enemies, ~Bitboard{0});
    for (Bitboard rest = pawns & pinned; rest;) {
        const Square square = popHighestSquare(rest);
        legal += countPawnMoves<Us>(squareBits[square], empty, enemies, pinLine(king, square));
    }
    if (position.enPassantSquare != NO_SQUARE) {
        for (Bitboard takers = pieceAttacks[PAWN | Them][position.enPassantSquare] & pawns; takers;) {
            const Square from = popHighestSquare(takers);
            legal += isLegalAfterMaking(variation, makeMoveCode(from, position.enPassantSquare, NO_PIECE));
        }
    }

    // A pinned knight never stays on its line.
    for (Bitboard knights = position.piecesByCode[KNIGHT | Us] & ~pinned; knights;) {
        legal += countBits(getKnightAttacks(popHighestSquare(knights)) & ~own);
    }
    const Bitboard straight = position.piecesByCode[ROOK | Us] | position.piecesByCode[QUEEN | Us];
    const Bitboard diagonal = position.piecesByCode[BISHOP | Us] | position.piecesByCode[QUEEN | Us];
    for (Bitboard sliders = straight | diagonal; sliders;) {
        const Square square = popHighestSquare(sliders);
        Bitboard targets = 0;
        if (testSquare(straight, square)) targets |= getRookAttacks(square, position.allPieces);
        if (testSquare(diagonal, square)) targets |= getBishopAttacks(square, position.allPieces);
        targets &= ~own;
        if (testSquare(pinned, square)) targets &= pinLine(king, square);
        legal += countBits(targets);
    }

    // The king no longer shields the squares behind it from the sliders.
    const Bitboard withoutKing = position.allPieces ^ squareBits[king];
    for (Bitboard targets = getKingAttacks(king) & ~own; targets;) {
        legal += getAttackersOfSquare(position, popHighestSquare(targets), Them, withoutKing) == 0;
    }
    if (position.castlingRights & castlingRightsByColor[Us]) {
        const Bitboard homeRank = Us == WHITE ? position.allPieces & 0xFF : position.allPieces >> 56;
        for (Bitboard targets = castlingTargets[Us][position.castlingRights][homeRank]; targets;) {
            legal += isLegalAfterMaking(variation, makeMoveCode(king, popHighestSquare(targets), NO_PIECE));
        }
    }
    return legal;
}

// The legal moves of the Variation's position; in check, its evasions are made and tested.
uint64_t countLegalMoves(Variation& variation) {
    if (isActiveKingSafe(variation.position)) {
        return variation.position.activeColor == WHITE ? countLegalMovesOutOfCheck<WHITE>(variation)
                                                       : countLegalMovesOutOfCheck<BLACK>(variation);
    }
    Move moves[STAGED_MOVE_CAPACITY];
    const int count = collectStagedMoves(variation.position, moves);
    uint64_t legal = 0;
    for (int i = 0; i < count; ++i)
        legal += isLegalAfterMaking(variation, moves[i]);
    return legal;
}

}  // namespace

int collectStagedMoves(Position& position, Move* moves) {
    MovePicker picker;
    startPlainMovePicker(picker, position);
    int count = 0;
    if (!isActiveKingSafe(position)) {
        generateEvasions(picker);
        for (int i = 0; i < picker.moveCount; ++i)
            moves[count++] = picker.moves[i];
        return count;
    }
    generateCapturesAndAttacks(picker);
    for (int i = 0; i < picker.moveCount; ++i)
        moves[count++] = picker.moves[i];
    generateQuietMoves(picker);
    for (int i = 0; i < picker.moveCount; ++i)
        moves[count++] = picker.moves[i];
    for (int i = 0; i < picker.deferredCount; ++i)
        moves[count++] = picker.deferredMoves[i];
    return count;
}

namespace {

// Every legal move made and the sequences below it summed; with ListLastPly the last ply is counted
// from the legal moves instead of being made.
template <bool ListLastPly>
uint64_t countSequences(Variation& variation, int depth) {
    if (depth <= 0) return 1;
    if (ListLastPly && depth == 1) return countLegalMoves(variation);
    Move moves[STAGED_MOVE_CAPACITY];
    const int count = collectStagedMoves(variation.position, moves);
    uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        saveUndoState(variation);
        if (makeMove(variation, moves[i]) == 0 && isOpponentKingSafe(variation.position)) {
            total += countSequences<ListLastPly>(variation, depth - 1);
        }
        unmakeMove(variation);
    }
    return total;
}

}  // namespace

uint64_t countLegalMoveSequences(Variation& variation, int depth) {
    return countSequences<false>(variation, depth);
}

uint64_t countLegalMoveSequencesAtLastPly(Variation& variation, int depth) {
    return countSequences<true>(variation, depth);
}

}  // namespace velmorant
