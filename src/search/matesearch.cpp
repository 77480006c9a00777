/*
 * Deepens over mate lengths: runMateSearch asks searchMateRoot for a mate in n at 2n - 1 plies;
 * that tries the root moves and hands each position to the recursive searchMate, where
 * hasCheckEscape settles the attacker's last check without searching replies. They share the
 * Variation, whose position is changed in place, so after a successful makeLegalMove each path
 * must unmake the move before going on. Mating root moves go into the caller's list, while v.pv
 * and v.bestMove hold the line and move to show.
 */
#include "search/matesearch.h"

#include <algorithm>

#include "board/attacks.h"
#include "board/attacktests.h"
#include "board/bitboard.h"
#include "board/makemove.h"
#include "common/clock.h"
#include "search/hashtable.h"
#include "search/nodecommon.h"
#include "search/picker.h"
#include "search/search.h"

namespace velmorant {

namespace {

constexpr bool isSlider(Piece piece) {
    return (piece & ROOK) == ROOK || (piece & BISHOP) == BISHOP;
}

// The reports show the time of the line they send, not that of the last clock test.
void reportMateSearchEvent(Variation& v, int32_t event) {
    if (!v.callback) return;
    v.lastClockReading = getTimestampMs();
    v.callback(event, &v);
}

// At the last ply the attacker's own list of checks; above it the main search's staged list.
void startMatePicker(MovePicker& picker, Variation& v, int ply, Move hashMove, bool inCheck, int depth) {
    // At depth 1 the hash move, the ply record and `inCheck` play no part in the ordering.
    if (depth == 1) {
        initializeMateSearchPicker(picker, v.position, v.historyValues);
    } else {
        initializeMovePicker(picker, v.position, &v.plyRecords[ply], v.historyValues, hashMove, inCheck);
    }
}

void appendResult(MovePicker& list, Move word) {
    // Beyond the list's room further finds of the same moves are dropped.
    if (list.moveCount < MOVE_LIST_CAPACITY) list.moves[list.moveCount++] = word;
}

}  // namespace

// Tries king moves, then capture of the checker, en passant and blocking. The king must be in
// check: the code after the king moves takes a checker from the set without testing that there is
// one.
bool hasCheckEscape(const Position& position) {
    const Color us = position.activeColor;
    const Color them = opponentColor(us);
    const Square king = position.kingSquare[us];
    const Bitboard own = position.piecesByColor[us];
    Bitboard kingTargets = getKingAttacks(king) & ~own;
    // The king must not shield the squares behind it: with a rook on a1 checking a king on e1, f1
    // would otherwise look free.
    const Bitboard withoutKing = position.allPieces & ~squareBits[king];
    while (kingTargets) {
        const Square target = popHighestSquare(kingTargets);
        if (getAttackersOfSquare(position, target, them, withoutKing) == 0) return true;
    }
    const Bitboard checkers = getAttackersOfSquare(position, king, them, position.allPieces);
    // Against a double check only a king move helps, and those have just failed.
    if (countBits(checkers) >= 2) return false;
    Bitboard remaining = checkers;
    const Square checker = popHighestSquare(remaining);
    const Bitboard defenders = own & ~squareBits[king] & ~getPinnedPieces(position, them);
    if (getAttackersOfSquare(position, checker, us, position.allPieces) & defenders) return true;
    const Piece checkingPiece = position.board[checker];
    // En passant removes the checker from a square the capturing pawn does not land on, so the
    // capture test above misses it. The enemy pawn's attacks from the target square give the
    // squares our pawn must stand on: after d7-d5, c5 and e5 for a capture on d6.
    if (position.enPassantSquare != NO_SQUARE && pieceType(checkingPiece) == PAWN &&
        (pieceAttacks[PAWN | them][position.enPassantSquare] & position.piecesByCode[PAWN | us] &
         defenders)) {
        return true;
    }
    if (!isSlider(checkingPiece)) return false;
    Bitboard between = squaresBetween[checker][king];
    // A pawn blocks by advancing, not along its capture diagonals, hence movers here rather than
    // attackers.
    while (between) {
        if (getMoversTo(position, popHighestSquare(between), us) & defenders) return true;
    }
    return false;
}

int searchMate(Variation& v, int alpha, int beta, int ply, int depth, PrincipalVariation& pv) {
    Position& position = v.position;
    const bool inCheck = !isActiveKingSafe(position);
    const int entryAlpha = alpha;
    int best = NO_VALUE;
    Move bestMove = NO_MOVE;
    pv.length = 0;
    if (takeMateSearchEnd(v)) return 0;
    // Repetitions within the half-move clock score 0; there is no fifty-move test here.
    if (isRepetition(v, ply)) return 0;

    Move hashMove = NO_MOVE;
    if (const auto entry = probeHashtable(*v.hashtable, position.hashValue)) {
        hashMove = static_cast<Move>(getHashMove(entry->dataWord));
        if (hashMove != NO_MOVE) {
            if (!isPseudoLegalMove(position, hashMove)) {
                hashMove = NO_MOVE;
            } else {
                // Set before the bound test, so that a return from the table still leaves the
                // parent a move to show.
                setOneMovePv(pv, hashMove);
            }
        }
        if (depth <= static_cast<int8_t>(getHashDepth(entry->dataWord))) {
            const int stored = mateScoreFromHash(getHashValue(entry->dataWord), ply);
            const int bound = getHashBound(entry->dataWord);
            if ((bound == BOUND_UPPER && alpha >= stored) || bound == BOUND_EXACT ||
                (bound == BOUND_LOWER && stored >= beta)) {
                return stored;
            }
        }
    }

    PlyRecord& record = v.plyRecords[ply];
    inheritKillers(v, ply);
    MovePicker picker;
    startMatePicker(picker, v, ply, hashMove, inCheck, depth);
    saveUndoState(v);
    bool anyLegal = false;
    PrincipalVariation local;
    local.length = 0;
    for (Move move = getNextMove(picker); move != NO_MOVE; move = getNextMove(picker)) {
        countNode(v);
        if (!makeLegalMove(v, move)) continue;
        // A mate in 1 at the root arrives here with depth 0. The result then stays 0, so the first
        // legal reply reaches beta and refutes the mate; without one, a side in check gets the
        // mated score below.
        int result = 0;
        if (depth == 1) {
            // The attacker's last move must check, and mates when no escape is left.
            if (isActiveKingSafe(position)) {
                // The defender is now the active side, so a safe king means the move gave no
                // check.
                unmakeMove(v);
                continue;
            }
            result = hasCheckEscape(position) ? 0 : mateScoreAt(ply + 1);
        } else if (depth >= 2) {
            result = -searchMate(v, -beta, -alpha, ply + 1, depth - 1, local);
        }
        unmakeMove(v);
        // After a stop the child's 0 is no score; returning here keeps it out of the line, the
        // history and the hash table.
        if (!isSearchRunning(v)) return 0;
        anyLegal = true;
        if (result > best) {
            prependPvMove(local, pv, move);
            best = result;
            if (result > alpha) {
                alpha = result;
                bestMove = move;
                if (result >= beta) break;
            }
        }
    }
    const int result = anyLegal ? best : inCheck ? matedScoreAt(ply) : v.drawValue[position.activeColor];

    if (bestMove != NO_MOVE && isQuietMove(bestMove, position)) {
        pushKillerMove(record, makeKillerWord(bestMove, position.board[getFromSquare(bestMove)]));
        uint16_t& history = v.historyValues[getHistoryIndex(bestMove, position)];
        // Grows with the square of the depth: a best move at depth 5 earns 25, at depth 1 only 1.
        history = static_cast<uint16_t>(history + depth * depth);
        if (history > HISTORY_MAXIMUM) ageHistoryTable(v);
    }
    const int bound = getValueBound(result, entryAlpha, beta);
    // The depth is stored as it is, whereas searchNode adds HASH_DEPTH_OFFSET to its plies. The
    // bound is judged against `entryAlpha` because the loop raises `alpha`.
    storeTranspositionEntry(*v.hashtable, position.hashValue, mateScoreToHash(result, ply), depth,
                            static_cast<int>(bestMove), bound);
    return result;
}

int searchMateRoot(Variation& v, int alpha, int beta, int depth, MovePicker& list) {
    Position& position = v.position;
    const bool inCheck = !isActiveKingSafe(position);
    int best = NO_VALUE;
    MovePicker picker;
    startMatePicker(picker, v, 0, NO_MOVE, inCheck, depth);
    saveUndoState(v);
    bool anyLegal = false;
    PrincipalVariation local;
    for (Move move = getNextMove(picker); move != NO_MOVE; move = getNextMove(picker)) {
        countNode(v);
        if (!makeLegalMove(v, move)) continue;
        // At the last ply only checks can mate.
        if (depth == 1 && isActiveKingSafe(position)) {
            unmakeMove(v);
            continue;
        }
        const int value = -searchMate(v, -beta, -alpha, 1, depth - 1, local);
        unmakeMove(v);
        if (!isSearchRunning(v)) break;
        anyLegal = true;
        if (value >= best) {
            v.pv.value = value;
            best = value;
            Move word = move;
            setMoveValue(word, value);
            prependPvMove(local, v.pv, word);
            // `alpha` is never raised and nothing cuts at beta, so the loop goes on to collect the
            // other mating moves too.
            if (value > alpha) {
                appendResult(list, word);
                v.bestMove = static_cast<int32_t>(word);
                reportMateSearchEvent(v, SEARCH_EVENT_NEW_PV);
            }
        }
    }
    // `anyLegal` is also false when no move checks at depth 1 or a stop cut the first move short.
    // runMateSearch ignores this value and reads the list and v.pv.
    if (!anyLegal) return inCheck ? NO_VALUE : v.drawValue[position.activeColor];
    return best;
}

void runMateSearch(Variation& v, MovePicker& list, int mateDepth) {
    v.startTime = getTimestampMs();
    v.startCpuTime = getCpuTimeMs();
    v.lastClockReading = v.startTime + 1;
    v.pvLineCount = 0;
    resetHashtable(*v.hashtable);
    // The list serves twice: first for the legal root moves, whose count and first move are taken
    // below, then emptied to collect mates.
    buildRootMoveList(v, list);
    v.numberOfRootMoves = list.moveCount;
    // Until the search sees better, the line shown is the first legal move.
    v.pv.length = 0;
    if (list.moveCount > 0) setOneMovePv(v.pv, list.moves[0]);
    v.pv.value = 0;
    list.moveCount = 0;
    clearHistoryTable(v);
    const int longest = std::min(mateDepth, LONGEST_MATE);
    for (int n = 1; n <= longest && !takeMateSearchEnd(v); ++n) {
        v.iteration = 2 * n - 1;
        v.selectiveDepth = v.iteration;
        // For n = 2 the depth is 3 and the window runs from mateScoreAt(4) to mateScoreAt(3), so a
        // mate at ply 3 just reaches beta. Finding one does not end the loop; longer lengths are
        // still searched.
        searchMateRoot(v, mateScoreAt(2 * n), mateScoreAt(2 * n - 1), 2 * n - 1, list);
    }
    // Without a mate the answer is still a legal move: the best the search saw. Only a position
    // without any legal move has none.
    if (list.moveCount == 0) {
        Move word = v.pv.length > 0 ? static_cast<Move>(v.pv.moves[0]) : NO_MOVE;
        if (word != NO_MOVE) setMoveValue(word, v.pv.value);
        v.bestMove = static_cast<int32_t>(word);
    }
    // Times and the end mark are set before the callback, which receives the finished state.
    v.finishTime = getTimestampMs();
    v.finishCpuTime = getCpuTimeMs();
    markSearchEnded(v);
    reportMateSearchEvent(v, SEARCH_EVENT_FINISHED);
}

}  // namespace velmorant
