// tbsolve DIR TABLE...: solves endgame tables of up to four men by retrograde analysis from the
// rules of chess alone and writes each as plain files DIR/TABLE.nbw (first-named side to move) and,
// unless both sides hold the same men, DIR/TABLE.nbb, one signed byte per index in the order of the
// table's index functions. A file is replaced only once its new form is whole: a full disk or a
// signal in the middle leaves the one of that name as it was. Progress goes to standard error: on a
// terminal one line kept up to date, elsewhere a line per stage.
//
// Every placement of the men is a state; mated states are lost in 0 plies, and the distances
// spread backwards through un-moves, ply by ply, so the first distance a state gets is its shortest
// win or its longest loss. Captures and promotions lead into smaller tables solved first. Indexes
// that no legal position reaches keep the byte 0.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/wholefile.h"
#include "men.h"
#include "tablebase/descriptors.h"
#include "tablebase/index/framework.h"
#include "tablebase/squarelists.h"

namespace velmorant::tbsolve {
namespace {

// Distances are kept in plies: a win in p plies as +p, a loss in p plies as -(p + 1), 0 undecided
// (a draw once solving ends).
using Distance = int16_t;
constexpr Distance invalidState = INT16_MIN;
constexpr int8_t unknownByte = 127;

Distance winIn(int plies) {
    return static_cast<Distance>(plies);
}
Distance lossIn(int plies) {
    return static_cast<Distance>(-(plies + 1));
}

// The file's byte scale: a win in n moves 127 - n (n = 127: -128), a loss in m moves m - 126
// (m = 126: -127).
int8_t storedByte(Distance distance) {
    if (distance == 0) return 0;
    if (distance > 0) {
        const int moves = (distance + 1) / 2;
        return static_cast<int8_t>(moves == 127 ? -128 : 127 - moves);
    }
    const int moves = (-distance - 1) / 2;
    return static_cast<int8_t>(moves == 126 ? -127 : moves - 126);
}

Distance distanceOfByte(int8_t b) {
    if (b == 0 || b == unknownByte) return 0;
    if (b == -128) return winIn(2 * 127 - 1);
    if (b == -127) return lossIn(2 * 126);
    if (b > 0) return winIn(2 * (127 - b) - 1);
    return lossIn(2 * (b + 126));
}

// The codes of the men in order, four bits each; codes sort as their keys do.
using MaterialKey = uint64_t;

MaterialKey keyOf(const Men& men) {
    MaterialKey key = 0;
    for (int i = 0; i < men.count; ++i)
        key = key << 4 | static_cast<MaterialKey>(men.code[i]);
    return key;
}

MaterialKey mirroredKeyOf(const Men& men) {
    Men codes = men;
    for (int i = 0; i < codes.count; ++i)
        codes.code[i] ^= 1;
    sortMen(&codes);
    return keyOf(codes);
}

// The same game with the colours exchanged and the board turned.
Placement mirrored(const Placement& placement) {
    Placement result = placement;
    for (int i = 0; i < result.men.count; ++i) {
        result.men.code[i] ^= 1;
        result.men.square[i] ^= 56;
    }
    sortMen(&result.men);
    result.sideToMove = opponentColor(placement.sideToMove);
    if (placement.enPassant != NO_SQUARE) result.enPassant = placement.enPassant ^ 56;
    return result;
}

bool isCanonical(const Men& men) {
    return keyOf(men) <= mirroredKeyOf(men);
}

// The table name of the men: each side's king, then its men from the queen down.
std::string nameOfMen(const Men& men) {
    std::string name;
    for (const Color color : {WHITE, BLACK}) {
        name += 'k';
        for (const auto& [kind, letter] :
             {std::pair{QUEEN, 'q'}, {ROOK, 'r'}, {BISHOP, 'b'}, {KNIGHT, 'n'}, {PAWN, 'p'}}) {
            for (int i = 0; i < men.count; ++i) {
                if (men.code[i] == (kind | color)) name += letter;
            }
        }
    }
    return name;
}

// A table of four men takes a minute and some hundred megabytes: the user sees how far it has come.
// A passing line is rewritten in place on a terminal and left out elsewhere.
[[gnu::format(printf, 2, 3)]] void showProgress(bool lasting, const char* format, ...) {
    static const bool terminal = isatty(fileno(stderr)) != 0;
    if (!lasting && !terminal) return;
    char text[160];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (terminal) {
        std::fprintf(stderr, "\r%-79s%s", text, lasting ? "\n" : "");
    } else {
        std::fprintf(stderr, "%s\n", text);
    }
    std::fflush(stderr);
}

struct Table {
    Men shape;  // the codes; squares unused
    bool enPassant = false;
    uint64_t squareCount = 0;
    std::vector<int8_t> stored;

    uint64_t variants() const { return enPassant ? 4 : 2; }
    uint64_t stateCount() const { return squareCount * variants(); }

    uint64_t indexOf(const Placement& placement) const {
        uint64_t squares = 0;
        for (int i = 0; i < placement.men.count; ++i)
            squares = squares * 64 + placement.men.square[i];
        return squares * variants() + placement.sideToMove + (placement.enPassant != NO_SQUARE ? 2 : 0);
    }

    Placement placementOf(uint64_t index) const {
        Placement placement{shape, WHITE, NO_SQUARE};
        const uint64_t variant = index % variants();
        uint64_t squares = index / variants();
        for (int i = shape.count - 1; i >= 0; --i) {
            placement.men.square[i] = static_cast<Square>(squares % 64);
            squares /= 64;
        }
        placement.sideToMove = static_cast<Color>(variant % 2);
        if (variant / 2 != 0) {
            // The one pawn of the side not to move has just stepped twice.
            const Color them = opponentColor(placement.sideToMove);
            for (int i = 0; i < shape.count; ++i) {
                if (shape.code[i] == (PAWN | them)) {
                    placement.enPassant = placement.men.square[i] + (them == WHITE ? -8 : 8);
                }
            }
            if (placement.enPassant < 0 || placement.enPassant > 63) placement.enPassant = 64;
        }
        return placement;
    }
};

std::map<MaterialKey, Table> solvedTables;

Distance distanceOf(const Placement& placement);
int tableId(std::string_view name);

void solve(const Men& shape);

// Tables reached by one capture or one promotion.
void solveChildren(const Men& shape) {
    for (int i = 0; i < shape.count; ++i) {
        if (pieceType(shape.code[i]) == KING) continue;
        Men smaller = shape;
        for (int j = i; j + 1 < smaller.count; ++j)
            smaller.code[j] = smaller.code[j + 1];
        --smaller.count;
        solve(smaller);
        if (pieceType(shape.code[i]) != PAWN) continue;
        for (Piece kind : {QUEEN, ROOK, BISHOP, KNIGHT}) {
            Men promoted = shape;
            promoted.code[i] = kind | pieceColor(shape.code[i]);
            sortMen(&promoted);
            solve(promoted);
        }
    }
}

bool hasPawn(const Men& men, Color color) {
    for (int i = 0; i < men.count; ++i) {
        if (men.code[i] == (PAWN | color)) return true;
    }
    return false;
}

void solve(const Men& given) {
    if (given.count <= 2) return;
    const Men shape = isCanonical(given) ? given : mirrored({given, WHITE, NO_SQUARE}).men;
    const MaterialKey key = keyOf(shape);
    if (solvedTables.count(key) != 0) return;
    if (shape.count > MAX_MEN) {
        std::fprintf(stderr, "tbsolve: at most %d men\n", MAX_MEN);
        std::exit(2);
    }
    solveChildren(shape);
    // Solved with whichever colours sort first; shown under the table's own name.
    std::string name = nameOfMen(shape);
    if (tableId(name) == 0) name = nameOfMen(mirrored({shape, WHITE, NO_SQUARE}).men);

    Table table;
    table.shape = shape;
    table.enPassant = hasPawn(shape, WHITE) && hasPawn(shape, BLACK);
    table.squareCount = uint64_t{1} << (6 * shape.count);
    const uint64_t states = table.stateCount();
    std::vector<Distance> distance(states, 0);
    std::vector<uint8_t> openMoves(states, 0);
    // Per ply: states whose distance is set and must be passed on, candidate wins through a
    // capture or promotion, and moves refuted through one.
    std::vector<std::vector<uint32_t>> settled(1), conversionWins(1), conversionRefutations(1);
    const auto at = [](std::vector<std::vector<uint32_t>>& lists, size_t ply) -> std::vector<uint32_t>& {
        if (lists.size() <= ply) lists.resize(ply + 1);
        return lists[ply];
    };

    // Every state's moves are looked at once, in slices of the states on several threads; each
    // slice keeps its own lists, joined afterwards.
    struct SliceLists {
        std::vector<std::vector<uint32_t>> mated, wins, refutations;
    };
    const unsigned threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<SliceLists> slices(threadCount);
    std::atomic<uint64_t> examined = 0;
    std::atomic<unsigned> slicesDone = 0;
    constexpr uint64_t progressStep = 1 << 16;
    const auto examine = [&](unsigned slice) {
        SliceLists& lists = slices[slice];
        std::vector<Placement> conversions;
        const uint64_t first = states * slice / threadCount;
        const uint64_t last = states * (slice + 1) / threadCount;
        for (uint64_t index = first; index < last; ++index) {
            if ((index - first) % progressStep == progressStep - 1)
                examined.fetch_add(progressStep, std::memory_order_relaxed);
            const Placement placement = table.placementOf(index);
            if (placement.enPassant == 64 || !isValidPlacement(placement)) {
                distance[index] = invalidState;
                continue;
            }
            int open = generateSuccessors(placement, &conversions);
            if (open == 0 && conversions.empty()) {
                if (isInCheck(placement.men, placement.sideToMove)) {
                    distance[index] = lossIn(0);
                    at(lists.mated, 0).push_back(static_cast<uint32_t>(index));
                }
                continue;
            }
            int bestWin = INT32_MAX;
            bool cannotLose = false;
            for (const Placement& child : conversions) {
                const Distance childDistance = distanceOf(child);
                if (childDistance == 0) {
                    cannotLose = true;
                } else if (childDistance < 0) {
                    // The child is lost in -childDistance - 1 plies, so this move wins one ply later.
                    bestWin = std::min(bestWin, -childDistance);
                } else {
                    ++open;
                    at(lists.refutations, static_cast<size_t>(childDistance))
                        .push_back(static_cast<uint32_t>(index));
                }
            }
            if (bestWin != INT32_MAX)
                at(lists.wins, static_cast<size_t>(bestWin)).push_back(static_cast<uint32_t>(index));
            // A drawing or winning way out keeps the state from ever being lost.
            if (cannotLose || bestWin != INT32_MAX) ++open;
            openMoves[index] = static_cast<uint8_t>(open);
        }
        slicesDone.fetch_add(1, std::memory_order_release);
    };
    showProgress(true, "tbsolve: %s: looking at the moves of %llu states", name.c_str(),
                 static_cast<unsigned long long>(states));
    std::vector<std::thread> threads;
    for (unsigned slice = 0; slice < threadCount; ++slice)
        threads.emplace_back(examine, slice);
    // Small tables are done at once: the wait is short, the progress line comes every quarter second.
    for (int wait = 1; slicesDone.load(std::memory_order_acquire) < threadCount; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (wait % 25 != 0) continue;
        showProgress(
            false, "tbsolve: %s: %llu%% of the states looked at", name.c_str(),
            static_cast<unsigned long long>(100 * examined.load(std::memory_order_relaxed) / states));
    }
    for (std::thread& thread : threads)
        thread.join();
    const auto join = [&](std::vector<std::vector<uint32_t>>& into,
                          std::vector<std::vector<uint32_t>>& from) {
        for (size_t ply = 0; ply < from.size(); ++ply) {
            at(into, ply).insert(into[ply].end(), from[ply].begin(), from[ply].end());
        }
    };
    for (SliceLists& lists : slices) {
        join(settled, lists.mated);
        join(conversionWins, lists.wins);
        join(conversionRefutations, lists.refutations);
    }

    uint64_t decided = 0;
    size_t ply = 0;
    for (; ply < settled.size() || ply < conversionWins.size() || ply < conversionRefutations.size(); ++ply) {
        showProgress(false, "tbsolve: %s: ply %zu, %llu states decided", name.c_str(), ply,
                     static_cast<unsigned long long>(decided));
        for (const uint32_t index : at(conversionWins, ply)) {
            if (distance[index] != 0) continue;
            distance[index] = winIn(static_cast<int>(ply));
            at(settled, ply).push_back(index);
        }
        for (const uint32_t index : at(conversionRefutations, ply)) {
            if (distance[index] != 0 || --openMoves[index] != 0) continue;
            distance[index] = lossIn(static_cast<int>(ply) + 1);
            at(settled, ply + 1).push_back(index);
        }
        // The states settled at this ply pass their result on to the ply after, in slices on several
        // threads: a state is claimed by one compare-and-swap, and a refuted move is one atomic step
        // down of its count.
        const std::vector<uint32_t> current = at(settled, ply);
        decided += current.size();
        std::vector<std::vector<uint32_t>> next(threadCount);
        const auto passOn = [&](unsigned slice) {
            std::vector<Placement> predecessors;
            const size_t first = current.size() * slice / threadCount;
            const size_t last = current.size() * (slice + 1) / threadCount;
            const Distance won = winIn(static_cast<int>(ply) + 1);
            const Distance lost = lossIn(static_cast<int>(ply) + 1);
            for (size_t k = first; k < last; ++k) {
                const uint32_t index = current[k];
                const bool isLost = distance[index] < 0;
                generatePredecessors(table.placementOf(index), &predecessors);
                for (const Placement& before : predecessors) {
                    if (before.enPassant != NO_SQUARE && !table.enPassant) continue;
                    const uint64_t previous = table.indexOf(before);
                    std::atomic_ref<Distance> previousDistance(distance[previous]);
                    if (previousDistance.load(std::memory_order_relaxed) != 0) continue;
                    Distance undecided = 0;
                    if (isLost) {
                        if (previousDistance.compare_exchange_strong(undecided, won,
                                                                     std::memory_order_relaxed)) {
                            next[slice].push_back(static_cast<uint32_t>(previous));
                        }
                    } else if (std::atomic_ref<uint8_t>(openMoves[previous])
                                       .fetch_sub(1, std::memory_order_relaxed) == 1 &&
                               previousDistance.compare_exchange_strong(undecided, lost,
                                                                        std::memory_order_relaxed)) {
                        next[slice].push_back(static_cast<uint32_t>(previous));
                    }
                }
            }
        };
        std::vector<std::thread> workers;
        for (unsigned slice = 0; slice < threadCount; ++slice)
            workers.emplace_back(passOn, slice);
        for (std::thread& worker : workers)
            worker.join();
        for (const std::vector<uint32_t>& list : next) {
            if (list.empty()) continue;
            at(settled, ply + 1).insert(settled[ply + 1].end(), list.begin(), list.end());
        }
    }

    table.stored.resize(states);
    for (uint64_t index = 0; index < states; ++index) {
        table.stored[index] = distance[index] == invalidState ? unknownByte : storedByte(distance[index]);
    }
    showProgress(true, "tbsolve: %s: solved, %llu states won or lost within %zu plies", name.c_str(),
                 static_cast<unsigned long long>(decided), ply);
    solvedTables.emplace(key, std::move(table));
}

Distance distanceOf(const Placement& placement) {
    if (placement.men.count <= 2) return 0;
    const Placement canonical = isCanonical(placement.men) ? placement : mirrored(placement);
    const Table& table = solvedTables.at(keyOf(canonical.men));
    return distanceOfByte(table.stored[table.indexOf(canonical)]);
}

constexpr Piece kindOfLetter(char letter) {
    switch (letter) {
        case 'q':
            return QUEEN;
        case 'r':
            return ROOK;
        case 'b':
            return BISHOP;
        case 'n':
            return KNIGHT;
        default:
            return PAWN;
    }
}

int tableId(std::string_view name) {
    for (const TablebaseDescriptor& table : tablebaseDescriptors) {
        if (table.id != 0 && table.name == name) return table.id;
    }
    return 0;
}

// The first-named side plays White.
Men menOfName(std::string_view name) {
    Men men;
    Color color = -1;
    for (const char letter : name) {
        if (letter == 'k') {
            ++color;
            men.code[men.count++] = KING | color;
        } else {
            men.code[men.count++] = kindOfLetter(letter) | color;
        }
    }
    sortMen(&men);
    return men;
}

TablebaseSquareList squareList(const Men& men, Color color) {
    TablebaseSquareList list{};
    int used[16] = {};
    Square squares[MAX_MEN + 1];
    Piece codes[MAX_MEN + 1];
    int count = 0;
    for (int i = 0; i < men.count; ++i) {
        if (pieceColor(men.code[i]) != color) continue;
        // Men of a kind stand in descending square order.
        int at = count++;
        for (; at > 0 && squares[at - 1] < men.square[i]; --at) {
            squares[at] = squares[at - 1];
            codes[at] = codes[at - 1];
        }
        squares[at] = men.square[i];
        codes[at] = men.code[i];
    }
    for (int i = 0; i < count; ++i) {
        const Piece kind = pieceType(codes[i]);
        const int first = kind == KING     ? KING_SLOT
                          : kind == PAWN   ? PAWN_SLOTS
                          : kind == KNIGHT ? KNIGHT_SLOTS
                          : kind == BISHOP ? BISHOP_SLOTS
                          : kind == ROOK   ? ROOK_SLOTS
                                           : QUEEN_SLOTS;
        list[first + used[kind]++] = squares[i];
    }
    return list;
}

bool isSolvable(int id) {
    return id != 0 && tableMenCount(tablebaseDescriptors[id]) <= MAX_MEN && !hasWideValues(id);
}

void printSolvableNames() {
    std::fprintf(stderr, "tables of up to %d men:", MAX_MEN);
    int column = 0;
    for (const TablebaseDescriptor& table : tablebaseDescriptors) {
        if (!isSolvable(table.id)) continue;
        if (column++ % 16 == 0) std::fprintf(stderr, "\n ");
        std::fprintf(stderr, " %.*s", static_cast<int>(table.name.size()), table.name.data());
    }
    std::fprintf(stderr, "\n");
}

bool writeTable(const std::string& directory, std::string_view name) {
    const int id = tableId(name);
    const TablebaseDescriptor& descriptor = tablebaseDescriptors[id];
    const Men shape = menOfName(name);
    solve(shape);
    const bool enPassant = hasPawn(shape, WHITE) && hasPawn(shape, BLACK);
    const int sides = isSymmetricTable(id) ? 1 : 2;
    for (int side = 0; side < sides; ++side) {
        // Each index takes the value of every position it numbers; a second, different value would
        // show the index rule and the solver disagreeing. Written from several threads: an index
        // holds its byte + 256 once written, 0 before.
        std::vector<int16_t> cells(descriptor.entryCounts[side], 0);
        std::atomic<uint64_t> conflicts = 0;
        std::atomic<uint64_t> outside = 0;
        const uint64_t squareCount = uint64_t{1} << (6 * shape.count);
        const unsigned threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        const auto writeSlice = [&](unsigned slice) {
            for (uint64_t squares = squareCount * slice / threadCount;
                 squares < squareCount * (slice + 1) / threadCount; ++squares) {
                Placement placement{shape, static_cast<Color>(side), NO_SQUARE};
                uint64_t rest = squares;
                for (int i = shape.count - 1; i >= 0; --i) {
                    placement.men.square[i] = static_cast<Square>(rest % 64);
                    rest /= 64;
                }
                for (int variant = 0; variant < (enPassant ? 2 : 1); ++variant) {
                    placement.enPassant = NO_SQUARE;
                    if (variant == 1) {
                        for (int i = 0; i < shape.count; ++i) {
                            if (shape.code[i] == (PAWN | opponentColor(side))) {
                                placement.enPassant = placement.men.square[i] + (side == WHITE ? 8 : -8);
                            }
                        }
                        if (placement.enPassant < 0 || placement.enPassant > 63) continue;
                    }
                    if (!isValidPlacement(placement)) continue;
                    const auto cell = static_cast<int16_t>(storedByte(distanceOf(placement)) + 256);
                    const uint64_t index = descriptor.indexFunction[side](
                        squareList(placement.men, WHITE), squareList(placement.men, BLACK),
                        variant == 1 ? placement.enPassant : NO_EN_PASSANT, 0);
                    if (index >= cells.size()) {
                        ++outside;
                        continue;
                    }
                    const int16_t before =
                        std::atomic_ref<int16_t>(cells[index]).exchange(cell, std::memory_order_relaxed);
                    if (before != 0 && before != cell) ++conflicts;
                }
            }
        };
        std::vector<std::thread> workers;
        for (unsigned slice = 0; slice < threadCount; ++slice)
            workers.emplace_back(writeSlice, slice);
        for (std::thread& worker : workers)
            worker.join();
        std::vector<int8_t> bytes(cells.size());
        for (size_t i = 0; i < cells.size(); ++i)
            bytes[i] = static_cast<int8_t>(cells[i] == 0 ? 0 : cells[i] - 256);
        const std::string path = directory + "/" + std::string(name) + (side == 0 ? ".nbw" : ".nbb");
        showProgress(true, "tbsolve: writing %s", path.c_str());
        if (const std::string failure = writeWholeFile(path, bytes.data(), bytes.size()); !failure.empty()) {
            std::fprintf(stderr, "tbsolve: %s\n", failure.c_str());
            return false;
        }
        if (conflicts != 0 || outside != 0) {
            std::fprintf(stderr,
                         "tbsolve: %s: %llu indexes with two values, %llu positions beyond the table\n",
                         path.c_str(), static_cast<unsigned long long>(conflicts.load()),
                         static_cast<unsigned long long>(outside.load()));
            return false;
        }
    }
    return true;
}

}  // namespace
}  // namespace velmorant::tbsolve

int main(int argc, char** argv) {
    using namespace velmorant;
    if (argc < 3) {
        std::fprintf(stderr, "usage: tbsolve DIR TABLE...  (writes DIR/TABLE.nbw and DIR/TABLE.nbb)\n");
        tbsolve::printSolvableNames();
        return 2;
    }
    // Every name is looked at before a table of minutes is solved.
    for (int i = 2; i < argc; ++i) {
        const int id = tbsolve::tableId(argv[i]);
        if (!tbsolve::isSolvable(id)) {
            std::fprintf(stderr, id == 0 ? "tbsolve: no table %s; " : "tbsolve: %s is beyond this solver; ",
                         argv[i]);
            tbsolve::printSolvableNames();
            return 2;
        }
    }
    buildEnumerationTables();
    tbsolve::initializeSolverTables();
    bool written = true;
    for (int i = 2; i < argc; ++i)
        written = tbsolve::writeTable(argv[1], argv[i]) && written;
    return written ? 0 : 1;
}
