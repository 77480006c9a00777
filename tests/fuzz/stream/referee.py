"""The rules of chess for the stream fuzzer's referee: a position from FEN, its legal moves in
coordinate form ("e2e4", "e7e8q"), and a move made on it. Small and slow, and kept apart from the
engine's own code so that a fault there cannot hide a fault of the engine."""

KNIGHT_STEPS = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING_STEPS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK_LINES = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP_LINES = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
INITIAL_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


def square_name(square):
    return "abcdefgh"[square % 8] + str(square // 8 + 1)


def square_of(name):
    return "abcdefgh".index(name[0]) + 8 * (int(name[1]) - 1)


class Position:
    def __init__(self, fen=INITIAL_FEN):
        fields = fen.split()
        self.board = [None] * 64
        for rank_index, rank in enumerate(fields[0].split("/")):
            file = 0
            for c in rank:
                if c.isdigit():
                    file += int(c)
                else:
                    self.board[(7 - rank_index) * 8 + file] = c
                    file += 1
        self.white = fields[1] == "w"
        self.castling = "" if fields[2] == "-" else fields[2]
        self.en_passant = None if fields[3] == "-" else square_of(fields[3])

    def copy(self):
        other = Position.__new__(Position)
        other.board = list(self.board)
        other.white, other.castling, other.en_passant = self.white, self.castling, self.en_passant
        return other

    def own(self, piece):
        return piece is not None and piece.isupper() == self.white

    def attacked(self, square, by_white):
        """Whether a man of that colour attacks the square."""
        file, rank = square % 8, square // 8

        def at(df, dr):
            f, r = file + df, rank + dr
            return self.board[r * 8 + f] if 0 <= f < 8 and 0 <= r < 8 else None

        def is_piece(piece, kind):
            return piece is not None and piece.isupper() == by_white and piece.upper() in kind

        pawn_rank = -1 if by_white else 1
        if any(is_piece(at(df, pawn_rank), "P") for df in (-1, 1)):
            return True
        if any(is_piece(at(df, dr), "N") for df, dr in KNIGHT_STEPS):
            return True
        if any(is_piece(at(df, dr), "K") for df, dr in KING_STEPS):
            return True
        for lines, kinds in ((ROOK_LINES, "RQ"), (BISHOP_LINES, "BQ")):
            for df, dr in lines:
                f, r = file + df, rank + dr
                while 0 <= f < 8 and 0 <= r < 8:
                    piece = self.board[r * 8 + f]
                    if piece is not None:
                        if is_piece(piece, kinds):
                            return True
                        break
                    f, r = f + df, r + dr
        return False

    def king_square(self, white):
        return self.board.index("K" if white else "k")

    def in_check(self):
        return self.attacked(self.king_square(self.white), not self.white)

    def pseudo_moves(self):
        moves = []
        forward = 8 if self.white else -8
        start_rank, last_rank = (1, 7) if self.white else (6, 0)
        for square, piece in enumerate(self.board):
            if not self.own(piece):
                continue
            file, rank = square % 8, square // 8
            kind = piece.upper()
            if kind == "P":
                targets = []
                ahead = square + forward
                if 0 <= ahead < 64 and self.board[ahead] is None:
                    targets.append(ahead)
                    if rank == start_rank and self.board[ahead + forward] is None:
                        targets.append(ahead + forward)
                for df in (-1, 1):
                    if 0 <= file + df < 8 and 0 <= ahead + df < 64:
                        target = ahead + df
                        victim = self.board[target]
                        if (victim is not None and not self.own(victim)) or target == self.en_passant:
                            targets.append(target)
                for target in targets:
                    if target // 8 == last_rank:
                        moves += [square_name(square) + square_name(target) + p for p in "qrbn"]
                    else:
                        moves.append(square_name(square) + square_name(target))
                continue
            steps = {"N": KNIGHT_STEPS, "K": KING_STEPS}.get(kind)
            lines = {"R": ROOK_LINES, "B": BISHOP_LINES, "Q": ROOK_LINES + BISHOP_LINES}.get(kind, [])
            for df, dr in steps or lines:
                f, r = file + df, rank + dr
                while 0 <= f < 8 and 0 <= r < 8:
                    target = r * 8 + f
                    if self.own(self.board[target]):
                        break
                    moves.append(square_name(square) + square_name(target))
                    if steps or self.board[target] is not None:
                        break
                    f, r = f + df, r + dr
        moves += self.castling_moves()
        return moves

    def castling_moves(self):
        moves = []
        home = 0 if self.white else 56
        king, rook = ("K", "R") if self.white else ("k", "r")
        if self.board[home + 4] != king or self.in_check():
            return moves
        for right, rook_square, between, crossed in (("K", 7, (5, 6), (5, 6)), ("Q", 0, (1, 2, 3), (3, 2))):
            letter = right if self.white else right.lower()
            if letter not in self.castling or self.board[home + rook_square] != rook:
                continue
            if any(self.board[home + s] is not None for s in between):
                continue
            if any(self.attacked(home + s, not self.white) for s in crossed):
                continue
            moves.append(square_name(home + 4) + square_name(home + crossed[1]))
        return moves

    def play(self, move):
        """The position after a move of the legal list."""
        after = self.copy()
        origin, target = square_of(move[:2]), square_of(move[2:4])
        piece = after.board[origin]
        after.board[origin] = None
        if piece.upper() == "P" and target == self.en_passant:
            after.board[target - (8 if self.white else -8)] = None
        if piece.upper() == "K" and abs(target - origin) == 2:
            rook_from, rook_to = (origin + 3, origin + 1) if target > origin else (origin - 4, origin - 1)
            after.board[rook_to], after.board[rook_from] = after.board[rook_from], None
        if len(move) == 5:
            piece = move[4].upper() if self.white else move[4]
        after.board[target] = piece
        after.en_passant = (origin + target) // 2 if piece.upper() == "P" and abs(target - origin) == 16 else None
        for square, letters in ((4, "KQ"), (60, "kq"), (0, "Q"), (7, "K"), (56, "q"), (63, "k")):
            if square in (origin, target):
                after.castling = "".join(c for c in after.castling if c not in letters)
        after.white = not self.white
        return after

    def legal_moves(self):
        legal = []
        for move in self.pseudo_moves():
            after = self.play(move)
            if not after.attacked(after.king_square(self.white), after.white):
                legal.append(move)
        return legal
