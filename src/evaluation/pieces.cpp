#include "evaluation/pieces.h"

#include "board/attacks.h"
#include "board/bitboard.h"
#include "evaluation/tables.h"

namespace velmorant {

namespace {

constexpr PackedScore S(int opening, int endgame) {
    return makeScore(opening, endgame);
}

// One more attacker of the enemy king zone in the upper half, its weight in the lower.
constexpr int32_t KING_ATTACKER = 65536;
constexpr int KNIGHT_ATTACK_WEIGHT = 2;
constexpr int BISHOP_ATTACK_WEIGHT = 2;
constexpr int ROOK_ATTACK_WEIGHT = 3;
constexpr int QUEEN_ATTACK_WEIGHT = 5;

constexpr PackedScore HOLE_BONUS = S(2, 2);
constexpr PackedScore QUEEN_HOLE_BONUS = S(2, 1);

constexpr PackedScore KNIGHT_COLOUR_BONUS = S(2, 2);  // no enemy bishop can ever fight it
constexpr PackedScore UNSUPPORTED_OUTPOST = S(2, 3);
constexpr PackedScore ACTIVE_OUTPOST_FIFTH = S(11, 13);
constexpr PackedScore ACTIVE_OUTPOST = S(9, 11);
constexpr PackedScore CENTRAL_OUTPOST = S(3, 3);
constexpr PackedScore SUPPORTED_OUTPOST = S(4, 6);
constexpr PackedScore ACTIVE_SLIDER_OUTPOST = S(4, 6);
constexpr PackedScore SLIDER_OUTPOST = S(1, 2);

constexpr PackedScore BISHOP_PAWN_COLOUR = S(1, 1);
constexpr PackedScore WEAK_PAWN_ON_BISHOP_COLOUR = S(0, 2);

constexpr PackedScore ROOK_FILE_PAWN_BLOCKER = S(8, 0);
// A piece blocking the file that our pawns can never chase away, or one they can.
constexpr PackedScore ROOK_FILE_FIXED_BLOCKER = S(10, 0);
constexpr PackedScore ROOK_FILE_MOVABLE_BLOCKER = S(15, 5);
constexpr PackedScore ROOK_HALF_OPEN_FILE = S(10, 10);
constexpr PackedScore ROOK_OPEN_FILE = S(20, 20);
constexpr PackedScore TRAPPED_ROOK = S(48, 48);
constexpr PackedScore HAMPERED_ROOK = S(12, 12);
constexpr PackedScore ROOK_SEVENTH_DOUBLED = S(20, 50);
constexpr PackedScore ROOK_SEVENTH = S(10, 30);
constexpr PackedScore ROOK_IN_FRONT_OF_PASSER = S(0, 90);
constexpr PackedScore QUEEN_SEVENTH_DOUBLED = S(15, 40);
constexpr PackedScore QUEEN_SEVENTH = S(5, 25);

constexpr PackedScore TRAPPED_BISHOP = S(125, 125);
constexpr PackedScore CAUGHT_BISHOP = S(62, 62);
constexpr PackedScore BLOCKED_BISHOP = S(50, 50);

constexpr Square relativeSquare(Color color, Square square) {
    return color == WHITE ? square : mirrorSquare(square);
}

// The piece on the highest square of the set; none when it is empty.
Piece pieceOnHighest(const Position& position, Bitboard set) {
    const Square square = popHighestSquare(set);
    return square < 0 ? NO_PIECE : position.board[square];
}

// What every piece of one side reads of the position, taken once per evaluation of the pieces.
template <Color Us>
struct PieceView {
    static constexpr Color Them = opponentColor(Us);
    const Position& position;
    EvaluationContext& context;
    Square enemyKing;
    Bitboard enemyKingAttacks;
    Bitboard enemyPieces;  // enemy men other than pawns, king included
    Bitboard targetsOfMobility;

    PieceView(const Position& p, EvaluationContext& c)
        : position(p),
          context(c),
          enemyKing(p.kingSquare[Them]),
          enemyKingAttacks(getKingAttacks(p.kingSquare[Them])),
          enemyPieces(p.piecesByColor[Them] & ~p.piecesByCode[PAWN | Them]),
          targetsOfMobility(c.mobilityArea[Us] | enemyPieces) {}

    Bitboard own(Piece kind) const { return position.piecesByCode[kind | Us]; }
    Bitboard enemy(Piece kind) const { return position.piecesByCode[kind | Them]; }

    // Not reachable by an enemy pawn now or after one safe advance, on the fourth to sixth rank,
    // away from the edge.
    bool isOutpost(Square square) const {
        const int rank = relativeRank(Us, square);
        return isOutOfPawnReach(context, Us, square) && rank >= 3 && rank <= 5 &&
               !testSquare(boardEdge, square);
    }

    // Enemy holes the piece attacks or stands in.
    PackedScore holesBonus(Bitboard attacks, Square square) const {
        const Bitboard holes = context.holes[Them];
        return countBits(attacks & holes) * HOLE_BONUS + (testSquare(holes, square) ? HOLE_BONUS : 0);
    }

    // The bonus of each kind of man attacked, once however many of that kind are hit.
    PackedScore threats(Piece attacker, Bitboard targets) const {
        PackedScore score = 0;
        if (!targets) return score;
        for (Piece kind = KING; kind <= QUEEN; kind += 2) {
            if (targets & enemy(kind)) score += threatBonus[attacker | Us][kind | Them];
        }
        return score;
    }

    // A piece an enemy pawn attacks pays for it, and the enemy has one threat more.
    PackedScore attackedByPawn(Piece kind, Square square) const {
        if (!testSquare(context.pawnAttacks[Them], square)) return 0;
        ++context.threatCount[Them];
        return threatBonus[PAWN | Them][kind | Us];
    }

    void countKingAttack(Bitboard attacks, int weight) const {
        if (!context.kingSafetyRelevant[Them] || !(attacks & context.kingZone[Them])) return;
        context.kingAttackUnits[Us] += KING_ATTACKER + weight;
        context.kingAdjacentAttacks[Us] += countBits(attacks & enemyKingAttacks);
    }

    // The one man between a slider and the enemy king on a line the slider shares with it: when it
    // stands alone between them both see it; with no man between they see only empty squares.
    Piece lineBlocker(Bitboard attacks, Bitboard rays, Bitboard fromKing) const {
        return pieceOnHighest(position, attacks & rays & fromKing);
    }

    PackedScore xray(Piece slider, Square square, Piece blocker) const {
        if (blocker == NO_PIECE) return 0;
        if (pieceColor(blocker) == Us && pieceType(blocker) != PAWN)
            context.discoveredCheckers[Us] |= squareBits[square];
        return xrayBonus[slider | Us][blocker];
    }

    // On the seventh rank with enemy pawns there or the enemy king shut in behind it.
    bool isOnSeventh(Square square) const {
        return relativeRank(Us, square) == 6 &&
               ((enemy(PAWN) & relativeRankMask(Us, 6)) || relativeRank(Us, enemyKing) >= 6);
    }
};

template <Color Us>
PackedScore evaluateKnight(const PieceView<Us>& view, Square square) {
    constexpr Color Them = opponentColor(Us);
    EvaluationContext& context = view.context;
    const Bitboard attacks = getKnightAttacks(square);
    PackedScore score = 0;
    context.knightAttacks[Us] |= attacks;
    const int mobility = countBits(attacks & view.targetsOfMobility);

    const Bitboard enemyBishops = view.enemy(BISHOP);
    const Bitboard squareColour = testSquare(lightSquares, square) ? lightSquares : darkSquares;
    if (!view.enemy(KNIGHT) && enemyBishops && !(enemyBishops & squareColour)) score += KNIGHT_COLOUR_BONUS;

    if (view.isOutpost(square)) {
        if (!testSquare(context.pawnAttacks[Us], square)) {
            score += UNSUPPORTED_OUTPOST;
        } else if (attacks & (context.undefendedPieces[Them] | context.kingZone[Them])) {
            score += relativeRank(Us, square) == 4 ? ACTIVE_OUTPOST_FIFTH : ACTIVE_OUTPOST;
            if (testSquare(centreFiles, square)) score += CENTRAL_OUTPOST;
        } else {
            score += SUPPORTED_OUTPOST;
        }
    }
    score += view.holesBonus(attacks, square);
    view.countKingAttack(attacks, KNIGHT_ATTACK_WEIGHT);
    score += knightMobility[mobility];

    const Bitboard loose = context.undefendedPieces[Them] & (view.enemy(PAWN) | enemyBishops);
    score += view.threats(KNIGHT, attacks & (view.enemy(ROOK) | view.enemy(QUEEN) | loose));
    score += view.attackedByPawn(KNIGHT, square);
    if (attacks & (view.enemy(ROOK) | view.enemy(QUEEN))) ++context.threatCount[Us];
    return score;
}

template <Color Us>
PackedScore evaluateBishop(const PieceView<Us>& view, Square square) {
    constexpr Color Them = opponentColor(Us);
    const Position& position = view.position;
    EvaluationContext& context = view.context;
    // The bishop sees through its own queens.
    const Bitboard attacks = getBishopAttacks(square, position.allPieces & ~view.own(QUEEN));
    const Bitboard rays = pieceAttacks[BISHOP][square];
    PackedScore score = 0;

    Piece blocker = NO_PIECE;
    if (testSquare(rays, view.enemyKing)) {
        blocker = view.lineBlocker(attacks, rays, getBishopAttacks(view.enemyKing, position.allPieces));
    }

    // Own pawns on the bishop's colour hem it in; enemy pawns there are targets, the more so when
    // loose and behind it.
    const bool light = testSquare(lightSquares, square);
    const Bitboard colour = light ? lightSquares : darkSquares;
    const int ownWeight = light ? context.pawnWeightOnLight[Us] : context.pawnWeightOnDark[Us];
    const int enemyWeight = light ? context.pawnWeightOnLight[Them] : context.pawnWeightOnDark[Them];
    score += (enemyWeight / 2 - ownWeight) * BISHOP_PAWN_COLOUR;
    score += countBits(view.enemy(PAWN) & colour & ranksBehind[Us][square] & context.undefendedPieces[Them]) *
             WEAK_PAWN_ON_BISHOP_COLOUR;

    context.bishopAttacks[Us] |= attacks;
    if (view.isOutpost(square) && testSquare(context.pawnAttacks[Us], square)) {
        score += (attacks & (context.kingZone[Them] | context.undefendedPieces[Them])) ? ACTIVE_SLIDER_OUTPOST
                                                                                       : SLIDER_OUTPOST;
    }
    score += view.holesBonus(attacks, square);

    const Bitboard loose = context.undefendedPieces[Them] & (view.enemy(PAWN) | view.enemy(KNIGHT));
    score += view.threats(BISHOP, attacks & (view.enemy(ROOK) | view.enemy(QUEEN) | loose));
    score += view.attackedByPawn(BISHOP, square);
    if (attacks & (view.enemy(ROOK) | view.enemy(QUEEN))) ++context.threatCount[Us];

    score += bishopMobility[countBits(attacks & view.targetsOfMobility)];
    view.countKingAttack(attacks, BISHOP_ATTACK_WEIGHT);
    score += view.xray(BISHOP, square, blocker);
    return score;
}

// A rook without own pawns on its file: the more freely the file leads into the enemy camp, the more
// it is worth. Enemy men on it that enemy pawns defend stop it.
template <Color Us>
PackedScore scoreRookFile(const PieceView<Us>& view, Square square) {
    constexpr Color Them = opponentColor(Us);
    const EvaluationContext& context = view.context;
    if (view.own(PAWN) & fileMasks[fileOf(square)]) return 0;
    const Bitboard ahead = frontSpans[Us][square];
    const Bitboard blockers =
        ahead & context.pawnAttacks[Them] & (view.enemy(KNIGHT) | view.enemy(BISHOP) | view.enemy(PAWN));
    if (blockers & view.enemy(PAWN)) return ROOK_FILE_PAWN_BLOCKER;
    if (blockers) {
        Bitboard rest = blockers;
        const Square nearest = Us == WHITE ? popLowestSquare(rest) : popHighestSquare(rest);
        return testSquare(context.pawnAttackReach[Us], nearest) ? ROOK_FILE_MOVABLE_BLOCKER
                                                                : ROOK_FILE_FIXED_BLOCKER;
    }
    return (view.enemy(PAWN) & ahead) ? ROOK_HALF_OPEN_FILE : ROOK_OPEN_FILE;
}

template <Color Us>
PackedScore evaluateRook(const PieceView<Us>& view, Square square) {
    constexpr Color Them = opponentColor(Us);
    const Position& position = view.position;
    EvaluationContext& context = view.context;
    const Bitboard attacks = getRookAttacks(square, position.allPieces);
    // Seen through its own queens and rooks, as a battery.
    const Bitboard throughBattery =
        getRookAttacks(square, position.allPieces & ~(view.own(QUEEN) | view.own(ROOK)));
    const Bitboard rays = pieceAttacks[ROOK][square];
    const Bitboard rank = rankMasks[rankOf(square)];
    PackedScore score = 0;
    const int mobility = countBits(throughBattery & context.mobilityArea[Us]);

    Piece blocker = NO_PIECE;
    if (testSquare(rays, view.enemyKing)) {
        blocker = view.lineBlocker(attacks, rays, getRookAttacks(view.enemyKing, position.allPieces));
    }

    context.rookAttacks[Us] |= attacks;
    if (view.isOutpost(square) && testSquare(context.pawnAttacks[Us], square)) {
        const bool active =
            (attacks & context.kingZone[Them]) || (attacks & context.undefendedPieces[Them] & rank);
        score += active ? ACTIVE_SLIDER_OUTPOST : SLIDER_OUTPOST;
    }
    score += view.holesBonus(attacks, square);

    const Bitboard loose =
        context.undefendedPieces[Them] & (view.enemy(KNIGHT) | view.enemy(BISHOP) | view.enemy(PAWN));
    score += view.threats(ROOK, attacks & (view.enemy(QUEEN) | loose));
    score += view.attackedByPawn(ROOK, square);
    if (attacks & view.enemy(QUEEN)) ++context.threatCount[Us];
    score += rookMobility[mobility];
    score += scoreRookFile(view, square);

    // Shut in toward its corner: no way to the centre and hardly a square along its rank.
    if (testSquare(cornerSquares[Us], square) && !(attacks & centreFiles) &&
        countBits(attacks & rank & ~position.piecesByColor[Us]) <= 1) {
        score -= (rookTrapSquares[square] & (view.own(PAWN) | view.own(KING))) ? TRAPPED_ROOK : HAMPERED_ROOK;
    }

    if (view.isOnSeventh(square)) {
        const bool doubled = relativeRank(Us, view.enemyKing) == 7 &&
                             (attacks & (view.own(QUEEN) | view.own(ROOK)) & relativeRankMask(Us, 6));
        score += doubled ? ROOK_SEVENTH_DOUBLED : ROOK_SEVENTH;
    }

    view.countKingAttack(throughBattery, ROOK_ATTACK_WEIGHT);
    score += view.xray(ROOK, square, blocker);

    // In front of its own passed pawn in a rook ending, with the enemy rook behind: the rook belongs
    // behind the pawn, and with no other pawns near the defence holds.
    const Square below = Us == WHITE ? square - 8 : square + 8;
    if (getNonPawnCount(position, Us) == 2 && relativeRank(Us, square) == 7 &&
        testSquare(context.passedPawns[Us] & view.own(PAWN), below) &&
        (view.enemy(ROOK) & fileMasks[fileOf(square)] & ranksBehind[Us][square]) &&
        !(adjacentFiles[square] & (view.own(PAWN) | view.enemy(PAWN)))) {
        score -= ROOK_IN_FRONT_OF_PASSER;
    }

    if (testSquare(Us == WHITE ? upperHalf : lowerHalf, square)) ++context.occupationCount[Us];
    return score;
}

template <Color Us>
PackedScore evaluateQueen(const PieceView<Us>& view, Square square) {
    constexpr Color Them = opponentColor(Us);
    const Position& position = view.position;
    EvaluationContext& context = view.context;
    const Bitboard attacks = getQueenAttacks(square, position.allPieces);
    PackedScore score = 0;
    const int mobility = countBits(attacks & context.mobilityArea[Us]);

    Piece straightBlocker = NO_PIECE;
    Piece diagonalBlocker = NO_PIECE;
    const Bitboard rookRays = pieceAttacks[ROOK][square];
    const Bitboard bishopRays = pieceAttacks[BISHOP][square];
    if (testSquare(rookRays, view.enemyKing)) {
        straightBlocker =
            view.lineBlocker(attacks, rookRays, getRookAttacks(view.enemyKing, position.allPieces));
    }
    if (testSquare(bishopRays, view.enemyKing)) {
        diagonalBlocker =
            view.lineBlocker(attacks, bishopRays, getBishopAttacks(view.enemyKing, position.allPieces));
    }

    context.queenAttacks[Us] |= attacks;
    score += countBits(attacks & context.holes[Them]) * QUEEN_HOLE_BONUS;
    score += queenMobility[mobility];

    if (view.isOnSeventh(square)) {
        const bool doubled =
            relativeRank(Us, view.enemyKing) == 7 && (attacks & view.own(ROOK) & relativeRankMask(Us, 6));
        score += doubled ? QUEEN_SEVENTH_DOUBLED : QUEEN_SEVENTH;
    }

    view.countKingAttack(attacks, QUEEN_ATTACK_WEIGHT);
    // The queen's x-rays count only through minor pieces on its lines and kings and rooks on its
    // diagonals.
    if (pieceType(straightBlocker) == KNIGHT || pieceType(straightBlocker) == BISHOP) {
        score += view.xray(QUEEN, square, straightBlocker);
    }
    if (pieceType(diagonalBlocker) == KING || pieceType(diagonalBlocker) == ROOK) {
        score += view.xray(QUEEN, square, diagonalBlocker);
    }

    if (testSquare(Us == WHITE ? upperHalf : lowerHalf, square)) context.occupationCount[Us] += 2;
    score += view.threats(QUEEN, attacks & context.undefendedPieces[Them]);
    score += view.attackedByPawn(QUEEN, square);
    return score;
}

// A bishop that took a pawn on the edge and is cut off by the pawn beside it, or is shut in at home
// by its own blocked centre pawn. Each row of patterns costs once.
template <Color Us>
PackedScore evaluateTrappedBishops(const Position& position) {
    constexpr Color Them = opponentColor(Us);
    struct Pattern {
        Square bishop, pawn;
    };
    // White's squares; Black reads them mirrored.
    static constexpr Pattern deepTraps[] = {{A7, B6}, {B8, C7}, {H7, G6}, {G8, F7}};
    static constexpr Pattern shallowTraps[] = {{A6, B5}, {H6, G5}};
    static constexpr Pattern homeTraps[] = {{C1, D2}, {F1, E2}};
    const Bitboard bishops = position.piecesByCode[BISHOP | Us];
    const auto matches = [&](const Pattern& pattern, Piece pawn) {
        return testSquare(bishops, relativeSquare(Us, pattern.bishop)) &&
               position.board[relativeSquare(Us, pattern.pawn)] == pawn;
    };
    // Mostly no bishop stands on any square of the patterns, and no row need be looked at.
    constexpr Bitboard trapSquares = [] {
        Bitboard squares = 0;
        const auto add = [&](const auto& patterns) {
            for (const Pattern& pattern : patterns)
                squares |= 1ULL << relativeSquare(Us, pattern.bishop);
        };
        add(deepTraps);
        add(shallowTraps);
        add(homeTraps);
        return squares;
    }();
    PackedScore score = 0;
    if (!(bishops & trapSquares)) return score;
    for (const Pattern& pattern : deepTraps) {
        if (matches(pattern, PAWN | Them)) {
            score -= TRAPPED_BISHOP;
            break;
        }
    }
    for (const Pattern& pattern : shallowTraps) {
        if (matches(pattern, PAWN | Them)) {
            score -= CAUGHT_BISHOP;
            break;
        }
    }
    for (const Pattern& pattern : homeTraps) {
        const Square inFront = relativeSquare(Us, pattern.pawn + 8);
        if (matches(pattern, PAWN | Us) && position.board[inFront] != NO_PIECE) {
            score -= BLOCKED_BISHOP;
            break;
        }
    }
    return score;
}

template <Color Us>
PackedScore evaluateSide(const Position& position, EvaluationContext& context) {
    const PieceView<Us> view(position, context);
    PackedScore score = 0;
    for (Bitboard knights = view.own(KNIGHT); knights;) {
        score += evaluateKnight(view, popHighestSquare(knights));
    }
    for (Bitboard bishops = view.own(BISHOP); bishops;) {
        score += evaluateBishop(view, popHighestSquare(bishops));
    }
    for (Bitboard rooks = view.own(ROOK); rooks;) {
        score += evaluateRook(view, popHighestSquare(rooks));
    }
    for (Bitboard queens = view.own(QUEEN); queens;) {
        score += evaluateQueen(view, popHighestSquare(queens));
    }
    return score;
}

}  // namespace

bool isOutOfPawnReach(const EvaluationContext& context, Color color, Square square) {
    return !testSquare(context.pawnAttackReach[opponentColor(color)], square);
}

PackedScore getTrappedBishopScore(const Position& position, Color color) {
    return color == WHITE ? evaluateTrappedBishops<WHITE>(position) : evaluateTrappedBishops<BLACK>(position);
}

void evaluatePieces(const Position& position, EvaluationContext& context) {
    PackedScore score = evaluateSide<WHITE>(position, context) - evaluateSide<BLACK>(position, context);
    if (position.piecesByCode[WHITE_BISHOP]) score += evaluateTrappedBishops<WHITE>(position);
    if (position.piecesByCode[BLACK_BISHOP]) score -= evaluateTrappedBishops<BLACK>(position);
    context.balance += score;
}

}  // namespace velmorant
