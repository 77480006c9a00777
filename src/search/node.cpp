// The main search node: a principal-variation search with fail-soft values. The node reads as its
// outline in searchNode; each decision is a function below with its conditions and constants.
// `depth` and every name ending in _DEPTH count half plies; `plies` and _PLIES count whole plies.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "board/attacks.h"
#include "board/attacktests.h"
#include "board/makemove.h"
#include "board/position.h"
#include "common/options.h"
#include "evaluation/bitbase.h"
#include "evaluation/evaluate.h"
#include "search/hashtable.h"
#include "search/moveclass.h"
#include "search/nodecommon.h"
#include "search/picker.h"
#include "search/pruning.h"
#include "search/reductions.h"
#include "search/search.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"

namespace velmorant {

namespace {

// Below one ply left the quiescence search settles the node.
constexpr int QUIESCENCE_START_DEPTH = ONE_PLY;
// Extensions stop this many plies from the root, or at the iteration's own number if that is less.
constexpr int MAXIMUM_EXTENSION_PLY = 32;

// The working state of one node, shared by its decisions.
struct Node {
    Node(Variation& variation, int alphaIn, int betaIn, int plyIn, int depthIn, bool isPvIn, bool reducedIn,
         PrincipalVariation& pvIn, Move excludedIn)
        : v(variation),
          position(variation.position),
          alpha(alphaIn),
          beta(betaIn),
          ply(plyIn),
          depth(depthIn),
          plies(depthIn / ONE_PLY),
          isPv(isPvIn),
          reduced(reducedIn),
          pv(pvIn),
          excluded(excludedIn),
          entryAlpha(alphaIn),
          inCheck(variation.plyRecords[plyIn - 1].moveGivesCheck != 0),
          previousMove(variation.plyRecords[plyIn - 1].currentMove) {}

    Variation& v;
    Position& position;
    int alpha;
    int beta;
    const int ply;
    const int depth;
    const int plies;  // whole plies left
    const bool isPv;
    const bool reduced;  // the move that led here was searched with a late-move reduction
    PrincipalVariation& pv;
    const Move excluded;
    const int entryAlpha;
    const bool inCheck;
    const Move previousMove;  // NULL_MOVE after a null move
    bool ownPawnOnSeventh = false;
    bool extensionsAllowed = false;
    int best = NO_VALUE;
    Move bestMove = NO_MOVE;
    Move hashMove = NO_MOVE;
    Move threatMove = NO_MOVE;  // the best reply to a null move
    int ttValue = 0;
    bool singularCandidate = false;
    int movesSearched = 0;
    int quietCount = 0;
    int quietIndexes[MOVE_LIST_CAPACITY];  // history indexes of the quiet moves searched
};

int staticValue(const Node& node) {
    return evaluate(&node.v, node.ply);
}

bool hasPawnOnSeventh(const Position& position) {
    const Color us = position.activeColor;
    return (position.piecesByCode[PAWN | us] & seventhRankMasks[us]) != 0;
}

// Tablebases are probed from the second ply on, on the principal variation or deep enough to repay
// the file reads; the king-and-pawn recogniser where a few plies are left.
constexpr int TABLEBASE_MINIMUM_PLY = 2;
constexpr int TABLEBASE_MINIMUM_DEPTH = 6 * ONE_PLY;
constexpr int TABLEBASE_MAXIMUM_MEN = 5;
constexpr int KPKP_MINIMUM_PLIES = 4;

// Step: tablebases and the king-and-pawn recogniser, deep enough below the root. A tablebase score
// counts from the probed position; the ply turns it into one from the root.
std::optional<int> probeEndgame(Node& node) {
    if (node.ply < TABLEBASE_MINIMUM_PLY) return std::nullopt;
    const Position& position = node.position;
    if ((node.isPv || node.depth >= TABLEBASE_MINIMUM_DEPTH) &&
        position.pieceCount[WHITE] + position.pieceCount[BLACK] <= TABLEBASE_MAXIMUM_MEN &&
        node.excluded == NO_MOVE && tablebasesAvailable) {
        const int result = probeTablebase(&position);
        if (result != tablebaseNoValue) {
            ++node.v.tbHits;
            if (result == 0) return node.v.drawValue[position.activeColor];
            return result > 0 ? result - node.ply : result + node.ply;
        }
    }
    if (node.plies >= KPKP_MINIMUM_PLIES && node.excluded == NO_MOVE && isKpkpPosition(node.position) &&
        staticValue(node) == 0) {
        return 0;
    }
    return std::nullopt;
}

// A stored depth byte is the whole plies searched plus this.
constexpr int HASH_DEPTH_OFFSET = 3;
// The hash move may be singular in a node this deep whose entry is a lower bound searched to within
// SINGULAR_DEPTH_SHORTFALL of the node's depth.
constexpr int SINGULAR_MINIMUM_DEPTH_PV = 6 * ONE_PLY;
constexpr int SINGULAR_MINIMUM_DEPTH = 8 * ONE_PLY;
constexpr int SINGULAR_DEPTH_SHORTFALL = 3 * ONE_PLY;

// Step: the transposition table gives a hash move, a value, perhaps a cut-off, and whether the hash
// move may be singular. An internal search of the same position takes only the move.
std::optional<int> probeTransposition(Node& node) {
    if (node.excluded != NO_MOVE && node.excluded != NULL_MOVE) return std::nullopt;
    Hashtable& table = *node.v.hashtable;
    const uint64_t key = node.position.hashValue;
    const uint32_t bucket = getBucketIndex(table, key);
    int hashMovePlies = 0;
    for (uint64_t index = bucket; index < bucket + HASH_BUCKET_SIZE; ++index) {
        const HashEntry entry = loadHashEntry(table, index);
        if (!entryMatches(entry, key)) continue;
        uint64_t data = entry.dataWord;
        if (getHashDate(data) != getHashtableDate(table))
            data = refreshHashEntryDate(table, index, key, data);
        const int storedPlies = static_cast<int8_t>(getHashDepth(data)) - HASH_DEPTH_OFFSET;
        if (node.hashMove == NO_MOVE || storedPlies > hashMovePlies) {
            node.hashMove = static_cast<Move>(getHashMove(data));
            hashMovePlies = storedPlies;
        }
        node.ttValue = mateScoreFromHash(getHashValue(data), node.ply);
        if (node.hashMove != NO_MOVE) {
            if (!isPseudoLegalMove(node.position, node.hashMove)) {
                node.hashMove = NO_MOVE;
            } else if (node.v.callback) {
                setOneMovePv(node.pv, node.hashMove);
            }
        }
        if (node.excluded == NULL_MOVE) continue;
        const int bound = getHashBound(data);
        const int searchedDepth = ONE_PLY * storedPlies;
        if (!node.isPv && searchedDepth >= node.depth) {
            if (bound == BOUND_UPPER && node.ttValue <= node.alpha) {
                return node.ttValue <= -MATE_BOUND ? node.alpha : node.ttValue;
            }
            if (bound == BOUND_EXACT) return node.ttValue;
            if (bound == BOUND_LOWER && node.ttValue >= node.beta) {
                return node.ttValue >= MATE_BOUND ? node.beta : node.ttValue;
            }
        }
        if (node.depth >= (node.isPv ? SINGULAR_MINIMUM_DEPTH_PV : SINGULAR_MINIMUM_DEPTH) &&
            node.hashMove != NO_MOVE && bound == BOUND_LOWER &&
            searchedDepth >= node.depth - SINGULAR_DEPTH_SHORTFALL) {
            node.singularCandidate = true;
        }
    }
    return std::nullopt;
}

// Razoring is tried with at most three plies left, the margin by the plies.
constexpr int RAZOR_MAXIMUM_PLIES = 3;
constexpr int RAZOR_MARGINS[RAZOR_MAXIMUM_PLIES + 1] = {0, 200, 225, 250};

// Step: far below alpha near the horizon, a quiescence search decides whether to bother.
std::optional<int> tryRazoring(Node& node) {
    if (node.isPv || node.plies > RAZOR_MAXIMUM_PLIES || node.previousMove == NULL_MOVE || node.inCheck ||
        node.hashMove != NO_MOVE || node.excluded != NO_MOVE || node.alpha <= -MATE_BOUND ||
        node.beta >= MATE_BOUND || node.ownPawnOnSeventh) {
        return std::nullopt;
    }
    const int margin = node.alpha - RAZOR_MARGINS[node.plies];
    if (staticValue(node) >= margin) return std::nullopt;
    const int value = searchQuiescence(node.v, margin - 1, margin, node.ply, 0, node.isPv, node.pv);
    if (value < margin) return value;
    return std::nullopt;
}

// Static null-move pruning below four plies left, with a margin that grows with the depth.
constexpr int STATIC_NULL_MAXIMUM_DEPTH = 4 * ONE_PLY;
constexpr int STATIC_NULL_MARGIN_PER_DEPTH = 10;
constexpr int STATIC_NULL_BASE_MARGIN = 70;
// A side needs a piece besides its king to be trusted with a pass, real or static.
constexpr int NULL_MOVE_MINIMUM_NON_PAWNS = 2;

// Step: so far above beta near the horizon that a side with pieces can be trusted to keep it.
std::optional<int> tryStaticNullMove(Node& node) {
    if (node.isPv || node.depth >= STATIC_NULL_MAXIMUM_DEPTH || node.inCheck || node.alpha <= -MATE_BOUND ||
        node.beta >= MATE_BOUND || node.excluded != NO_MOVE ||
        getNonPawnCount(node.position, node.position.activeColor) < NULL_MOVE_MINIMUM_NON_PAWNS) {
        return std::nullopt;
    }
    const int margin = STATIC_NULL_MARGIN_PER_DEPTH * node.depth + STATIC_NULL_BASE_MARGIN;
    if (staticValue(node) > node.beta + margin) return staticValue(node);
    return std::nullopt;
}

// The null move from two plies left. Its search is three plies shallower, four when the side is a
// pawn's endgame value above beta deep down, and one more ply for every four of depth from five.
// From six plies a pass that holds is verified five plies shallower; from five plies a reduced move
// that allowed the threat is handed back to the parent.
constexpr int NULL_MOVE_MINIMUM_DEPTH = 2 * ONE_PLY;
constexpr int NULL_MOVE_REDUCTION = 3 * ONE_PLY;
constexpr int NULL_MOVE_DEEPER_REDUCTION = 4 * ONE_PLY;
constexpr int NULL_MOVE_DEEPER_REDUCTION_DEPTH = 7 * ONE_PLY;
constexpr int NULL_MOVE_GROWING_REDUCTION_DEPTH = 5 * ONE_PLY;
constexpr int NULL_MOVE_DEPTH_PER_EXTRA_PLY = 4 * ONE_PLY;
constexpr int NULL_MOVE_VERIFICATION_DEPTH = 6 * ONE_PLY;
constexpr int NULL_MOVE_VERIFICATION_REDUCTION = 5 * ONE_PLY;
constexpr int CONNECTED_THREAT_MINIMUM_DEPTH = 5 * ONE_PLY;

// Step: pass the turn; if the opponent still cannot reach beta, the node is good enough. The reply
// to the pass is the threat the node must meet.
std::optional<int> tryNullMove(Node& node) {
    Variation& v = node.v;
    if (node.depth < NULL_MOVE_MINIMUM_DEPTH || node.inCheck || node.isPv || node.alpha <= -MATE_SCORE ||
        node.excluded != NO_MOVE ||
        getNonPawnCount(node.position, node.position.activeColor) < NULL_MOVE_MINIMUM_NON_PAWNS ||
        countSafeMoves(node.position, node.position.activeColor) < SAFE_MOVES_FOR_NULL_MOVE ||
        staticValue(node) < node.beta - threatLimit) {
        return std::nullopt;
    }
    int nullDepth = node.depth - NULL_MOVE_REDUCTION;
    if (node.depth >= NULL_MOVE_DEEPER_REDUCTION_DEPTH && staticValue(node) > node.beta + valuePawnEndgame) {
        nullDepth = node.depth - NULL_MOVE_DEEPER_REDUCTION;
    }
    if (node.depth >= NULL_MOVE_GROWING_REDUCTION_DEPTH) {
        nullDepth -= ONE_PLY * (node.depth / NULL_MOVE_DEPTH_PER_EXTRA_PLY);
    }

    PrincipalVariation local;
    makeMove(v, NULL_MOVE);
    v.plyRecords[node.ply].moveGivesCheck = 0;
    const int value =
        -searchNode(v, -node.beta, -node.beta + 1, node.ply + 1, nullDepth, false, false, local, NO_MOVE);
    unmakeMove(v);
    if (local.length > 0) node.threatMove = local.moves[0];

    if (value >= node.beta) {
        if (node.depth < NULL_MOVE_VERIFICATION_DEPTH) return std::min(value, mateDistanceCeiling(node.ply));
        // Deep down, a pass that holds is verified, against zugzwang.
        PrincipalVariation verification;
        if (searchNode(v, node.alpha, node.beta, node.ply, node.depth - NULL_MOVE_VERIFICATION_REDUCTION,
                       false, false, verification, NULL_MOVE) >= node.beta) {
            return value;
        }
        return std::nullopt;
    }
    // The reduced move that led here allowed a real threat: let the parent search it in full.
    if (node.reduced && node.depth >= CONNECTED_THREAT_MINIMUM_DEPTH && node.threatMove != NO_MOVE &&
        isThreatConnected(node.previousMove, node.threatMove, node.position)) {
        return node.beta - 1;
    }
    return std::nullopt;
}

// An internal search from three plies left on the principal variation, two plies shallower; from
// seven plies elsewhere, at half the depth, when the node is not far below beta.
constexpr int INTERNAL_DEEPENING_MINIMUM_DEPTH_PV = 3 * ONE_PLY;
constexpr int INTERNAL_DEEPENING_MINIMUM_DEPTH = 7 * ONE_PLY;
constexpr int INTERNAL_DEEPENING_REDUCTION_PV = 2 * ONE_PLY;
constexpr int INTERNAL_DEEPENING_MARGIN = 100;

// Step: without a hash move in a node worth it, a shallower search of the same node finds one.
void findMoveByInternalSearch(Node& node) {
    if (node.hashMove != NO_MOVE ||
        node.depth < (node.isPv ? INTERNAL_DEEPENING_MINIMUM_DEPTH_PV : INTERNAL_DEEPENING_MINIMUM_DEPTH)) {
        return;
    }
    if (!node.isPv && (node.inCheck || staticValue(node) < node.beta - INTERNAL_DEEPENING_MARGIN)) return;
    const int depth = node.isPv ? node.depth - INTERNAL_DEEPENING_REDUCTION_PV : node.depth / 2;
    PrincipalVariation local;
    searchNode(node.v, node.alpha, node.beta, node.ply, depth, node.isPv, false, local,
               node.excluded == NO_MOVE ? NULL_MOVE : node.excluded);
    if (local.length > 0 && isPseudoLegalMove(node.position, local.moves[0])) node.hashMove = local.moves[0];
}

bool isCastling(const Position& position, Move move) {
    return pieceType(position.board[getFromSquare(move)]) == KING &&
           std::abs(fileOf(getFromSquare(move)) - fileOf(getToSquare(move))) == 2;
}

// Late-move pruning spares the first three moves. Beyond the move-count limit of its depth a quiet
// move goes; up to six plies left, so does one whose history cuts less often than
// LATE_MOVE_CUT_RATIO percent, shared out over the plies, once the node has searched about as many
// moves as it has plies left.
constexpr int LATE_MOVE_MINIMUM_MOVES = 3;
constexpr int LATE_MOVE_HISTORY_MAXIMUM_DEPTH = 6 * ONE_PLY;
constexpr int LATE_MOVE_CUT_RATIO = 70;

// Step: late quiet moves in a node that is not on the principal variation are not searched at all,
// unless they do something forcing: a passed-pawn push, castling, a check, an answer to the threat.
bool isLateMovePruned(const Node& node, Move move, const MoveClass& info) {
    if (node.isPv || node.inCheck || !info.quiet || node.ownPawnOnSeventh ||
        node.movesSearched < LATE_MOVE_MINIMUM_MOVES || node.excluded == NULL_MOVE ||
        node.best <= -MATE_BOUND) {
        return false;
    }
    Position& position = node.position;
    if (isPassedPawnSquare(getFromSquare(move), getToSquare(move), position) || isCastling(position, move)) {
        return false;
    }
    const Variation& v = node.v;
    const bool beyondCount =
        node.movesSearched > moveCountLimits[std::min(node.depth, MOVE_COUNT_LIMIT_SIZE - 1)];
    const bool rarelyCuts = node.depth <= LATE_MOVE_HISTORY_MAXIMUM_DEPTH &&
                            node.movesSearched >= node.plies + (node.plies & 1) &&
                            v.historyCut[info.historyIndex] * 100 / v.historyTried[info.historyIndex] <
                                LATE_MOVE_CUT_RATIO / ((node.plies + 1) / 2);
    if (!beyondCount && !rarelyCuts) return false;
    if (givesCheck(move, position)) return false;
    return !(node.threatMove != NO_MOVE && answersThreat(move, node.threatMove, position));
}

// Extensions in half plies: a whole ply, or half of one.
constexpr int FULL_EXTENSION = ONE_PLY;
constexpr int HALF_EXTENSION = ONE_PLY / 2;
// On the principal variation a pawn reaching its sixth rank (index 5) is extended, and a capture of a
// piece from six plies left, or at any depth once each side has the same one piece or none beside
// its king (getNonPawnCount counts the king).
constexpr int PAWN_ADVANCE_RANK = 5;
constexpr int PV_CAPTURE_MINIMUM_DEPTH = 6 * ONE_PLY;
constexpr int EVEN_TRADE_MAXIMUM_NON_PAWNS = 2;
// The singular test asks whether every other move stays this far below the hash move's value.
constexpr int SINGULAR_MARGIN = 40;

// In check with a single evasion the move is forced.
bool isOnlyEvasion(const Node& node, const MovePicker& picker) {
    return node.inCheck && picker.moveCount <= 1;
}

// In check on the principal variation with just two evasions.
bool isOneOfTwoEvasions(const Node& node, const MovePicker& picker) {
    return node.inCheck && picker.moveCount == 2 && node.isPv;
}

// A move on the principal variation that decides much: a pawn far advanced or passed, a recapture,
// a capture of a piece deep down or in a thin endgame of even material.
bool isDecisivePvMove(const Node& node, Move move, const MoveClass& info) {
    const Position& position = node.position;
    const Square to = getToSquare(move);
    const Piece mover = position.board[to];
    const Color color = pieceColor(mover);
    // A promotion is a pawn move too, the furthest a pawn can go; the new piece stands on `to`.
    const bool movedPawn = pieceType(mover) == PAWN || getPromotionPiece(move) != NO_PIECE;
    const bool pawnAdvance =
        movedPawn && (relativeRank(color, to) >= PAWN_ADVANCE_RANK || isPassedPawn(position, to, color));
    const bool evenTrade = getNonPawnCount(position, WHITE) == getNonPawnCount(position, BLACK) &&
                           getNonPawnCount(position, WHITE) <= EVEN_TRADE_MAXIMUM_NON_PAWNS;
    return pawnAdvance || info.recapture ||
           (info.capturedNonPawn && (node.depth >= PV_CAPTURE_MINIMUM_DEPTH || evenTrade));
}

// The hash move may be singular: the table marked it, extensions are still allowed, and its value
// less the margin is no mate bound.
bool isSingularCandidateMove(const Node& node, Move move) {
    return node.singularCandidate && node.extensionsAllowed && isSameMove(move, node.hashMove) &&
           node.ttValue - SINGULAR_MARGIN >= -MATE_SCORE + 1 && node.ttValue - SINGULAR_MARGIN <= MATE_SCORE;
}

// The hash move is searched one ply deeper when every other move falls clearly short of its value:
// the node without it is searched at half its depth in a null window below that value.
bool isSingularMove(Node& node, Move move) {
    Variation& v = node.v;
    PlyRecord& record = v.plyRecords[node.ply];
    const int historyIndex = record.historyIndex;
    const uint8_t quietMove = record.quietMove;
    const uint8_t moveGivesCheck = record.moveGivesCheck;
    unmakeMove(v);
    PrincipalVariation local;
    const int value = searchNode(v, node.ttValue - SINGULAR_MARGIN - 1, node.ttValue - SINGULAR_MARGIN,
                                 node.ply, node.depth / 2, false, false, local, node.hashMove);
    makeMove(v, move);
    record.historyIndex = historyIndex;
    record.quietMove = quietMove;
    record.moveGivesCheck = moveGivesCheck;
    return value < node.ttValue - SINGULAR_MARGIN;
}

// The chain of extension rules, in their order; a move extended by a whole ply asks no later rule,
// so the singular test, a search of its own, runs only for a move not yet extended in full.
int chooseExtension(Node& node, Move move, const MoveClass& info, const MovePicker& picker, bool check) {
    if (isOnlyEvasion(node, picker) || check) return FULL_EXTENSION;
    const int extension = isOneOfTwoEvasions(node, picker) || info.pieceForPiece ? HALF_EXTENSION : 0;
    if (node.isPv && isDecisivePvMove(node, move, info)) return FULL_EXTENSION;
    if (isSingularCandidateMove(node, move) && isSingularMove(node, move)) return FULL_EXTENSION;
    return extension;
}

// Extension in half plies of a move just made: the only evasion, a check, one of two evasions on the
// principal variation or a piece-for-piece recapture by half a ply, decisive principal-variation
// moves and singular hash moves.
int decideExtension(Node& node, Move move, const MoveClass& info, const MovePicker& picker) {
    const bool check = node.v.plyRecords[node.ply].moveGivesCheck != 0;
    const int extension = chooseExtension(node, move, info, picker, check);
    // An internal search extends only checks.
    return node.excluded == NULL_MOVE && !check ? 0 : extension;
}

// Late-move reductions from three plies left.
constexpr int REDUCTION_MINIMUM_DEPTH = 3 * ONE_PLY;

int decideReduction(const Node& node, const MoveClass& info, int extension, int32_t stage, Move move) {
    if (node.inCheck || extension != 0 || node.depth < REDUCTION_MINIMUM_DEPTH || !info.quiet ||
        stage == STAGE_CAPTURES_AND_ATTACKS || stage == STAGE_KILLERS || node.excluded == NULL_MOVE) {
        return 0;
    }
    const Square to = getToSquare(move);
    if (isPassedPawnSquare(to, to, node.position)) return 0;
    const int plies = std::min(node.plies, REDUCTION_TABLE_SIZE - 1);
    const int moves = std::min(node.movesSearched, REDUCTION_TABLE_SIZE - 1);
    return (node.isPv ? pvReductions : nonPvReductions)[plies][moves];
}

// The first move of a PV node gets the full window; the others a null window first, searched again
// when they beat alpha; a reduced move is searched again unreduced when it beats alpha.
int searchChild(Node& node, int newDepth, int reduction, PrincipalVariation& childPv) {
    Variation& v = node.v;
    const int childPly = node.ply + 1;
    const bool isReduced = reduction > 0;
    if (node.isPv && node.best == NO_VALUE) {
        int value = -searchNode(v, -node.beta, -node.alpha, childPly, newDepth - reduction, true, isReduced,
                                childPv, NO_MOVE);
        if (isReduced && value > node.alpha) {
            value =
                -searchNode(v, -node.beta, -node.alpha, childPly, newDepth, true, false, childPv, NO_MOVE);
        }
        return value;
    }
    int value = -searchNode(v, -node.alpha - 1, -node.alpha, childPly, newDepth - reduction, false, isReduced,
                            childPv, NO_MOVE);
    if (isReduced && value > node.alpha) {
        value =
            -searchNode(v, -node.alpha - 1, -node.alpha, childPly, newDepth, false, false, childPv, NO_MOVE);
    }
    if (node.isPv && value > node.alpha) {
        value = -searchNode(v, -node.beta, -node.alpha, childPly, newDepth, true, false, childPv, NO_MOVE);
    }
    return value;
}

// A node of depth d moves a quiet move's history d/256 of the way toward HISTORY_MAXIMUM when the
// move is the best, and toward 0 when it falls short of the best so far.
constexpr int HISTORY_STEP_SCALE = 256;

void raiseHistory(uint16_t& history, int depth) {
    history = static_cast<uint16_t>(history + depth * (HISTORY_MAXIMUM - history) / HISTORY_STEP_SCALE);
}

void lowerHistory(uint16_t& history, int depth) {
    history = static_cast<uint16_t>(history - depth * history / HISTORY_STEP_SCALE);
}

// The best quiet move earns history and a killer slot; in a cut node, every quiet move tried counts
// one try, and the move that cut one cut.
void rewardQuietBestMove(Node& node) {
    Variation& v = node.v;
    const Position& position = node.position;
    if (node.bestMove == NO_MOVE || !isQuietMove(node.bestMove, position)) return;
    const int index = getHistoryIndex(node.bestMove, position);
    raiseHistory(v.historyValues[index], node.depth);
    pushKillerMove(v.plyRecords[node.ply],
                   makeKillerWord(node.bestMove, position.board[getFromSquare(node.bestMove)]));
    if (node.best < node.beta) return;
    for (int i = 0; i < node.quietCount; ++i) {
        if (++v.historyTried[node.quietIndexes[i]] >= HISTORY_MAXIMUM) ageHistoryCounters(v);
    }
    ++v.historyCut[index];
}

void storeResult(Node& node) {
    const int bound = getValueBound(node.best, node.entryAlpha, node.beta);
    storeTranspositionEntry(*node.v.hashtable, node.position.hashValue, mateScoreToHash(node.best, node.ply),
                            node.plies + HASH_DEPTH_OFFSET, static_cast<int>(node.bestMove), bound);
}

// The move loop; returns a value only when the node must return at once (a stop).
std::optional<int> searchMoves(Node& node) {
    Variation& v = node.v;
    Position& position = node.position;
    PlyRecord& record = v.plyRecords[node.ply];
    inheritKillers(v, node.ply);
    MovePicker picker;
    initializeMovePicker(picker, position, &record, v.historyValues, node.hashMove, node.inCheck);
    PrincipalVariation childPv;
    for (Move move = getNextMove(picker); move != NO_MOVE; move = getNextMove(picker)) {
        const int32_t stage = getCurrentStage(picker);
        const MoveClass info = classifyMove(v, node.ply, move);
        if (node.excluded != NO_MOVE && node.excluded != NULL_MOVE && isSameMove(move, node.excluded))
            continue;
        record.historyIndex = info.historyIndex;
        record.quietMove = info.quiet;
        if (isLateMovePruned(node, move, info)) continue;
        prefetchBucket(*v.hashtable, getLikelyKeyAfterMove(position, move));
        if (!makeLegalMove(v, move)) continue;
        prefetchChildEntries(v, true);
        record.moveGivesCheck = !isActiveKingSafe(position);
        const int extension = decideExtension(node, move, info, picker);
        const int newDepth = node.depth - ONE_PLY + (node.extensionsAllowed ? extension : 0);
        const int reduction = decideReduction(node, info, extension, stage, move);
        const int value = searchChild(node, newDepth, reduction, childPv);
        unmakeMove(v);

        ++node.movesSearched;
        if (info.quiet) {
            node.quietIndexes[node.quietCount++] = info.historyIndex;
            if (value <= node.best) lowerHistory(v.historyValues[info.historyIndex], node.depth);
        }
        if (isSearchStopped(v)) return 0;
        if (value > node.best) {
            node.best = value;
            if (v.callback) prependPvMove(childPv, node.pv, move);
            if (value > node.alpha) {
                node.alpha = value;
                node.bestMove = move;
                if (value >= node.beta) break;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

int searchNode(Variation& v, int alpha, int beta, int ply, int depth, bool isPv, bool reduced,
               PrincipalVariation& pv, Move excluded) {
    pv.length = 0;
    v.plyRecords[ply].evaluationCached = 0;
    v.plyRecords[ply].quietMove = 0;
    v.selectiveDepth = std::max(v.selectiveDepth, ply + 1);
    if (depth < QUIESCENCE_START_DEPTH) return searchQuiescence(v, alpha, beta, ply, 0, isPv, pv);
    countNode(v);
    if (takeSearchEnd(v)) return 0;
    if (isDrawByRule(v, ply)) return v.drawValue[v.position.activeColor];

    Node node(v, alpha, beta, ply, depth, isPv, reduced, pv, excluded);
    node.ownPawnOnSeventh = hasPawnOnSeventh(v.position);
    node.extensionsAllowed = ply <= std::min(v.iteration, MAXIMUM_EXTENSION_PLY);

    if (const auto value = probeEndgame(node)) return *value;
    if (const auto value = probeTransposition(node)) return *value;
    if (ply >= MAX_PLY) return staticValue(node);
    if (const auto value = narrowToMateDistance(node.alpha, node.beta, ply, node.inCheck)) return *value;
    saveUndoState(v);
    if (const auto value = tryRazoring(node)) return *value;
    if (const auto value = tryStaticNullMove(node)) return *value;
    if (const auto value = tryNullMove(node)) return *value;
    findMoveByInternalSearch(node);
    if (const auto value = searchMoves(node)) return *value;

    if (node.best == NO_VALUE) {
        // Nothing but the excluded move: the singular test fails low.
        if (excluded != NO_MOVE && excluded != NULL_MOVE) return node.beta - 1;
        node.best = node.inCheck ? matedScoreAt(ply) : v.drawValue[v.position.activeColor];
    }
    if (excluded != NO_MOVE && excluded != NULL_MOVE) return node.best;
    rewardQuietBestMove(node);
    storeResult(node);
    return node.best;
}

}  // namespace velmorant
