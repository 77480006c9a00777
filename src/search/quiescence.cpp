// The quiescence search: below the horizon only captures, promotions and (at its first ply) quiet
// checks are searched, and every evasion when in check; outside check the side to move may stand pat.
#include "board/attacktests.h"
#include "board/makemove.h"
#include "board/position.h"
#include "evaluation/evaluate.h"
#include "search/nodecommon.h"
#include "search/picker.h"
#include "search/search.h"

namespace velmorant {

namespace {

// A capture that cannot lift the score to alpha even with this margin, plus the danger to the own
// king that the evaluation measured, is not searched.
constexpr int DELTA_MARGIN = 50;

struct QuiescenceNode {
    Variation& v;
    Position& position;
    int alpha;
    int beta;
    int ply;
    bool isPv;
    bool inCheck;
    int best = NO_VALUE;
    int standPat = 0;
    int kingDanger = 0;
};

// Captures of a queen, queen promotions and pawns reaching the seventh rank always deserve a look.
bool isNeverDeltaPruned(const Position& position, Move move) {
    const Piece mover = position.board[getFromSquare(move)];
    const Square to = getToSquare(move);
    return pieceType(position.board[to]) == QUEEN || getPromotionPiece(move) == QUEEN ||
           (pieceType(mover) == PAWN && relativeRank(pieceColor(mover), to) == 6);
}

// Whether a move that cannot reach alpha is skipped; a skipped move still bounds the node's value.
bool isDeltaPruned(QuiescenceNode& node, Move move) {
    if (node.isPv || node.inCheck) return false;
    const Position& position = node.position;
    const Square to = getToSquare(move);
    int delta = node.standPat + basicPieceValues[position.board[to]] + node.kingDanger + DELTA_MARGIN;
    if (delta >= node.alpha || isNeverDeltaPruned(position, move)) return false;
    const Piece mover = position.board[getFromSquare(move)];
    const int pawnValue = basicPieceValues[WHITE_PAWN];
    if (getPromotionPiece(move) != NO_PIECE) delta += basicPieceValues[getPromotionPiece(move)] - pawnValue;
    if (to == position.enPassantSquare && pieceType(mover) == PAWN) delta += pawnValue;
    if (delta >= node.alpha || givesCheck(move, position)) return false;
    node.best = std::max(node.best, delta);
    return true;
}

}  // namespace

int searchQuiescence(Variation& v, int alpha, int beta, int ply, int qDepth, bool isPv,
                     PrincipalVariation& pv) {
    pv.length = 0;
    PlyRecord& record = v.plyRecords[ply];
    record.evaluationCached = 0;
    record.quietMove = 0;
    countNode(v);
    if (takeSearchEnd(v)) return 0;
    if (isDrawByRule(v, ply)) return v.drawValue[v.position.activeColor];

    QuiescenceNode node{v, v.position, alpha, beta, ply, isPv, v.plyRecords[ply - 1].moveGivesCheck != 0};
    if (!node.inCheck) {
        node.standPat = evaluateWithKingDanger(&v, ply, node.kingDanger);
        if (node.standPat > node.alpha) {
            node.alpha = node.standPat;
            if (node.standPat >= node.beta) return node.standPat;
        }
        node.best = node.standPat;
    }
    if (ply >= MAX_PLY) return evaluate(&v, ply);
    if (const auto bound = narrowToMateDistance(node.alpha, node.beta, ply, node.inCheck)) return *bound;

    MovePicker picker;
    initializeQuiescencePicker(picker, v.position, &record, v.historyValues, qDepth, node.inCheck);
    saveUndoState(v);
    // Checks are answered at any depth: an evasion keeps the depth of the node in check.
    const int childDepth = node.inCheck ? qDepth : qDepth - ONE_PLY;
    PrincipalVariation childPv;
    for (Move move = getNextMove(picker); move != NO_MOVE; move = getNextMove(picker)) {
        if (isDeltaPruned(node, move)) continue;
        if (!makeLegalMove(v, move)) continue;
        prefetchChildEntries(v, false);
        record.moveGivesCheck = !isActiveKingSafe(v.position);
        const int value = -searchQuiescence(v, -node.beta, -node.alpha, ply + 1, childDepth, isPv, childPv);
        unmakeMove(v);
        if (isSearchStopped(v)) return 0;
        if (value > node.best) {
            node.best = value;
            if (v.callback) prependPvMove(childPv, pv, move);
            if (value > node.alpha) {
                node.alpha = value;
                if (value >= node.beta) break;
            }
        }
    }
    // In check with no legal evasion: mated here.
    return node.best == NO_VALUE ? matedScoreAt(ply) : node.best;
}

}  // namespace velmorant
