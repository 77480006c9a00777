/*
 * Checks a position by copying it, letting initializePosition rebuild the derived fields of the
 * copy, and comparing the two field by field. checkPositionAfter runs that comparison and hands
 * the first difference, with the step and move, to failCheck, which prints a report and aborts.
 * The piece codes and the side to move are tested before anything is rebuilt from them, and
 * failCheck tests them again because it may be given a broken board.
 */
#include "board/consistency.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "board/bitboard.h"
#include "board/fen.h"

namespace velmorant {

namespace {

// Codes 1 to 3 lie between NO_PIECE and KING and are refused, as is anything negative or above
// BLACK_QUEEN.
bool isPieceCode(int32_t code) {
    return code == NO_PIECE || (code >= KING && code <= BLACK_QUEEN);
}

// Unsigned fields, the sets and keys among them, print in hexadecimal; 64 bits need at most 18
// characters and the terminating zero.
std::string formatValue(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%#" PRIx64, value);
    return text;
}

std::string formatValue(int64_t value) {
    return std::to_string(value);
}

// Compares field by field in the order make builds them, and keeps the first that differs. The text
// is made only then: the checked build compares after every make and unmake.
class Disagreement {
  public:
    template <typename T>
    void compare(const char* field, int index, T held, T computed) {
        // Once a difference is stored, later calls return at once, so the order of the calls
        // decides which field is reported.
        if (!found_.empty() || held == computed) return;
        found_ = field;
        if (index >= 0) found_ += '[' + std::to_string(index) + ']';
        // T is named by the caller and picks the format. The choice must be made at compile time,
        // since the braces reject a signed value converted to uint64_t.
        if constexpr (std::is_unsigned_v<T>) {
            found_ +=
                " is " + formatValue(uint64_t{held}) + ", the board gives " + formatValue(uint64_t{computed});
        } else {
            found_ +=
                " is " + formatValue(int64_t{held}) + ", the board gives " + formatValue(int64_t{computed});
        }
    }
    template <typename T>
    void compare(const char* field, T held, T computed) {
        // Index -1 marks a field that is not an array, so no brackets are printed.
        compare(field, -1, held, computed);
    }
    std::string take() { return std::move(found_); }

  private:
    std::string found_;
};

std::string moveName(Move move) {
    if (isNullMove(move)) return "the null move";
    std::string text = squareName(getFromSquare(move)) + squareName(getToSquare(move));
    // OR with BLACK selects the lower-case letter for either side, as in e7e8q.
    if (const Piece promotion = getPromotionPiece(move); promotion != NO_PIECE)
        text += fenPieceLetters[promotion | BLACK];
    return text;
}

}  // namespace

std::string findPositionDisagreement(const Position& position) {
    for (Square square = 0; square < 64; ++square) {
        if (!isPieceCode(position.board[square]))
            return "board[" + squareName(square) + "] holds code " + std::to_string(position.board[square]);
    }
    if (position.activeColor != WHITE && position.activeColor != BLACK)
        return "activeColor is " + std::to_string(position.activeColor);

    // Working on a copy leaves the caller's position untouched.
    Position computed = position;
    initializePosition(computed);
    Disagreement d;
    // These two were copied with the rest, so they can differ only if initializePosition itself
    // changes them.
    d.compare<uint32_t>("castlingRights", position.castlingRights, computed.castlingRights);
    d.compare<int32_t>("enPassantSquare", position.enPassantSquare, computed.enPassantSquare);
    for (Piece code = 0; code < 16; ++code)
        d.compare<Bitboard>("piecesByCode", code, position.piecesByCode[code], computed.piecesByCode[code]);
    for (Color color : {WHITE, BLACK}) {
        d.compare<Bitboard>("piecesByColor", color, position.piecesByColor[color],
                            computed.piecesByColor[color]);
    }
    d.compare<Bitboard>("allPieces", position.allPieces, computed.allPieces);
    for (Color color : {WHITE, BLACK}) {
        d.compare<int32_t>("kingSquare", color, position.kingSquare[color], computed.kingSquare[color]);
        d.compare<int32_t>("pieceCount", color, position.pieceCount[color], computed.pieceCount[color]);
        d.compare<int32_t>("pawnCount", color, position.pawnCount[color], computed.pawnCount[color]);
    }
    d.compare<uint32_t>("materialSignature", position.materialSignature, computed.materialSignature);
    d.compare<int32_t>("phaseWeightSum", position.phaseWeightSum, computed.phaseWeightSum);
    d.compare<int32_t>("gamePhase", position.gamePhase, computed.gamePhase);
    d.compare<int32_t>("pieceSquareSum", position.pieceSquareSum, computed.pieceSquareSum);
    // The keys come last: a difference reported here means that the sets, counts and sums above
    // all agreed.
    d.compare<uint64_t>("hashValue", position.hashValue, computed.hashValue);
    d.compare<uint64_t>("pawnHashValue", position.pawnHashValue, computed.pawnHashValue);
    return d.take();
}

void checkPositionAfter(const Position& position, std::string_view step, Move move) {
    const std::string disagreement = findPositionDisagreement(position);
    if (disagreement.empty()) return;
    failCheck(position, "the position disagrees with itself after the " + std::string(step) + " of " +
                            moveName(move) + ": " + disagreement);
}

void failCheck(const Position& position, const std::string& what) {
    // writeFen uses each code as an index into the 16 entries of fenPieceLetters and writes any
    // side other than WHITE as black, so it is called only when both are valid.
    bool readable = position.activeColor == WHITE || position.activeColor == BLACK;
    for (const int32_t code : position.board)
        readable = readable && isPieceCode(code);
    const std::string fen = readable ? writeFen(position) : "(no FEN: the board holds no valid position)";
    std::fprintf(stderr, "checked build: %s\n    position: %s\n", what.c_str(), fen.c_str());
    // abort need not flush open streams, so the report is pushed out first.
    std::fflush(stderr);
    std::abort();
}

}  // namespace velmorant
