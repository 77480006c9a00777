// The match's openings: short, well-known lines in coordinate notation from the starting position,
// spread over open, semi-open, closed and flank games, so the players meet varied middlegames. Each
// is played once with either engine on each side.
#pragma once

#include <array>
#include <string_view>

namespace velmorant::match {

// A fixed table of named lines, each a string of moves separated by spaces, white's first. A game
// record keeps an index into the table, which the game report and the PGN's Opening tag use to
// look up the name, so the order of the entries decides which line an index means. The moves are
// plain text that nothing here checks, so a new line has to be legal from the starting position,
// move by move.
struct Opening {
    std::string_view name;
    std::string_view moves;
};

// The array's size follows from its entries, so a line can be added without changing a count.
// Lines differ in length and may end after white's move: the Closed Sicilian has five plies, which
// leaves black to make the first move of its own.
inline constexpr std::array openings{
    Opening{"Ruy Lopez", "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6"},
    Opening{"Italian Game", "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5"},
    Opening{"Petrov Defence", "e2e4 e7e5 g1f3 g8f6 f3e5 d7d6 e5f3 f6e4"},
    Opening{"King's Gambit", "e2e4 e7e5 f2f4 e5f4 g1f3 g7g5"},
    Opening{"Vienna Game", "e2e4 e7e5 b1c3 g8f6 f2f4 d7d5"},
    Opening{"Centre Game", "e2e4 e7e5 d2d4 e5d4 d1d4 b8c6 d4e3"},
    Opening{"Sicilian, Open", "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6"},
    Opening{"Sicilian, Kalashnikov", "e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 e7e5"},
    Opening{"Sicilian, Closed", "e2e4 c7c5 b1c3 b8c6 g2g3"},
    Opening{"French Defence", "e2e4 e7e6 d2d4 d7d5 b1c3 g8f6"},
    Opening{"Caro-Kann, Advance", "e2e4 c7c6 d2d4 d7d5 e4e5 c8f5"},
    Opening{"Scandinavian Defence", "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5"},
    Opening{"Alekhine Defence", "e2e4 g8f6 e4e5 f6d5 d2d4 d7d6"},
    Opening{"Pirc Defence", "e2e4 d7d6 d2d4 g8f6 b1c3 g7g6"},
    Opening{"Queen's Gambit Declined", "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6"},
    Opening{"Queen's Gambit Accepted", "d2d4 d7d5 c2c4 d5c4 g1f3 g8f6"},
    Opening{"Slav Defence", "d2d4 d7d5 c2c4 c7c6 g1f3 g8f6"},
    Opening{"London System", "d2d4 d7d5 g1f3 g8f6 c1f4 c7c5"},
    Opening{"King's Indian Defence", "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6"},
    Opening{"Nimzo-Indian Defence", "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4"},
    Opening{"Queen's Indian Defence", "d2d4 g8f6 c2c4 e7e6 g1f3 b7b6"},
    Opening{"Benko Gambit", "d2d4 g8f6 c2c4 c7c5 d4d5 b7b5"},
    Opening{"Trompowsky Attack", "d2d4 g8f6 c1g5 f6e4 g5f4 c7c5"},
    Opening{"Dutch Defence", "d2d4 f7f5 g2g3 g8f6 f1g2 e7e6"},
    Opening{"English, Reversed Sicilian", "c2c4 e7e5 b1c3 g8f6 g1f3 b8c6"},
    Opening{"English, Symmetrical", "c2c4 c7c5 g1f3 g8f6 b1c3 b8c6"},
    Opening{"Reti Opening", "g1f3 d7d5 g2g3 g8f6 f1g2 e7e6"},
    Opening{"Larsen Opening", "b2b3 e7e5 c1b2 b8c6 e2e3 g8f6"},
};

}  // namespace velmorant::match
