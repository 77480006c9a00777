// The main search node: a principal-variation search with fail-soft values. The node reads as its
// outline in searchNode; each decision is a function below with its conditions and constants.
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

constexpr int ONE_PLY = 2;
constexpr int QUIESCENCE_START_DEPTH = 2;
// A stored depth byte is the plies searched plus this.
constexpr int HASH_DEPTH_OFFSET = 3;
constexpr int RAZOR_MARGINS[4] = {0, 200, 225, 250};
constexpr int RAZOR_MAXIMUM_PLIES = 3;
constexpr int STATIC_NULL_MAXIMUM_DEPTH = 8;
constexpr int NULL_MOVE_MINIMUM_DEPTH = 4;
constexpr int INTERNAL_DEEPENING_MARGIN = 100;
constexpr int SINGULAR_MARGIN = 40;
constexpr int LATE_MOVE_CUT_RATIO = 70;
constexpr int MAXIMUM_EXTENSION_PLY = 32;
// Tablebases are probed on the principal variation, or deep enough to repay the file reads.
constexpr int TABLEBASE_MINIMUM_DEPTH = 12;
constexpr int TABLEBASE_MAXIMUM_MEN = 5;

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
          plies(depthIn / 2),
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

int staticValue(Node& node) {
    return evaluate(&node.v, node.ply);
}

bool hasPawnOnSeventh(const Position& position) {
    const Color us = position.activeColor;
    return (position.piecesByCode[PAWN | us] & seventhRankMasks[us]) != 0;
}

// Step: tablebases and the king-and-pawn recogniser, deep enough below the root. A tablebase score
// counts from the probed position; the ply turns it into one from the root.
std::optional<int> probeEndgame(Node& node) {
    if (node.ply < 2) return std::nullopt;
    const Position& position = node.position;
    if ((node.isPv || node.depth >= TABLEBASE_MINIMUM_DEPTH) &&
        position.pieceCount[WHITE] + position.pieceCount[BLACK] <= TABLEBASE_MAXIMUM_MEN &&
        node.excluded == NO_MOVE && tablebasesAvailable.load(std::memory_order_relaxed)) {
        const int result = probeTablebase(&position);
        if (result != tablebaseNoValue) {
            ++node.v.tbHits;
            if (result == 0) return node.v.drawValue[position.activeColor];
            return result > 0 ? result - node.ply : result + node.ply;
        }
    }
    if (node.plies >= 4 && node.excluded == NO_MOVE && isKpkpPosition(node.position) &&
        staticValue(node) == 0) {
        return 0;
    }
    return std::nullopt;
}

// Step: the transposition table gives a hash move, a value, perhaps a cut-off, and whether the hash
// move may be singular. An internal search of the same position takes only the move.
std::optional<int> probeTransposition(Node& node) {
    if (node.excluded != NO_MOVE && node.excluded != NULL_MOVE) return std::nullopt;
    Hashtable& table = *node.v.hashtable;
    const uint64_t key = node.position.hashValue;
    const uint32_t bucket = getBucketIndex(table, key);
    int hashMoveDepth = 0;
    for (uint64_t index = bucket; index < bucket + HASH_BUCKET_SIZE; ++index) {
        const HashEntry entry = loadHashEntry(table, index);
        if (!entryMatches(entry, key)) continue;
        uint64_t data = entry.dataWord;
        if (getHashDate(data) != getHashtableDate(table))
            data = refreshHashEntryDate(table, index, key, data);
        const int storedDepth = static_cast<int8_t>(getHashDepth(data));
        if (node.hashMove == NO_MOVE || storedDepth - HASH_DEPTH_OFFSET > hashMoveDepth) {
            node.hashMove = static_cast<Move>(getHashMove(data));
            hashMoveDepth = storedDepth - HASH_DEPTH_OFFSET;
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
        const int searchedDepth = 2 * storedDepth - 2 * HASH_DEPTH_OFFSET;
        if (!node.isPv && searchedDepth >= node.depth) {
            if (bound == BOUND_UPPER && node.ttValue <= node.alpha) {
                return node.ttValue <= -MATE_BOUND ? node.alpha : node.ttValue;
            }
            if (bound == BOUND_EXACT) return node.ttValue;
            if (bound == BOUND_LOWER && node.ttValue >= node.beta) {
                return node.ttValue >= MATE_BOUND ? node.beta : node.ttValue;
            }
        }
        if (node.depth >= (node.isPv ? 12 : 16) && node.hashMove != NO_MOVE && bound == BOUND_LOWER &&
            searchedDepth >= node.depth - 6) {
            node.singularCandidate = true;
        }
    }
    return std::nullopt;
}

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

// Step: so far above beta near the horizon that a side with pieces can be trusted to keep it.
std::optional<int> tryStaticNullMove(Node& node) {
    if (node.isPv || node.depth >= STATIC_NULL_MAXIMUM_DEPTH || node.inCheck || node.alpha <= -MATE_BOUND ||
        node.beta >= MATE_BOUND || node.excluded != NO_MOVE ||
        getNonPawnCount(node.position, node.position.activeColor) < 2) {
        return std::nullopt;
    }
    if (staticValue(node) > node.beta + 10 * node.depth + 70) return staticValue(node);
    return std::nullopt;
}

// Step: pass the turn; if the opponent still cannot reach beta, the node is good enough. The reply
// to the pass is the threat the node must meet.
std::optional<int> tryNullMove(Node& node) {
    Variation& v = node.v;
    if (node.depth < NULL_MOVE_MINIMUM_DEPTH || node.inCheck || node.isPv || node.alpha <= -MATE_SCORE ||
        node.excluded != NO_MOVE || getNonPawnCount(node.position, node.position.activeColor) < 2 ||
        countSafeMoves(node.position, node.position.activeColor) < SAFE_MOVES_FOR_NULL_MOVE ||
        staticValue(node) < node.beta - threatLimit) {
        return std::nullopt;
    }
    int nullDepth = node.depth - 6;
    if (node.depth >= 14 && staticValue(node) > node.beta + valuePawnEndgame) nullDepth = node.depth - 8;
    if (node.depth >= 10) nullDepth -= 2 * (node.depth / 8);

    PrincipalVariation local;
    makeMove(v, NULL_MOVE);
    v.plyRecords[node.ply].moveGivesCheck = 0;
    const int value =
        -searchNode(v, -node.beta, -node.beta + 1, node.ply + 1, nullDepth, false, false, local, NO_MOVE);
    unmakeMove(v);
    if (local.length > 0) node.threatMove = local.moves[0];

    if (value >= node.beta) {
        if (node.depth < 12) return std::min(value, mateDistanceCeiling(node.ply));
        // Deep down, a pass that holds is verified, against zugzwang.
        PrincipalVariation verification;
        if (searchNode(v, node.alpha, node.beta, node.ply, node.depth - 10, false, false, verification,
                       NULL_MOVE) >= node.beta) {
            return value;
        }
        return std::nullopt;
    }
    // The reduced move that led here allowed a real threat: let the parent search it in full.
    if (node.reduced && node.depth >= 10 && node.threatMove != NO_MOVE &&
        isThreatConnected(node.previousMove, node.threatMove, node.position)) {
        return node.beta - 1;
    }
    return std::nullopt;
}

// Step: without a hash move in a node worth it, a shallower search of the same node finds one.
void findMoveByInternalSearch(Node& node) {
    if (node.hashMove != NO_MOVE || node.depth < (node.isPv ? 6 : 14)) return;
    if (!node.isPv && (node.inCheck || staticValue(node) < node.beta - INTERNAL_DEEPENING_MARGIN)) return;
    PrincipalVariation local;
    searchNode(node.v, node.alpha, node.beta, node.ply, node.isPv ? node.depth - 4 : node.plies, node.isPv,
               false, local, node.excluded == NO_MOVE ? NULL_MOVE : node.excluded);
    if (local.length > 0 && isPseudoLegalMove(node.position, local.moves[0])) node.hashMove = local.moves[0];
}

bool isCastling(const Position& position, Move move) {
    return pieceType(position.board[getFromSquare(move)]) == KING &&
           std::abs(fileOf(getFromSquare(move)) - fileOf(getToSquare(move))) == 2;
}

// Step: late quiet moves in a node that is not on the principal variation are not searched at all,
// unless they do something forcing: a passed-pawn push, castling, a check, an answer to the threat.
bool isLateMovePruned(const Node& node, Move move, const MoveClass& info) {
    if (node.isPv || node.inCheck || !info.quiet || node.ownPawnOnSeventh || node.movesSearched < 3 ||
        node.excluded == NULL_MOVE || node.best <= -MATE_BOUND) {
        return false;
    }
    Position& position = node.position;
    if (isPassedPawnSquare(getFromSquare(move), getToSquare(move), position) || isCastling(position, move)) {
        return false;
    }
    const Variation& v = node.v;
    const bool beyondCount =
        node.movesSearched > moveCountLimits[std::min(node.depth, MOVE_COUNT_LIMIT_SIZE - 1)];
    const bool rarelyCuts = node.depth <= 12 && node.movesSearched >= node.plies + (node.plies & 1) &&
                            v.historyCut[info.historyIndex] * 100 / v.historyTried[info.historyIndex] <
                                LATE_MOVE_CUT_RATIO / ((node.plies + 1) / 2);
    if (!beyondCount && !rarelyCuts) return false;
    if (givesCheck(move, position)) return false;
    return !(node.threatMove != NO_MOVE && answersThreat(move, node.threatMove, position));
}

// The hash move is searched one ply deeper when every other move falls clearly short of its value.
bool isSingularMove(Node& node, Move move) {
    Variation& v = node.v;
    PlyRecord& record = v.plyRecords[node.ply];
    const int historyIndex = record.historyIndex;
    const uint8_t quietMove = record.quietMove;
    const uint8_t moveGivesCheck = record.moveGivesCheck;
    unmakeMove(v);
    PrincipalVariation local;
    const int value = searchNode(v, node.ttValue - SINGULAR_MARGIN - 1, node.ttValue - SINGULAR_MARGIN,
                                 node.ply, node.plies, false, false, local, node.hashMove);
    makeMove(v, move);
    record.historyIndex = historyIndex;
    record.quietMove = quietMove;
    record.moveGivesCheck = moveGivesCheck;
    return value < node.ttValue - SINGULAR_MARGIN;
}

// Extension in half plies of a move just made: check evasions with few replies, recaptures, checks,
// pawns and captures on the principal variation, and singular hash moves.
int decideExtension(Node& node, Move move, const MoveClass& info, const MovePicker& picker) {
    const Position& position = node.position;
    const bool check = node.v.plyRecords[node.ply].moveGivesCheck != 0;
    int extension = 0;
    int rule = 2;
    if (node.inCheck) {
        if (picker.moveCount <= 1) {
            extension = 2;
            rule = 3;
        } else if (picker.moveCount == 2 && node.isPv) {
            extension = check ? 2 : 1;
            rule = check ? 5 : 4;
        }
    }
    if (rule == 2) {
        if (info.pieceForPiece) extension = 1;
        rule = 3;
    }
    if (rule == 3) {
        if (check) extension = 2;
        rule = check ? 5 : 4;
    }
    if (rule == 4 && node.isPv) {
        const Square to = getToSquare(move);
        const Piece mover = position.board[to];
        const Color color = pieceColor(mover);
        // A promotion is a pawn move too, the furthest a pawn can go; the new piece stands on `to`.
        const bool movedPawn = pieceType(mover) == PAWN || getPromotionPiece(move) != NO_PIECE;
        const bool pawnAdvance =
            movedPawn && (relativeRank(color, to) >= 5 || isPassedPawn(position, to, color));
        const bool evenTrade = getNonPawnCount(position, WHITE) == getNonPawnCount(position, BLACK) &&
                               getNonPawnCount(position, WHITE) <= 2;
        if (pawnAdvance || info.recapture || (info.capturedNonPawn && (node.depth >= 12 || evenTrade))) {
            extension = 2;
        }
    }
    if (node.singularCandidate && node.extensionsAllowed && extension < 2 &&
        isSameMove(move, node.hashMove) && node.ttValue - SINGULAR_MARGIN >= -MATE_SCORE + 1 &&
        node.ttValue - SINGULAR_MARGIN <= MATE_SCORE && isSingularMove(node, move)) {
        extension = 2;
    }
    // An internal search extends only checks.
    if (node.excluded == NULL_MOVE && !check) extension = 0;
    return extension;
}

int decideReduction(const Node& node, const MoveClass& info, int extension, int32_t stage, Move move) {
    if (node.inCheck || extension != 0 || node.depth < 6 || !info.quiet ||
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

// The best quiet move earns history and a killer slot; in a cut node, every quiet move tried counts
// one try, and the move that cut one cut.
void rewardQuietBestMove(Node& node) {
    Variation& v = node.v;
    const Position& position = node.position;
    if (node.bestMove == NO_MOVE || !isQuietMove(node.bestMove, position)) return;
    const int index = getHistoryIndex(node.bestMove, position);
    const int value = v.historyValues[index];
    v.historyValues[index] = static_cast<uint16_t>(value + node.depth * (HISTORY_MAXIMUM - value) / 256);
    pushKillerMove(v.plyRecords[node.ply],
                   makeKillerWord(node.bestMove, position.board[getFromSquare(node.bestMove)]));
    if (node.best < node.beta) return;
    for (int i = 0; i < node.quietCount; ++i) {
        if (++v.historyTried[node.quietIndexes[i]] >= HISTORY_MAXIMUM) ageHistoryCounters(v);
    }
    ++v.historyCut[index];
}

void storeResult(Node& node) {
    const int bound = node.best >= node.beta        ? BOUND_LOWER
                      : node.best > node.entryAlpha ? BOUND_EXACT
                                                    : BOUND_UPPER;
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
        if (makeMove(v, move) || !isOpponentKingSafe(position)) {
            unmakeMove(v);
            continue;
        }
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
            if (value <= node.best) {
                const int history = v.historyValues[info.historyIndex];
                v.historyValues[info.historyIndex] =
                    static_cast<uint16_t>(history - node.depth * history / 256);
            }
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
    if (isSearchStopping(v)) return 0;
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
