/*
 * Generates the moves of the side to move into a MovePicker, one stage at a time: captures and
 * promotions, quiet moves, checks, or evasions when in check. Each move carries a signed ordering
 * key in its upper 16 bits, and the finished lists run from the highest key to the lowest.
 * generateCapturesAndAttacks also records every piece's target set in pieceTargets; the quiet and
 * check generators add the pawn pushes and work from those records, so it must have run before
 * them on the same position. No generator here resets pieceTargetCount, so it has to be zero when
 * a node starts. Pins are not examined, and the king test after the move is left to the caller.
 */
#include "board/movegen.h"

#include <type_traits>

#include "board/attacks.h"
#include "board/attacktests.h"
#include "board/bitboard.h"
#include "board/exchange.h"
#include "board/variation.h"

namespace velmorant {

namespace {

// An evasion that loses material on its square comes after every other evasion.
constexpr int LOSING_EVASION_PENALTY = 28000;
// An interposing queen promotion that loses the queen comes after it too.
constexpr int LOSING_PROMOTION_PENALTY = 32000;
// The hash move leads the evasions.
constexpr int HASH_EVASION_KEY = 32000;
// An en passant capture of a checking pawn is keyed by the pawn's value.
constexpr int EN_PASSANT_EVASION_KEY = 112;

constexpr Piece underPromotions[] = {ROOK, BISHOP, KNIGHT};

// The victim's rank weighs six times the capturer's, so the victim decides first as long as
// capturers' ranks differ by less than 6. A victim of rank 3 gives 17 when taken by rank 1 and 14
// when taken by rank 4. For an en passant capture the target is empty, so the rank of NO_PIECE
// counts as the victim's.
int captureKey(const int32_t* board, Square from, Square to) {
    return 6 * pieceOrderRank[board[to]] - pieceOrderRank[board[from]];
}

// The cast turns the sum into the signed 16-bit key that a move can carry. generateQuietMovesFor
// computes its keys in its own loop, so a change to this formula has to be made there too.
int quietKey(const MovePicker& picker, Move move) {
    return static_cast<int16_t>(picker.history[getHistoryIndex(move, *picker.position)] + QUIET_KEY_BASE);
}

// A stage's move list while a generator fills it: the count kept apart from the picker, so that
// storing a move does not make the compiler read the picker's fields again.
struct MoveList {
    Move* moves;
    int count;
};

// The move goes after every entry whose key is greater than or equal to its own, on a list sorted by
// descending key: the entries of smaller key move up one place each, from the end of the list, until
// its place is reached. A full list keeps what it has.
void insertSorted(MoveList& list, Move move) {
    if (list.count >= MOVE_LIST_CAPACITY) return;
    const int key = getMoveValue(move);
    // With keys 9, 5, 5, 2 and a new 5, only the 2 moves up and the new entry lands at index 3,
    // behind its equals.
    int place = list.count;
    for (; place > 0 && getMoveValue(list.moves[place - 1]) < key; --place)
        list.moves[place] = list.moves[place - 1];
    list.moves[place] = move;
    ++list.count;
}

// The temporary list writes straight into picker.moves; only the count is a copy, and it has to be
// stored back.
void insertSorted(MovePicker& picker, Move move) {
    MoveList list{picker.moves, picker.moveCount};
    insertSorted(list, move);
    picker.moveCount = list.count;
}

// Adds without ordering, for the evasions, which are sorted once at the end. A move that finds the
// list full is dropped.
void appendMove(MovePicker& picker, Move move) {
    if (picker.moveCount < MOVE_LIST_CAPACITY) picker.moves[picker.moveCount++] = move;
}

// Deferred moves are kept in the order of generation and never sorted here.
void appendDeferred(MovePicker& picker, Move move) {
    if (picker.deferredCount < MOVE_LIST_CAPACITY) picker.deferredMoves[picker.deferredCount++] = move;
}

void appendPieceTargets(MovePicker& picker, Square square, Bitboard targets) {
    if (picker.pieceTargetCount < PIECE_TARGET_CAPACITY) {
        picker.pieceTargets[picker.pieceTargetCount++] = PieceTargets{square, targets};
    }
}

// The hash move has been handed out already; its piece does not generate it again.
Bitboard excludeHashMove(const MovePicker& picker, Square from, Bitboard targets) {
    // Compares squares only and ignores the promotion piece, so it does not suit promotions, where
    // four moves share the same pair of squares.
    if (getFromSquare(picker.hashMove) == from) targets &= squareClearMasks[getToSquare(picker.hashMove)];
    return targets;
}

// Killers handed out by the killer stage are not generated again.
Bitboard excludeUsedKillers(const MovePicker& picker, Square from, Bitboard targets) {
    for (int i = 0; i < 4; ++i) {
        // Only slots marked as used count; a killer that was not handed out must still be
        // generated.
        if (!picker.killerUsed[i]) continue;
        const Move killer = static_cast<Move>(picker.plyRecord->killers[i]);
        if (getFromSquare(killer) == from) targets &= squareClearMasks[getToSquare(killer)];
    }
    return targets;
}

// A queen passes both slider tests and gets the union of the two sets. The result may include
// squares held by the mover's own men, so callers mask it with the enemies, the empty squares or
// the allowed targets.
Bitboard pieceAttackSet(const Position& position, Square square) {
    const Piece piece = position.board[square];
    if (pieceType(piece) == KNIGHT) return pieceAttacks[KNIGHT][square];
    Bitboard attacks = 0;
    if (movesLikeRook(piece)) attacks |= getRookAttacks(square, position.allPieces);
    if (movesLikeBishop(piece)) attacks |= getBishopAttacks(square, position.allPieces);
    return attacks;
}

template <Color Us>
Bitboard homeRankByte(const Position& position) {
    // The eight home squares as one byte, the a-file in bit 0, for either colour. A king on its
    // home square with both rooks in the corners and nothing between gives 0x91.
    return Us == WHITE ? position.allPieces & 0xFF : position.allPieces >> 56;
}

template <Color Us>
Bitboard kingTargets(const Position& position) {
    // Castling is looked up by the remaining rights and the occupancy of the home rank. Attacked
    // squares are not considered at this point: makeMove reports a castling out of or through
    // check by returning 1.
    Bitboard targets = pieceAttacks[KING][position.kingSquare[Us]];
    if (position.castlingRights & castlingRightsByColor[Us]) {
        targets |= castlingTargets[Us][position.castlingRights][homeRankByte<Us>(position)];
    }
    return targets;
}

// Steps 1 to 3 of both capture stages: promotions, then the other pawns' captures.
template <Color Us>
void generatePawnCaptures(MovePicker& picker) {
    constexpr int forward = Us == WHITE ? 8 : -8;
    Position& position = *picker.position;
    // Starts the stage afresh: the sorted list, the deferred list and the read index are all
    // emptied, while pieceTargets is left alone.
    picker.moveCount = picker.deferredCount = picker.nextMove = 0;
    Bitboard capturable = position.piecesByColor[opponentColor(Us)];
    // With the en passant square counted as capturable, an en passant capture needs no code of its
    // own. The square is empty, so only pawns may use this set.
    if (position.enPassantSquare != NO_SQUARE) capturable |= squareBits[position.enPassantSquare];
    const Bitboard pawns = position.piecesByCode[PAWN | Us];

    Bitboard promoting = pawns & seventhRankMasks[Us];
    for (Square from = popHighestSquare(promoting); from >= 0; from = popHighestSquare(promoting)) {
        Bitboard targets = pieceAttacks[PAWN | Us][from] & capturable;
        // Pushes to the last rank belong to this stage as well as captures, which is why
        // recordPawnPushes leaves out the pawns on the seventh rank.
        if (position.board[from + forward] == NO_PIECE) targets |= squareBits[from + forward];
        if (!targets) continue;
        insertPromotions(picker, from, targets);
        // Masking the target with excludeHashMove would lose the other promotions on the same
        // square, so the hash move is taken out of the list by itself after insertion.
        if (getFromSquare(picker.hashMove) == from) removeMoveFromList(picker, picker.hashMove);
    }

    // Looks backwards from the targets to the squares a pawn could take them from, so that pawns
    // without a capture are never visited. For white a target on 35 gives 26 and 28. The file
    // masks keep a shift from wrapping round the edge of the board.
    const Bitboard attackerSquares = Us == WHITE
                                         ? (capturable & notFileA) >> 9 | (capturable & notFileH) >> 7
                                         : (capturable & notFileA) << 7 | (capturable & notFileH) << 9;
    Bitboard capturing = pawns & ~seventhRankMasks[Us] & attackerSquares;
    for (Square from = popHighestSquare(capturing); from >= 0; from = popHighestSquare(capturing)) {
        const Bitboard targets = excludeHashMove(picker, from, pieceAttacks[PAWN | Us][from] & capturable);
        insertCaptures(picker, position.board, from, targets);
    }
}

template <Color Us>
void generateCapturesAndAttacksFor(MovePicker& picker) {
    generatePawnCaptures<Us>(picker);
    const Position& position = *picker.position;
    const Bitboard enemies = position.piecesByColor[opponentColor(Us)];
    Bitboard pieces = getMinorAndMajorPieces(position, Us);
    for (Square from = popHighestSquare(pieces); from >= 0; from = popHighestSquare(pieces)) {
        const Bitboard targets = excludeHashMove(picker, from, pieceAttackSet(position, from));
        // The record keeps the whole attack set, with the squares of both sides' men still in it;
        // later stages mask it for their own purpose. Only the captures among the targets are
        // listed now.
        appendPieceTargets(picker, from, targets);
        insertCaptures(picker, position.board, from, targets & enemies);
    }
    const Square king = position.kingSquare[Us];
    // Castling targets enter the king's record here, and that is how the quiet and check stages
    // come to generate castling.
    const Bitboard targets = excludeHashMove(picker, king, kingTargets<Us>(position));
    appendPieceTargets(picker, king, targets);
    insertCaptures(picker, position.board, king, targets & enemies);
}

template <Color Us>
void generateCapturesFor(MovePicker& picker) {
    // Lists the same captures as the generator above but writes no target records, so the quiet
    // moves of pieces cannot be generated from its results.
    generatePawnCaptures<Us>(picker);
    const Position& position = *picker.position;
    const Bitboard enemies = position.piecesByColor[opponentColor(Us)];
    Bitboard pieces = getMinorAndMajorPieces(position, Us);
    for (Square from = popHighestSquare(pieces); from >= 0; from = popHighestSquare(pieces)) {
        insertCaptures(picker, position.board, from,
                       excludeHashMove(picker, from, pieceAttackSet(position, from) & enemies));
    }
    const Square king = position.kingSquare[Us];
    // Plain king steps suffice, as castling never captures.
    insertCaptures(picker, position.board, king,
                   excludeHashMove(picker, king, pieceAttacks[KING][king] & enemies));
}

// Records the pushes of every pawn that can step forward and is not about to promote; with
// onlyNonEmpty a record whose targets are all excluded is left out.
template <Color Us>
void recordPawnPushes(MovePicker& picker, bool onlyNonEmpty) {
    constexpr int forward = Us == WHITE ? 8 : -8;
    constexpr Bitboard startRank = Us == WHITE ? rankMasks[1] : rankMasks[6];
    const Position& position = *picker.position;
    // The pawns whose square in front is empty, and of those on the start rank the ones whose second
    // square is empty too, found for all pawns at once.
    const Bitboard empty = ~position.allPieces;
    // Shifts a set one rank back towards the mover's own side. Applied to the empty squares, it
    // gives the squares whose neighbour in front is empty.
    const auto behind = [](Bitboard squares) { return Us == WHITE ? squares >> 8 : squares << 8; };
    Bitboard pawns = position.piecesByCode[PAWN | Us] & ~seventhRankMasks[Us] & behind(empty);
    // The first square is known to be empty from the line above, so only the second is tested
    // here.
    const Bitboard doubleSteps = pawns & startRank & behind(behind(empty));
    for (Square from = popHighestSquare(pawns); from >= 0; from = popHighestSquare(pawns)) {
        const Square push = from + forward;
        Bitboard targets = squareBits[push];
        const Bitboard doubleStep = doubleSteps & squareBits[from];
        // The pawn's own bit moves two ranks, or becomes zero if no double step is possible. A
        // white pawn on 12 gets 20 and, if allowed, 28.
        targets |= Us == WHITE ? doubleStep << 16 : doubleStep >> 16;
        targets = excludeHashMove(picker, from, targets);
        if (onlyNonEmpty && !targets) continue;
        appendPieceTargets(picker, from, targets);
    }
}

template <Color Us>
void generateQuietMovesFor(MovePicker& picker) {
    // The pushes are appended after the records of the pieces and the king, so among moves of
    // equal key they come last.
    recordPawnPushes<Us>(picker, false);
    picker.nextMove = 0;
    const Position& position = *picker.position;
    const Bitboard empty = ~position.allPieces;
    // The history of the position's piece counts, fixed for the node; each piece's block within it.
    const uint16_t* const countHistory = picker.history + getHistoryCountOffset(position);
    // Filling starts at index 0 of picker.moves, so the moves of the earlier stage are
    // overwritten.
    MoveList list{picker.moves, 0};
    for (int record = 0; record < picker.pieceTargetCount; ++record) {
        const Square from = picker.pieceTargets[record].square;
        const Bitboard targets =
            excludeUsedKillers(picker, from, picker.pieceTargets[record].targets & empty);
        // Piece and piece counts are fixed for the whole record, so the inner loop needs only the
        // target square as an index.
        const uint16_t* const history = countHistory + pieceHistoryBase[position.board[from]];
        // Target squares chunk by chunk, the low ranks first, each chunk highest square first.
        for (int chunk = 0; chunk < 4; ++chunk) {
            // Sixteen squares, or two ranks, at a time: square 28 is bit 12 of chunk 1. The table
            // turns each 16-bit pattern directly into its list of squares.
            const unsigned bits = (targets >> (16 * chunk)) & 0xFFFF;
            if (!bits) continue;
            const SquareList& squares = squareListTable[chunk][bits];
            for (int i = 0; i < squares.count; ++i) {
                const Square to = squares.squares[i];
                const int key = static_cast<int16_t>(history[to] + QUIET_KEY_BASE);
                insertSorted(list, makeMoveCodeWithValue(from, to, NO_PIECE, key));
            }
        }
    }
    // Until this point the picker's own count is stale; the local one has to be written back.
    picker.moveCount = list.count;
}

template <Color Us>
void generateChecksFor(MovePicker& picker, int withCaptures) {
    constexpr Color Them = opponentColor(Us);
    // Pushes removed by the hash move would leave an empty record, which is of no use to the
    // search for checks.
    recordPawnPushes<Us>(picker, true);
    picker.nextMove = picker.deferredCount = picker.moveCount = 0;
    const Position& position = *picker.position;
    // withCaptures only widens the targets to squares held by the enemy; the mover's own men are
    // excluded either way.
    const Bitboard allowed = withCaptures ? ~position.piecesByColor[Us] : ~position.allPieces;
    const Square king = position.kingSquare[Them];
    // Seen from the enemy king outwards: these are the squares from which a rook or a bishop would
    // give check on the present occupancy.
    const Bitboard rookLines = getRookAttacks(king, position.allPieces);
    const Bitboard bishopLines = getBishopAttacks(king, position.allPieces);
    // The squares that a pawn of the king's own colour would attack from the king's square are
    // those from which one of our pawns checks it.
    const Bitboard pawnChecks = pieceAttacks[PAWN | Them][king];

    for (int record = 0; record < picker.pieceTargetCount; ++record) {
        PieceTargets& entry = picker.pieceTargets[record];
        const Square from = entry.square;
        const Piece piece = position.board[from];

        // A piece standing between the king and its own slider checks wherever it goes off the line.
        Square unmasked = NO_SQUARE;
        const auto firstBeyond = [&](Bitboard lineAttacks) {
            // Of the squares beyond the piece, as seen from the king, the attack set reaches no
            // further than the first man. The result is that man if it is ours, and otherwise a
            // negative square, so a slider hidden behind another man does not count.
            Bitboard beyond = position.piecesByColor[Us] & squaresBehind[from][king] & lineAttacks;
            return popHighestSquare(beyond);
        };
        if (rookLines & squareBits[from]) {
            const Square behind = firstBeyond(getRookAttacks(from, position.allPieces));
            if (behind >= 0 && movesLikeRook(position.board[behind])) unmasked = behind;
        } else if (bishopLines & squareBits[from]) {
            const Square behind = firstBeyond(getBishopAttacks(from, position.allPieces));
            if (behind >= 0 && movesLikeBishop(position.board[behind])) unmasked = behind;
        }

        const Bitboard targets = entry.targets & allowed;
        Bitboard checks;
        if (unmasked != NO_SQUARE) {
            // Any target off the line uncovers the slider. A target between king and slider keeps
            // the line shut and is left out.
            checks = targets & ~squaresBetween[king][unmasked];
        } else {
            switch (pieceType(piece)) {
                case ROOK:
                    checks = targets & rookLines;
                    break;
                case BISHOP:
                    checks = targets & bishopLines;
                    break;
                case QUEEN:
                    checks = targets & (rookLines | bishopLines);
                    break;
                case KNIGHT:
                    checks = targets & pieceAttacks[KNIGHT][king];
                    break;
                case PAWN:
                    checks = targets & pawnChecks;
                    break;
                default:
                    // A king never gives check by its own move; it can only uncover one or bring
                    // the rook to bear by castling.
                    checks = 0;
                    break;
            }
        }
        if (pieceType(piece) == KING) {
            // A castling checks when the rook's new square sees the king along a rank or file.
            Bitboard castlings = entry.targets & ~pieceAttacks[KING][from];
            // The king has to be lifted off, since the rook may check along the home rank through
            // the square the king has just left.
            const Bitboard withoutKing = position.allPieces & squareClearMasks[from];
            for (Square to = popHighestSquare(castlings); to >= 0; to = popHighestSquare(castlings)) {
                // The rook lands halfway between the king's two squares: on 5 when the king goes
                // from 4 to 6.
                if (getRookAttacks((from + to) / 2, withoutKing) & squareBits[king]) checks |= squareBits[to];
            }
        }
        if (!checks) continue;
        checks = excludeUsedKillers(picker, from, excludeHashMove(picker, from, checks));
        // Checks listed here leave the record, so whoever reads its targets later does not
        // generate them a second time.
        entry.targets &= ~checks;
        for (Square to = popHighestSquare(checks); to >= 0; to = popHighestSquare(checks)) {
            const Move move = makeMoveCode(from, to, NO_PIECE);
            // Captures among the checks get the history key too, not captureKey. The shift puts
            // the key in the upper half of the move, and the sign extension of a negative key
            // falls away.
            insertSorted(picker, move | static_cast<Move>(quietKey(picker, move)) << 16);
        }
    }
}

Move withKey(Move move, int key) {
    setMoveValue(move, key);
    return move;
}

template <Color Us>
void generateEvasionsFor(MovePicker& picker) {
    constexpr Color Them = opponentColor(Us);
    picker.moveCount = picker.deferredCount = picker.nextMove = 0;
    Position& position = *picker.position;
    const int32_t* const board = position.board;
    const Square king = position.kingSquare[Us];
    // The number of checkers decides what can help: against two at once, only a king move does.
    const Bitboard checkers = getAttackersOfSquare(position, king, Them, position.allPieces);

    // The king steps to a square that no enemy attacks once the king has left its square.
    Bitboard steps = pieceAttacks[KING][king] & ~position.piecesByColor[Us];
    // With the king still on the board it would shield the squares behind it. A rook on 60
    // checking a king on 28 also covers 20, which shows only once the king is lifted off.
    const Bitboard withoutKing = position.allPieces & squareClearMasks[king];
    for (Square to = popHighestSquare(steps); to >= 0; to = popHighestSquare(steps)) {
        // This also rules out taking a protected man, because its square is attacked by its
        // defender.
        if (getAttackersOfSquare(position, to, Them, withoutKing)) continue;
        const Move move = makeMoveCode(king, to, NO_PIECE);
        appendMove(picker, withKey(move, board[to] ? captureKey(board, king, to) : quietKey(picker, move)));
    }

    if (countBits(checkers) == 1) {
        Bitboard remaining = checkers;
        const Square checker = popHighestSquare(remaining);
        const Piece victim = board[checker];

        // The king is left out because its capture of the checker is already among the steps
        // above.
        Bitboard capturers = getAttackersOfSquare(position, checker, Us, position.allPieces) &
                             ~position.piecesByCode[KING | Us];
        for (Square from = popHighestSquare(capturers); from >= 0; from = popHighestSquare(capturers)) {
            const Piece capturer = board[from];
            if (pieceType(capturer) == PAWN && (seventhRankMasks[Us] & squareBits[from])) {
                // All four promotions go into the one list, unlike in the capture stages, because
                // evasions make no use of the deferred list.
                for (const Piece promotion : {QUEEN, ROOK, BISHOP, KNIGHT}) {
                    appendMove(picker,
                               makeMoveCodeWithValue(from, checker, promotion,
                                                     getPromotionOrderValue(board, checker, promotion)));
                }
                continue;
            }
            const Move move = makeMoveCode(from, checker, NO_PIECE);
            int key = captureKey(board, from, checker);
            // The exchange is worked out only when the capturer is worth more than its victim;
            // otherwise the capture keeps its plain key. A losing one drops far down: a key of 14
            // becomes -27986.
            if (basicPieceValues[capturer] > basicPieceValues[victim] &&
                evaluateExchange(position, move) < 0) {
                key -= LOSING_EVASION_PENALTY;
            }
            appendMove(picker, withKey(move, key));
        }

        if (pieceType(victim) == PAWN && position.enPassantSquare != NO_SQUARE) {
            // A pawn that checks while an en passant square is set has just made its double step,
            // so taking it en passant removes the checker. The takers are found by looking from
            // the target square with the other side's pawn attacks.
            Bitboard takers =
                position.piecesByCode[PAWN | Us] & pieceAttacks[PAWN | Them][position.enPassantSquare];
            for (Square from = popHighestSquare(takers); from >= 0; from = popHighestSquare(takers)) {
                appendMove(picker, makeMoveCodeWithValue(from, position.enPassantSquare, NO_PIECE,
                                                         EN_PASSANT_EVASION_KEY));
            }
        } else if (pieceType(victim) != PAWN && pieceType(victim) != KNIGHT && pieceType(victim) != KING) {
            // Only a slider can be blocked. If it stands next to the king the set is empty and
            // nothing is generated.
            Bitboard blocks = squaresBetween[checker][king];
            for (Square block = popHighestSquare(blocks); block >= 0; block = popHighestSquare(blocks)) {
                // The king is removed from the movers, as it cannot shield itself.
                Bitboard movers = getMoversTo(position, block, Us) & ~position.piecesByCode[KING | Us];
                for (Square from = popHighestSquare(movers); from >= 0; from = popHighestSquare(movers)) {
                    const Piece mover = board[from];
                    if (pieceType(mover) == PAWN && (seventhRankMasks[Us] & squareBits[from])) {
                        const Move queening = makeMoveCode(from, block, QUEEN);
                        int key = getPromotionOrderValue(board, block, QUEEN);
                        // Only the queen promotion has its exchange tested; the smaller promotions
                        // below keep their ordinary keys.
                        if (evaluateExchange(position, queening) < 0) key -= LOSING_PROMOTION_PENALTY;
                        appendMove(picker, withKey(queening, key));
                        for (const Piece promotion : underPromotions) {
                            appendMove(picker, makeMoveCodeWithValue(
                                                   from, block, promotion,
                                                   getPromotionOrderValue(board, block, promotion)));
                        }
                        continue;
                    }
                    const Move move = makeMoveCode(from, block, NO_PIECE);
                    // Losing interpositions are ordered among themselves by the mover's rank, the
                    // lowest first: rank 1 gives -28001 and rank 4 gives -28004.
                    const int key = evaluateExchange(position, move) < 0
                                        ? -pieceOrderRank[mover] - LOSING_EVASION_PENALTY
                                        : quietKey(picker, move);
                    appendMove(picker, withKey(move, key));
                }
            }
        }
    }

    // The hash move is only marked, never added: if it was not generated above, it does not answer
    // the check and is ignored. With fewer than two moves there is nothing to order.
    if (picker.hashMove != NO_MOVE && picker.moveCount >= 2) {
        for (int i = 0; i < picker.moveCount; ++i) {
            if (isSameMove(picker.moves[i], picker.hashMove)) {
                setMoveValue(picker.moves[i], HASH_EVASION_KEY);
                break;
            }
        }
    }

    // A stable insertion sort by descending key: equal keys keep the order of generation.
    for (int i = 1; i < picker.moveCount; ++i) {
        // Sorting waits until now because the hash move gets its final key only after the list is
        // complete.
        const Move move = picker.moves[i];
        int j = i;
        for (; j > 0 && getMoveValue(picker.moves[j - 1]) < getMoveValue(move); --j)
            picker.moves[j] = picker.moves[j - 1];
        picker.moves[j] = move;
    }
}

}  // namespace

// Targets are taken from the highest square down, and insertSorted places equal keys behind
// earlier ones, so this order decides between captures of equal key.
void insertCaptures(MovePicker& picker, const int32_t* board, Square from, Bitboard targets) {
    for (Square to = popHighestSquare(targets); to >= 0; to = popHighestSquare(targets)) {
        insertSorted(picker, makeMoveCodeWithValue(from, to, NO_PIECE, captureKey(board, from, to)));
    }
}

// The queen promotion is sorted in among the captures, while the three smaller ones go to the
// deferred list for each target. A push to an empty square and a capture are handled alike.
void insertPromotions(MovePicker& picker, Square from, Bitboard targets) {
    const int32_t* const board = picker.position->board;
    for (Square to = popHighestSquare(targets); to >= 0; to = popHighestSquare(targets)) {
        insertSorted(picker,
                     makeMoveCodeWithValue(from, to, QUEEN, getPromotionOrderValue(board, to, QUEEN)));
        for (const Piece promotion : underPromotions) {
            appendDeferred(picker, makeMoveCodeWithValue(from, to, promotion,
                                                         getPromotionOrderValue(board, to, promotion)));
        }
    }
}

// Closes the gap by moving the later entries down one place, which keeps the list sorted. If the
// move is not in the list, nothing changes.
void removeMoveFromList(MovePicker& picker, Move move) {
    for (int i = 0; i < picker.moveCount; ++i) {
        if (!isSameMove(picker.moves[i], move)) continue;
        for (int j = i + 1; j < picker.moveCount; ++j)
            picker.moves[j - 1] = picker.moves[j];
        --picker.moveCount;
        return;
    }
}

// The victim's part is on the same scale as in captureKey, so promotions and captures can share
// one list. For a plain push the rank of NO_PIECE is used.
int getPromotionOrderValue(const int32_t* board, Square to, Piece promotionCode) {
    return promotionOrderBase[promotionCode] + 6 * pieceOrderRank[board[to]];
}

// Runs a generator instantiated for the side to move.
template <typename Generate>
void forSideToMove(const MovePicker& picker, Generate generate) {
    // The colour is handed over as a type, so that the lambda can use it as a template argument.
    // The side to move is thus tested once per call and not inside the loops.
    if (picker.position->activeColor == WHITE) {
        generate(std::integral_constant<Color, WHITE>{});
    } else {
        generate(std::integral_constant<Color, BLACK>{});
    }
}

// The picker's position, hash move and empty target records must be in place before this call.
void generateCapturesAndAttacks(MovePicker& picker) {
    forSideToMove(picker, [&](auto us) { generateCapturesAndAttacksFor<decltype(us)::value>(picker); });
}

void generateCaptures(MovePicker& picker) {
    forSideToMove(picker, [&](auto us) { generateCapturesFor<decltype(us)::value>(picker); });
}

// Killers marked in killerUsed are skipped, so those marks must be up to date before this runs.
void generateQuietMoves(MovePicker& picker) {
    forSideToMove(picker, [&](auto us) { generateQuietMovesFor<decltype(us)::value>(picker); });
}

// Meant for a side in check: without a checker, only the king's steps would be listed.
void generateEvasions(MovePicker& picker) {
    forSideToMove(picker, [&](auto us) { generateEvasionsFor<decltype(us)::value>(picker); });
}

// A non-zero withCaptures adds captures that give check; promotions are not generated in either
// case.
void generateChecks(MovePicker& picker, int withCaptures) {
    forSideToMove(picker, [&](auto us) { generateChecksFor<decltype(us)::value>(picker, withCaptures); });
}

}  // namespace velmorant
