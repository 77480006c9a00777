#include "tablebase/index/enpassant.h"

#include <initializer_list>
#include <utility>

#include "tablebase/index/framework.h"

namespace velmorant {

namespace {

constexpr int NO_PAWN = -1;
constexpr int FIRST_PAWN_SQUARE = 8;

// A pawn of the side moving up captures on ep from one rank below it, one of the side moving
// down from one rank above it; of several capturers the one on the lowest square is taken.
int upwardCapturer(std::initializer_list<int> pawns, int ep) {
    int best = NO_PAWN;
    for (const int p : pawns) {
        const bool canCapture = (ep == p + 7 && (p & 7) >= 1) || (ep == p + 9 && (p & 7) <= 6);
        if (canCapture && (best == NO_PAWN || p < best)) best = p;
    }
    return best == NO_PAWN ? *pawns.begin() : best;
}

int downwardCapturer(std::initializer_list<int> pawns, int ep) {
    int best = NO_PAWN;
    for (const int q : pawns) {
        const bool canCapture = (q == ep + 9 && (q & 7) >= 1) || (q == ep + 7 && (q & 7) <= 6);
        if (canCapture && (best == NO_PAWN || q < best)) best = q;
    }
    return best == NO_PAWN ? *pawns.begin() : best;
}

uint32_t upwardCode(int p, int ep) {
    return ep == p + 7 ? (p & 7) - 1 : (p & 7) + 7;
}

uint32_t downwardCode(int q, int ep) {
    return q == ep + 9 ? (q & 7) - 1 : (q & 7) + 7;
}

// The four squares the capture involves; the other pawns are numbered on the pawn squares
// without them.
struct CaptureSquares {
    int squares[5];
    int count = 4;

    uint32_t placeOf(int s) const {
        int below = 0;
        for (int i = 0; i < count; ++i)
            below += squares[i] < s;
        return static_cast<uint32_t>(s - FIRST_PAWN_SQUARE - below);
    }
};

// The first-named side captures: the second-named pawn moved from ep + 8 to ep - 8.
CaptureSquares upwardCapture(int capturer, int ep) {
    return {{capturer, ep - 8, ep, ep + 8, 0}};
}

// The second-named side captures: the first-named pawn moved from ep - 8 to ep + 8.
CaptureSquares downwardCapture(int capturer, int ep) {
    return {{capturer, ep + 8, ep, ep - 8, 0}};
}

// Of two pawns of one side, the one not standing on the given square.
int otherPawn(int a, int b, int taken) {
    return a == taken ? b : a;
}

uint32_t twoRemaining(const CaptureSquares& x, int r1, int r2) {
    return static_cast<uint32_t>(
        detail::pairValue(static_cast<int>(x.placeOf(r1)), static_cast<int>(x.placeOf(r2))));
}

// Of three pawns of one side, the two not standing on the given square.
std::pair<int, int> otherTwo(int a, int b, int c, int taken) {
    if (a == taken) return {b, c};
    if (b == taken) return {a, c};
    return {a, b};
}

}  // namespace

uint32_t calcEnPassantCodeW1(int firstPawn, int, int ep) {
    return upwardCode(firstPawn, ep);
}

uint32_t calcEnPassantCodeB1(int, int secondPawn, int ep) {
    return downwardCode(secondPawn, ep);
}

uint32_t calcEnPassantCodeW2(int p1, int p2, int, int ep) {
    const int capturer = upwardCapturer({p1, p2}, ep);
    const CaptureSquares x = upwardCapture(capturer, ep);
    return upwardCode(capturer, ep) + EN_PASSANT_CAPTURES * x.placeOf(otherPawn(p1, p2, capturer));
}

uint32_t calcEnPassantCodeB2(int pLow, int pHigh, int secondPawn, int ep) {
    const CaptureSquares x = downwardCapture(secondPawn, ep);
    return downwardCode(secondPawn, ep) + EN_PASSANT_CAPTURES * x.placeOf(otherPawn(pLow, pHigh, ep + 8));
}

uint32_t calcEnPassantCodeW3(int p1, int p2, int p3, int, int ep) {
    const int capturer = upwardCapturer({p1, p2, p3}, ep);
    const CaptureSquares x = upwardCapture(capturer, ep);
    const auto [r1, r2] = otherTwo(p1, p2, p3, capturer);
    return upwardCode(capturer, ep) + EN_PASSANT_CAPTURES * twoRemaining(x, r1, r2);
}

uint32_t calcEnPassantCodeB3(int pLow, int pMid, int pHigh, int secondPawn, int ep) {
    const CaptureSquares x = downwardCapture(secondPawn, ep);
    const auto [r1, r2] = otherTwo(pLow, pMid, pHigh, ep + 8);
    return downwardCode(secondPawn, ep) + EN_PASSANT_CAPTURES * twoRemaining(x, r1, r2);
}

uint32_t calcEnPassantCodeW1v2(int firstPawn, int q1, int q2, int ep) {
    const CaptureSquares x = upwardCapture(firstPawn, ep);
    return upwardCode(firstPawn, ep) + EN_PASSANT_CAPTURES * x.placeOf(otherPawn(q1, q2, ep - 8));
}

uint32_t calcEnPassantCodeB1v2(int, int q1, int q2, int ep) {
    const int capturer = downwardCapturer({q1, q2}, ep);
    const CaptureSquares x = downwardCapture(capturer, ep);
    return downwardCode(capturer, ep) + EN_PASSANT_CAPTURES * x.placeOf(otherPawn(q1, q2, capturer));
}

uint32_t calcEnPassantCodeW2v2(int p1, int p2, int q1, int q2, int ep) {
    const int capturer = upwardCapturer({p1, p2}, ep);
    CaptureSquares x = upwardCapture(capturer, ep);
    const int r1 = otherPawn(p1, p2, capturer), r2 = otherPawn(q1, q2, ep - 8);
    const uint32_t first = x.placeOf(r1);
    x.squares[x.count++] = r1;
    return upwardCode(capturer, ep) + EN_PASSANT_CAPTURES * first + EN_PASSANT_CODES_ONE_PAWN * x.placeOf(r2);
}

}  // namespace velmorant
