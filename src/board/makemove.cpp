/*
 * Plays a move on a Variation's working position and takes it back again. One template body does
 * the making for both colours, and the entry points only choose its instantiation; makeMoveGeneric
 * also runs the save step first. A make fills the PlyRecord at the current ply and then raises
 * ply, while unmakeMove lowers ply and reads that same record, so the two must nest strictly, last
 * made first taken back. On the way back the bitboards by colour, keys, clock and rights are
 * copied from the record, whereas piece counts, material signature and phase are undone by the
 * reverse arithmetic.
 */
#include "board/makemove.h"

#include "board/attacks.h"
#include "board/attacktests.h"
#include "board/bitboard.h"
#include "board/consistency.h"
#include "board/position.h"
#include "common/checked.h"

namespace velmorant {

// Must run before the make at the same ply: it reads activeColor to pick the mover's king, and the
// make flips activeColor. The position key is not saved here, because makeMoveFor writes it
// itself.
void saveUndoState(Variation& variation) {
    const Position& position = variation.position;
    PlyRecord& record = variation.plyRecords[variation.ply];
    record.savedEnPassantSquare = position.enPassantSquare;
    record.savedKingSquare = position.kingSquare[position.activeColor];
    record.savedCastlingRights = position.castlingRights;
    record.savedHalfMoveClock = position.halfMoveClock;
    record.savedAllPieces = position.allPieces;
    record.savedPiecesByColor[WHITE] = position.piecesByColor[WHITE];
    record.savedPiecesByColor[BLACK] = position.piecesByColor[BLACK];
    record.savedPawnHashValue = position.pawnHashValue;
    // Only a placeholder: makeMoveFor stores the real sum in the record before it changes
    // anything.
    record.savedPieceSquareSum = 0;
}

namespace {

// One body for both colours; Us is the side to move.
template <Color Us>
int makeMoveFor(Variation& variation, Move move) {
    constexpr Color Them = opponentColor(Us);
    Position& position = variation.position;
    PlyRecord& record = variation.plyRecords[variation.ply];
    // Key and piece-square sum are saved by the make itself, ahead of the first change. All writes
    // to the record and to keyHistory use the old ply; the increment below must stay after them.
    record.savedHashValue = position.hashValue;
    variation.keyHistory[GAME_KEY_HISTORY + variation.ply] = position.hashValue;
    record.currentMove = move;
    record.savedPieceSquareSum = position.pieceSquareSum;
    ++variation.ply;

    // Has to come before the en passant square is cleared, since getKeyAfterTurn reads that square
    // to take its key out of the hash.
    uint64_t hash = getKeyAfterTurn(position);
    position.enPassantSquare = NO_SQUARE;
    position.activeColor = Them;

    const Square from = getFromSquare(move);
    const Square to = getToSquare(move);
    // Equal squares mean the null move. Only the turn, the key and the en passant square change;
    // board, rights and half-move clock stay as they are, which is why unmakeMove can stop early
    // as well.
    if (from == to) {
        position.hashValue = hash;
        if constexpr (CHECKED_BUILD) checkPositionAfter(position, "make", move);
        return 0;
    }

    int32_t* const board = position.board;
    const Piece moving = board[from];
    const Piece captured = board[to];
    // NO_PIECE for an en passant capture too, since its target square is empty. That pawn goes
    // into restorePiece instead.
    record.capturedPiece = captured;
    // The mover's colour set has from and lacks to, so one XOR moves the man. The set by piece
    // code only loses from here; the target bit is added near the end from board[to], which by
    // then holds the promoted piece if there is one.
    position.piecesByColor[Us] ^= squareBits[from] | squareBits[to];
    position.piecesByCode[moving] &= squareClearMasks[from];
    hash ^= getMovingManKeyChange(moving, from, to);
    board[to] = moving;
    board[from] = NO_PIECE;
    addPieceSquareValue(pieceSquareValues[moving][to] - pieceSquareValues[moving][from], position, Us);

    // Masked by both squares, so that a right can go when a man leaves its home square and also
    // when one is captured there.
    position.castlingRights &= castlingMasks[from] & castlingMasks[to];
    if (position.castlingRights != record.savedCastlingRights) {
        hash ^= zobristKeys[record.savedCastlingRights] ^ zobristKeys[position.castlingRights];
    }
    // Counted up first; a capture or a pawn move sets it back to 0 below.
    ++position.halfMoveClock;

    if (captured != NO_PIECE) {
        position.halfMoveClock = 0;
        position.piecesByColor[Them] &= squareClearMasks[to];
        position.piecesByCode[captured] &= squareClearMasks[to];
        --position.pieceCount[Them];
        // Pawns are tracked by pawnCount and the pawn key, all other men by the material
        // signature. unmakeMove makes the same split and has to be changed along with this one.
        if (pieceType(captured) == PAWN) {
            --position.pawnCount[Them];
            position.pawnHashValue ^= pieceKey(captured, to);
        } else {
            position.materialSignature -= static_cast<uint32_t>(materialSignatureUnits[captured]);
        }
        position.phaseWeightSum -= phaseWeights[captured];
        // gamePhase is a plain lookup on the weight sum, so it must be read again after each
        // change of that sum.
        position.gamePhase = phaseByWeightSum[position.phaseWeightSum];
        hash ^= pieceKey(captured, to);
        addPieceSquareValue(-pieceSquareValues[captured][to], position, Them);
    }

    int result = 0;
    if (pieceType(moving) == PAWN) {
        position.halfMoveClock = 0;
        // Moves the pawn within the pawn key as if it stayed a pawn. A promotion later removes the
        // pawn on the target again, which leaves just its old square cleared.
        position.pawnHashValue ^= pieceKey(moving, from) ^ pieceKey(moving, to);
        const Piece promotion = getPromotionPiece(move);
        // For a pawn a distance of 2 is a double step, and the square passed over is the mean of
        // the two: from 12 to 28 gives 20.
        if (squareDistance[from][to] == 2) {
            // Set whether or not an enemy pawn could take: the key follows the rule, not the board.
            position.enPassantSquare = (from + to) / 2;
            hash ^= zobristKeys[position.enPassantSquare];
        } else if (to == record.savedEnPassantSquare) {
            // Compared with the saved square, because the position's own is already cleared. A
            // pawn cannot reach it by a push, as the double-stepped pawn stands in the way. The
            // victim has the target's file and the mover's rank: a white pawn going from 36 to 43
            // takes the one on 35.
            const Square victimSquare = makeSquare(fileOf(to), rankOf(from));
            const Piece victim = board[victimSquare];
            position.piecesByColor[Them] &= squareClearMasks[victimSquare];
            position.piecesByCode[victim] &= squareClearMasks[victimSquare];
            hash ^= pieceKey(victim, victimSquare);
            position.pawnHashValue ^= pieceKey(victim, victimSquare);
            addPieceSquareValue(-pieceSquareValues[victim][victimSquare], position, Them);
            board[victimSquare] = NO_PIECE;
            --position.pieceCount[Them];
            --position.pawnCount[Them];
            record.restoreSquare = victimSquare;
            record.restorePiece = victim;
        } else if (promotion != NO_PIECE) {
            // The move carries the promotion piece without a colour, so Us is added here. The pawn
            // and its square go into the record, from which unmakeMove puts the pawn back;
            // pieceCount stays the same, as one man replaces another.
            const Piece newPiece = promotion | Us;
            record.restoreSquare = from;
            record.restorePiece = moving;
            board[to] = newPiece;
            --position.pawnCount[Us];
            position.materialSignature += static_cast<uint32_t>(materialSignatureUnits[newPiece]);
            position.phaseWeightSum += phaseWeights[newPiece];
            position.gamePhase = phaseByWeightSum[position.phaseWeightSum];
            hash ^= pieceKey(moving, to) ^ pieceKey(newPiece, to);
            position.pawnHashValue ^= pieceKey(moving, to);
            addPieceSquareValue(pieceSquareValues[newPiece][to] - pieceSquareValues[moving][to], position,
                                Us);
        }
    } else if (pieceType(moving) == KING) {
        position.kingSquare[Us] = to;
        if (squareDistance[from][to] == 2) {
            // The rook's square is looked up by the king's target, and the rook lands on the
            // square the king crossed. For a king going from 4 to 6 that is 5.
            const Square rookSquare = castlingRookSquares[to];
            const Square crossed = (from + to) / 2;
            const Piece rook = board[rookSquare];
            record.restoreSquare = rookSquare;
            record.restorePiece = rook;
            record.rookTargetSquare = crossed;
            record.rookTargetPiece = board[crossed];
            board[crossed] = rook;
            board[rookSquare] = NO_PIECE;
            position.piecesByColor[Us] ^= squareBits[rookSquare] | squareBits[crossed];
            position.piecesByCode[rook] ^= squareBits[rookSquare] | squareBits[crossed];
            hash ^= pieceKey(rook, rookSquare) ^ pieceKey(rook, crossed);
            addPieceSquareValue(pieceSquareValues[rook][crossed] - pieceSquareValues[rook][rookSquare],
                                position, Us);
            position.halfMoveClock = 0;
            // The king may not castle out of or through check; the target square is left to the
            // king test after the move. Sliders are seen on the occupancy before the move.
            if (getAttackersOfSquare(position, from, Them, position.allPieces) ||
                getAttackersOfSquare(position, crossed, Them, position.allPieces)) {
                result = 1;
            }
        }
    }

    position.piecesByCode[board[to]] |= squareBits[to];
    // Must not move up: the castling test above needs allPieces to show the occupancy before the
    // move.
    position.allPieces = position.piecesByColor[WHITE] | position.piecesByColor[BLACK];
    position.hashValue = hash;
    // A man of the side not to move, which the module self test plays as its sequence is given, is
    // outside what make promises; the unmake that follows must still restore the position.
    if constexpr (CHECKED_BUILD) {
        if (pieceColor(moving) == Us) checkPositionAfter(position, "make", move);
    }
    // Even with a result of 1 the move has been made in full, so the caller takes it back with
    // unmakeMove like any other.
    return result;
}

}  // namespace

int makeMove(Variation& variation, Move move) {
    if (variation.position.activeColor == BLACK) return makeMoveBlack(variation, move);
    return makeMoveFor<WHITE>(variation, move);
}

int makeMoveBlack(Variation& variation, Move move) {
    return makeMoveFor<BLACK>(variation, move);
}

int makeMoveGeneric(Variation& variation, Move move) {
    if (isNullMove(move)) {
        // All that unmake reads back for a null move.
        PlyRecord& record = variation.plyRecords[variation.ply];
        record.savedEnPassantSquare = variation.position.enPassantSquare;
        record.savedPawnHashValue = variation.position.pawnHashValue;
    } else {
        saveUndoState(variation);
    }
    return variation.position.activeColor == WHITE ? makeMoveFor<WHITE>(variation, move)
                                                   : makeMoveFor<BLACK>(variation, move);
}

// activeColor is still the side that did not move, so the mover is its opposite. Both colours are
// worked out before the turn is handed back.
void unmakeMove(Variation& variation) {
    Position& position = variation.position;
    const PlyRecord& record = variation.plyRecords[--variation.ply];
    const Move move = record.currentMove;
    const Color mover = opponentColor(position.activeColor);
    const Color opponent = position.activeColor;
    position.activeColor = mover;
    position.enPassantSquare = record.savedEnPassantSquare;
    position.hashValue = record.savedHashValue;

    const Square from = getFromSquare(move);
    const Square to = getToSquare(move);
    if (from == to) {
        if constexpr (CHECKED_BUILD) checkPositionAfter(position, "unmake", move);
        return;
    }

    int32_t* const board = position.board;
    position.pawnHashValue = record.savedPawnHashValue;
    // After a promotion this is the new piece, not the pawn, so the bit cleared next is the new
    // piece's.
    const Piece moved = board[to];
    position.piecesByCode[moved] &= squareClearMasks[to];
    // Written for every move; if the king did not move, the saved square equals the present one.
    position.kingSquare[mover] = record.savedKingSquare;
    board[from] = moved;
    board[to] = record.capturedPiece;

    if (getPromotionPiece(move) != NO_PIECE) {
        ++position.pawnCount[mover];
        position.materialSignature -= static_cast<uint32_t>(materialSignatureUnits[moved]);
        position.phaseWeightSum -= phaseWeights[moved];
        position.gamePhase = phaseByWeightSum[position.phaseWeightSum];
        // Replaces the promoted piece just put on from by the pawn. It has to precede the next
        // step, which sets the piece bit by what board[from] holds.
        board[record.restoreSquare] = record.restorePiece;
    }

    position.piecesByCode[board[from]] |= squareBits[from];
    position.halfMoveClock = record.savedHalfMoveClock;
    position.castlingRights = record.savedCastlingRights;
    // With the colour sets and the occupancy copied whole, the branches below need to repair only
    // the board, the sets by piece code and the counts.
    position.piecesByColor[WHITE] = record.savedPiecesByColor[WHITE];
    position.piecesByColor[BLACK] = record.savedPiecesByColor[BLACK];
    position.allPieces = record.savedAllPieces;
    position.pieceSquareSum = record.savedPieceSquareSum;

    const Piece captured = record.capturedPiece;
    if (captured != NO_PIECE) {
        position.piecesByCode[captured] |= squareBits[to];
        ++position.pieceCount[opponent];
        if (pieceType(captured) == PAWN) {
            ++position.pawnCount[opponent];
        } else {
            position.materialSignature += static_cast<uint32_t>(materialSignatureUnits[captured]);
        }
        position.phaseWeightSum += phaseWeights[captured];
        position.gamePhase = phaseByWeightSum[position.phaseWeightSum];
    } else if (to == record.savedEnPassantSquare && pieceType(board[from]) == PAWN) {
        // The pawn test in this branch matters, since another piece may move to the en passant
        // square without capturing anything. The victim returns to its own square, not to the
        // target.
        board[record.restoreSquare] = record.restorePiece;
        position.piecesByCode[record.restorePiece] |= squareBits[record.restoreSquare];
        ++position.pieceCount[opponent];
        ++position.pawnCount[opponent];
    } else if (squareDistance[from][to] == 2 && pieceType(board[from]) == KING) {
        // The king itself is already back. This returns the rook to its corner and gives the
        // crossed square its former content, on the board and in the rook's bitboard.
        board[record.restoreSquare] = record.restorePiece;
        board[record.rookTargetSquare] = record.rookTargetPiece;
        position.piecesByCode[record.restorePiece] |= squareBits[record.restoreSquare];
        position.piecesByCode[record.restorePiece] &= squareClearMasks[record.rookTargetSquare];
    }
    if constexpr (CHECKED_BUILD) checkPositionAfter(position, "unmake", move);
}

// With ply at 0 the make uses the first record of the scratch Variation, and the caller's position
// is never touched. The make's result is dropped because the move is required to be legal.
Position positionAfterMove(const Position& before, Move move) {
    Variation scratch;
    scratch.ply = 0;
    scratch.position = before;
    makeMoveGeneric(scratch, move);
    return scratch.position;
}

}  // namespace velmorant
