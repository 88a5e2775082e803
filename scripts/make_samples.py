#!/usr/bin/env python3
"""Writes the two documents that ship beside the manual viewer.

samples/MANUAL.TXT   the game collection's manual
samples/ORDERFRM.TXT its registration and order form

Both are DOS text: code page 437 bytes, every line ended by CR LF.  The text
is kept here with Unicode box-drawing characters and encoded on output.
Run from anywhere: python3 scripts/make_samples.py [--check]
With --check nothing is written: both files are made in memory and compared with
those in samples/, and any difference fails (the test command runs it so).
"""

import pathlib
import re
import sys
import textwrap

ROOT = pathlib.Path(__file__).resolve().parent.parent
SAMPLES = ROOT / "samples"
PRINT_PAGE_LINES = 58  # text lines on one printed page
TAB_WIDTH = 8
ALLOWED_HIGH = set("─│┌┐└┘═║╔╗╚╝├┤┬┴┼üé".encode("cp437"))


class Document:
    """Collects lines; headings remember where they land for the contents."""

    def __init__(self):
        self.lines = []
        self.heading_lines = {}

    def blank(self, count=1):
        self.lines.extend([""] * count)

    def raw(self, block):
        """Adds a block as it stands; the first and last newline are dropped."""
        self.lines.extend(block.strip("\n").split("\n"))

    def prose(self, block, indent=2, width=76):
        """Wraps each paragraph of a block; '- ' and 'N. ' items hang."""
        for number, chunk in enumerate(re.split(r"\n\s*\n", block.strip())):
            if number:
                self.blank()
            self.lines.extend(wrap_chunk(chunk, indent, width))

    def heading(self, key, title):
        self.blank()
        self.heading_lines[key] = len(self.lines) + 1
        self.lines.append(" " + title)
        self.lines.append(" " + "─" * len(title))
        self.blank()

    def printed_page(self, key):
        return (self.heading_lines[key] - 1) // PRINT_PAGE_LINES + 1


def wrap_chunk(chunk, indent, width):
    words = " ".join(chunk.split())
    # two blanks after the end of a sentence, as typed on the machines of the day
    words = re.sub(r'(?<=[a-zA-Z0-9)"])([.!?]"?) (?=["A-Z])', sentence_gap, words)
    item = re.match(r"(- |\d+\. )", words)
    first = " " * indent
    later = first + (" " * len(item.group(1)) if item else "")
    wrapper = textwrap.TextWrapper(
        width=width,
        initial_indent=first,
        subsequent_indent=later,
        break_long_words=False,
        break_on_hyphens=False,
    )
    return wrapper.wrap(words)


def sentence_gap(match):
    """Two blanks after a sentence; a leading item number keeps one."""
    if re.fullmatch(r"\d+", match.string[: match.start()]):
        return match.group(0)
    return match.group(1) + "  "


def box(rows, inner_width, left_margin, double=True):
    """Frames centred rows in a box of inner_width columns."""
    tl, tr, bl, br, hz, vt = "╔╗╚╝═║" if double else "┌┐└┘─│"
    pad = " " * left_margin
    out = [pad + tl + hz * inner_width + tr]
    out += [pad + vt + row.center(inner_width) + vt for row in rows]
    out.append(pad + bl + hz * inner_width + br)
    return out


def encode(lines):
    return b"".join(line.encode("cp437") + b"\r\n" for line in lines)


def shown_width(line):
    return len(line.expandtabs(TAB_WIDTH))


def check(name, data, low, high):
    """Returns a list of complaints about one written file."""
    problems = []
    if not data.endswith(b"\r\n"):
        problems.append("last line has no CR LF")
    body = data[:-2].split(b"\r\n")
    for number, line in enumerate(body, 1):
        for byte in line:
            if byte in (13, 10) or (byte < 32 and byte != 9) or byte == 127:
                problems.append(f"line {number}: control byte {byte}")
            if byte > 127 and byte not in ALLOWED_HIGH:
                problems.append(f"line {number}: byte {byte:#x}")
    tabs = sum(1 for line in body if b"\t" in line)
    boxes = sum(1 for line in body if any(b in ALLOWED_HIGH for b in line))
    if not tabs or not boxes:
        problems.append("no line holds a tab or a box-drawing character")
    if not low <= len(body) <= high:
        problems.append(f"{len(body)} lines, wanted {low} to {high}")
    widths = [shown_width(line.decode("cp437")) for line in body]
    wide = sum(1 for w in widths if w > 80)
    print(
        f"{name}: {len(body)} lines, longest {max(widths)} columns, "
        f"{wide} wider than 80, {tabs} with tabs, {boxes} with box bytes"
    )
    return [f"{name}: {p}" for p in problems]


# ---------------------------------------------------------------------------
# MANUAL.TXT
# ---------------------------------------------------------------------------

SECTIONS = [
    ("reading", "Reading this manual"),
    ("about", "About QUILLON PARLOR SET"),
    ("needs", "What you need"),
    ("install", "Installing the games"),
    ("start", "Starting the games"),
    ("keys", "The keys of the game program"),
    ("lantern", "Lantern Patience, a game of patience"),
    ("magpie", "Magpie, a trick-taking game for four"),
    ("ferrymen", "Ferrymen, a board game for two"),
    ("tallow", "Tallow Dice, a dice game"),
    ("gathering", "Gathering, a rummy game"),
    ("scoring", "Scoring and the Hall of Fame"),
    ("hints", "Hints and strategy"),
    ("trouble", "Troubleshooting"),
    ("register", "Shareware and registration"),
    ("credits", "Credits"),
]
CONTENTS_WIDTHS = (4, 48, 6)


def section(d, key):
    number = [k for k, _ in SECTIONS].index(key) + 1
    title = dict(SECTIONS)[key].split(",")[0].upper()
    d.heading(key, f"{number}. {title}")


def contents_rule(left, mid, right):
    return "      " + left + mid.join("─" * w for w in CONTENTS_WIDTHS) + right


def contents_rows(d):
    rows = [contents_rule("┌", "┬", "┐")]
    rows.append("      │ No │ " + "Section".ljust(47) + "│ Page │")
    rows.append(contents_rule("├", "┼", "┤"))
    for number, (key, title) in enumerate(SECTIONS, 1):
        page = d.printed_page(key) if key in d.heading_lines else 0
        rows.append(f"      │ {number:>2} │ {title:<47}│  {page:02}  │")
    rows.append(contents_rule("└", "┴", "┘"))
    return rows


def title_block(d):
    d.blank()
    d.lines += box(
        [
            "",
            "Q U I L L O N    P A R L O R    S E T",
            "",
            "Five Parlour Games of Cards, Board and Dice",
            "for the PC and compatibles",
            "",
            "User's Manual  -  Version 1.00",
            "",
            "V E S P E R L I N E",
            "",
        ],
        60,
        8,
    )
    d.blank()
    d.raw(
        """
                           Shareware Edition 1.00
        Copyright (C) 1994 Vesperline Software.  All rights reserved.
"""
    )
    d.blank()
    d.prose(
        """
        Welcome to the parlour.  This manual tells you how to install and
        start QUILLON PARLOR SET, which keys the games use, and the full
        rules of all five games: Lantern Patience, Magpie, Ferrymen, Tallow
        Dice and Gathering.  It ends with hints, a few cures for common
        troubles, and the details of registration.  QUILLON PARLOR SET is
        shareware: try it for thirty days, and if you go on playing, please
        register (section 15).
        """
    )
    d.blank()
    d.raw("                                  CONTENTS")
    d.blank()
    at = len(d.lines)
    d.lines += contents_rows(d)
    return at


def reading(d):
    section(d, "reading")
    d.prose(
        """
        You are reading this manual with MANUAL.EXE, the manual viewer that
        comes with QUILLON PARLOR SET.  It shows the manual in a window of 22
        lines, and the bottom line of the screen reminds you of its keys.  You
        need no mouse.  These are the keys of the viewer:
        """
    )
    d.blank()
    d.raw(
        """
  Up, Down\tmove the text one line
  PgUp, PgDn\tmove the text one window (22 lines)
  Home\t\tgo back to the first line of the manual
  End\t\tgo to the last page of the manual
  Left, Right\tshift the text sideways by one column
  Ctrl+Left\tshift the text back to its first column
  F3\t\tsearch the manual for a word or phrase
  P\t\tprint the manual or the order form
  Escape\tleave the viewer and return to DOS
"""
    )
    d.blank()
    d.prose(
        """
        Searching.  Press F3, type the word you are looking for (up to 37
        characters) and press Enter.  The viewer looks from the top line of
        the window onwards, finds the next place where the word occurs, in
        capitals or small letters alike, and shows it highlighted.  Press F3
        and Enter again to find the next place; after the last line of the
        manual the search goes on from the first.  If the word is nowhere in
        the manual, the viewer says "Match not found!".  Try it now: search
        for the word trick, which turns up again and again in the rules of
        Magpie, sometimes several times in one line.

        Wide lines.  A few lines of this manual, such as the score sheet in
        section 10, are wider than the window.  Press Right to shift the text
        and see the rest of them, Left to shift it back, and Ctrl+Left or Home
        to return to the first column.  The diamond in the bar under the text
        shows how far across you are; the diamond in the bar on the right
        shows how far down.

        Printing.  Press P for the print menu, then 1 to print the whole
        manual, 2 to print the registration and order form (the file
        ORDERFRM.TXT), or 3 to go back to reading.  Set up your printer and
        paper first.  The manual is printed in pages of 58 lines with the page
        number at the foot of each page; the page numbers in the contents are
        those of the printed manual.  Press Q to stop the printing.  If the
        printer is out of paper or switched off, the viewer tells you so with
        a message and a tone: put the printer right, press a key, and the
        printing starts again from the first page.  When the printing is done
        the viewer shows the manual again from its first line.
        """
    )


def about(d):
    section(d, "about")
    d.prose(
        """
        On winter evenings a hundred years ago, the parlour was where the
        family gathered to play.  A pack of cards, a board and a cup of dice
        were enough for hours of company.  QUILLON PARLOR SET brings five of
        those evenings to your PC, with opponents who never tire, never cheat
        and never knock over the lamp.

        - Lantern Patience, a game of patience for one player.

        - Magpie, a trick-taking card game for four players in two
          partnerships: you and three computer players.

        - Ferrymen, a board game for two, played with twelve pieces a side on
          the dark squares of a chequered board.

        - Tallow Dice, a dice game of nerve for one to four players.

        - Gathering, a rummy game for two to four players.

        Each game keeps its own Hall of Fame of the ten best scores.  The
        computer players come in three strengths, Novice, Parlour and Master,
        and each of them has a name and a manner of play of its own.
        """
    )


def needs(d):
    section(d, "needs")
    d.prose(
        """
        - A PC or compatible computer with 512K of memory, of which 420K must be free
          when you start the games.

        - A colour or monochrome display: CGA, EGA, VGA or any
          monochrome adapter.
          The games use the text screen only, so any display will do.

        - DOS 3.0 or later, and about 600K of free space on a hard disk.  You
          can also play from a floppy disk, but the Hall of Fame needs a disk
          that is not write-protected.

        - A mouse is welcome but not needed; every move can be made with the
          keyboard.

        - A printer is needed only to print this manual or the order form.
        """
    )


def install(d):
    section(d, "install")
    d.prose(
        """
        The games come on one disk.  To put them on your hard disk, place the
        disk in drive A (or B), and type at the DOS prompt:
        """
    )
    d.blank()
    d.raw(
        """
        A:
        INSTALL
"""
    )
    d.blank()
    d.prose(
        """
        INSTALL asks for the drive and directory to use, C:\\GAMES\\QUILLON
        unless you name another, creates the directory and copies these files
        into it:
        """
    )
    d.blank()
    d.raw(
        """
  QUILLON.EXE\tthe game program
  QUILLON.DAT\tcard faces, boards and sounds
  MANUAL.EXE\tthe manual viewer you are using now
  MANUAL.TXT\tthis manual
  ORDERFRM.TXT\tthe registration and order form
  VENDOR.DOC\tnotes for shareware distributors and disk vendors
"""
    )
    d.blank()
    d.prose(
        """
        The Hall of Fame file, QUILLON.HOF, is made in the same directory the
        first time a score is good enough to enter it.  To remove the games,
        simply delete the directory and its files: INSTALL changes nothing
        else on your disk, and it leaves CONFIG.SYS and AUTOEXEC.BAT alone.

        If you copy the files by hand instead, keep all six in one directory.
        MANUAL.EXE looks for MANUAL.TXT and ORDERFRM.TXT in the current
        directory.
        """
    )


def start(d):
    section(d, "start")
    d.prose(
        """
        Change to the directory of the games and type QUILLON:
        """
    )
    d.blank()
    d.raw(
        """
        C:
        CD \\GAMES\\QUILLON
        QUILLON
"""
    )
    d.blank()
    d.prose(
        """
        After the title screen you come to the parlour menu.  Move the bar
        with the arrow keys and press Enter to choose a game, or press the
        first letter of its name.  The menu also offers Options (the strength
        of the computer players, sound, colours and the speed of the deal),
        the Hall of Fame, and Leave the Parlour.

        QUILLON understands a few switches on its command line:

        - /M uses monochrome colours on a colour display, which is clearer on
          many laptop screens.

        - /Q starts the games quietly, with the sound off.

        - /F deals and moves the cards fast, without animation.

        - /NOMOUSE ignores the mouse even when one is installed.

        To read this manual again later, type MANUAL in the same directory.
        """
    )


def keys(d):
    section(d, "keys")
    d.prose(
        """
        All five games are played with the same keys.  The pointer is the
        bright box that shows which pile, card, square or die you are at.
        """
    )
    d.blank()
    d.raw(
        """
  Key\t\tWhat it does
  ───\t\t────────────────────────────────────────────────────
  Arrow keys\tmove the pointer to the next pile, card or square
  Enter\t\tpick up, play or put down what is under the pointer
  Space\t\tthe same as Enter
  Tab\t\tjump to the next group: from the piles to the hand
  Esc\t\tput back what you picked up; otherwise the game menu
  F1\t\thelp: a short form of the rules of the game in play
  F2\t\tstart a new game of the same kind
  F10\t\tthe game menu
  U\t\tundo the last move (Lantern Patience, Ferrymen)
  H\t\thint: the program shows a move it would make
  S\t\tsound on or off
  R\t\troll the dice (Tallow Dice)
  K\t\tknock: end the hand (Gathering)
  Alt+X\t\tleave QUILLON PARLOR SET at once
"""
    )
    d.blank()
    d.prose(
        """
        With a mouse, click on a card or square to pick it up and click again
        where it should go.  The right button does what Esc does.

        The game menu (F10 or Esc) offers: Resume, New Game, Rules, Options,
        Hall of Fame and Back to the Parlour.  A game that you leave by Back
        to the Parlour is forgotten; Alt+X asks first whether you really mean
        to leave.
        """
    )


def lantern(d):
    section(d, "lantern")
    d.prose(
        """
        A game of patience for one player, with one pack of 52 cards.  The
        aim is to move all the cards onto the four lamps, each lamp holding
        one suit built up from Ace to King.

        The layout.  The cards are dealt face up into eight columns, called
        wicks: the four wicks on the left get seven cards each, the four on
        the right six each.  Above the wicks are the four lamps, empty at the
        start, and to their left the lanterns, where single cards can wait.
        At the start only one lantern is lit.
        """
    )
    d.blank()
    d.raw(
        """
        Lanterns               Lamps
        [  ] .. .. ..          [  ] [  ] [  ] [  ]

        Wicks:  7C   KD   2S   9H   QC   4D   JS   6H
                3H   8S   TD   5C   AH   7S   2D   KC
                ..   ..   ..   ..   ..   ..   ..   ..
"""
    )
    d.blank()
    d.prose(
        """
        The moves.  Only the card at the foot of a wick can move.  It may go:

        1. onto its lamp, when it is the next card of that suit (an Ace on an
           empty lamp, a Two on the Ace, and so on);

        2. onto the foot of another wick, when it is one rank lower and of
           the other colour (a red Nine on a black Ten);

        3. into a lit lantern that is empty, to wait there;

        4. into an empty wick.  Any card may start an empty wick.

        A card in a lantern may go onto a lamp or onto the foot of a wick by
        the same rules.  Cards are moved one at a time, but when you pick up a
        card that has a proper sequence below it the program moves the whole
        sequence for you, one card at a time through the empty lanterns and
        wicks, as long as there are enough of them to make the move.

        Lighting the lanterns.  Each lamp that reaches its Five lights one
        more lantern, so that up to four lanterns may be lit in a game.  Plan
        your first moves so as to bring out the low cards quickly.

        The end.  You win when all 52 cards are on the lamps.  When no move
        is left the program says so, and the game is over.  Press U to undo
        moves: as many as you like, but each undo costs two points.

        Scoring.  Every card placed on a lamp scores 5 points.  A finished
        game scores a bonus of 700 points less one point for every second
        taken, but never less than 100.  A card taken back from a lamp to a
        wick loses its 5 points again.
        """
    )


MAGPIE_RECORD = (
    "  Hand 3, trumps Hearts:  Trick 1  E 4C  S KC  W 9C  N AC  (North wins the trick)"
    "  |  Trick 2  N 7S  E 7H  S 2S  W QS  (East wins the trick with a trump)"
    "  |  Trick 3  E JD ..."
)


def magpie(d):
    section(d, "magpie")
    d.prose(
        """
        A trick-taking card game for four players in two partnerships.  You
        sit South, and your partner, a computer player, sits North, facing
        you.  East and West, also played by the computer, are partners
        against you.  One pack of 52 cards; Aces rank high, Twos low.

        In these pages cards are written as rank and suit: A, K, Q, J, T for
        the Ten, and 9 down to 2; C for Clubs, D Diamonds, H Hearts, S Spades.
        So QS is the Queen of Spades.

        The deal.  The dealer deals all the cards, one at a time, so that each
        player holds thirteen.  The last card, which is the dealer's own, is
        turned face up for all to see: it is the magpie, and its suit is
        trumps for the hand.  The magpie stays face up in front of the dealer
        until he plays it or it is stolen.  The deal passes to the left after
        every hand.
        """
    )
    d.blank()
    d.raw(
        "  The play.  A trick is four cards, one from each player, and the trick is won\n"
        "  by the highest trump in the trick, or, if the trick holds no trump, by the\n"
        "  highest card of the suit that was led to the trick."
    )
    d.blank()
    d.prose(
        """
        The player on the dealer's left leads to the first trick.  Each of the
        others in turn, going to the left, plays one card.  You must follow
        suit if you can: play a card of the suit that was led.  If you cannot,
        you may play any card, a trump or a discard of another suit.  The
        winner of each trick leads to the next one.

        The magpie's theft.  Once in each hand, a player other than the
        dealer who cannot follow suit may, instead of playing, call "Magpie!" and take the magpie card
        from the dealer in exchange for any card of his own.  The magpie card
        is then played to the trick at once.  If the dealer has already played
        the magpie, the call can no longer be made.  Press M to call it when
        the program offers you the chance.

        Scoring.  When all thirteen tricks have been played, each partnership
        counts its tricks:

        - Each trick over six scores one point.

        - The partnership that wins the trick holding the magpie card scores
          two points more.

        - A partnership that takes all thirteen tricks, a full nest, scores
          ten points in place of all the others.

        - A partnership that takes fewer than three tricks loses two points.

        The first partnership to reach 21 points wins the game.  If both reach
        21 in the same hand, the one with more points wins; if they are level,
        one more hand is played.

        The program keeps a record of every hand, which you may look at with
        the game menu's Record.  One line of it looks like this (it is wider
        than the window; press Right to read all of it):
        """
    )
    d.blank()
    d.lines.append(MAGPIE_RECORD)
    d.blank()
    d.prose(
        """
        Your partner plays sensibly but cannot see your cards, any more than
        you can see his.  He will lead back the suit you led first, and he
        will not trump a trick that you are already winning.
        """
    )


def ferry_board():
    rows = ["        a b c d e f g h", "      ┌─────────────────┐"]
    for rank in range(8, 0, -1):
        cells = []
        for file in range(8):
            if (file + rank) % 2 == 0:
                cells.append(" ")
            elif rank >= 6:
                cells.append("x")
            elif rank <= 3:
                cells.append("o")
            else:
                cells.append(".")
        rows.append(f"    {rank} │ {' '.join(cells)} │ {rank}")
    rows += ["      └─────────────────┘", "        a b c d e f g h"]
    return rows


def ferrymen(d):
    section(d, "ferrymen")
    d.prose(
        """
        A board game for two players, you against the computer or against a
        friend at the same keyboard.  It is played on the 32 dark squares of a
        board of eight by eight.  Each player has twelve pieces, the ferrymen:
        yours are shown as o and start on the three rows nearest you, the
        opponent's as x on the three rows at the far side.  The dark squares
        that are still empty are shown as dots.
        """
    )
    d.blank()
    d.lines += ferry_board()
    d.blank()
    d.prose(
        """
        The two rows in the middle of the board, rows 4 and 5, are the river.
        The row at the far side of the board, where the opponent starts, is
        the far bank.

        Moving.  The players take turns, and you make the first move of the
        first game.  A ferryman moves one square diagonally forward, towards
        the far bank, onto an empty dark square.  He never moves backwards
        except when he captures.

        Capturing.  When an opposing piece stands diagonally next to one of
        your ferrymen, forward or backward, and the square beyond it is
        empty, your ferryman may jump over it onto that square, and the piece
        jumped over is removed from the board.  After a capture the same
        ferryman must go on jumping while he can, in any diagonal direction,
        so that one turn may take several pieces.  Capturing is compulsory:
        if you can capture, you must.  When there is a choice of captures, you
        may take either, but you must finish the chain you have begun.

        Ferrying across.  A ferryman who reaches the far bank has made the
        crossing: he is lifted off the board at once, and his player counts
        one crossing.  A ferryman who reaches the far bank in the middle of a
        chain of jumps ends his turn there and is lifted off.

        The river.  A ferryman who stands in the river may not be captured by
        a piece that is itself in the river; only a piece from outside it can
        jump him.  So the river is a safe place to wait, but not for long.

        Winning.  You win when four of your ferrymen have crossed, when all of
        the opponent's pieces are gone, or when the opponent cannot move.  A
        game in which forty turns pass without a capture or a crossing is a
        draw.  Press U to take back a move; the opponent's reply is taken back
        with it.
        """
    )


TALLOW_SHEET = [
    ("You", [21, 30, 0, 18, 23, 40, 22, 0, 30, 19]),
    ("Magistrate", [30, 20, 22, 0, 30, 17, 23, 21, 0, 30]),
    ("Widow Pell", [19, 22, 30, 21, 0, 23, 18, 30, 22, 20]),
]


def tallow_sheet():
    widths = [12] + [10] * 10 + [9]

    def rule(left, mid, right):
        return "  " + left + mid.join("─" * w for w in widths) + right

    def row(cells):
        return "  │" + "│".join(c.center(w) for c, w in zip(cells, widths)) + "│"

    head = ["Player"] + [f"Candle {n}" for n in range(1, 11)]
    out = [rule("┌", "┬", "┐"), row(head + ["Total"]), rule("├", "┼", "┤")]
    for name, scores in TALLOW_SHEET:
        cells = [" " + name.ljust(11)] + [str(s) for s in scores] + [str(sum(scores))]
        out.append(row(cells))
    out.append(rule("└", "┴", "┘"))
    return out


def tallow(d):
    section(d, "tallow")
    d.prose(
        """
        A dice game of nerve for one to four players; the computer can take
        any of the seats.  It is played with five dice over ten rounds, called
        candles.  In each candle a player tries to build a flame as close to
        24 as he dares, without going over.

        A player's candle.  Press R to roll all five dice.  From the dice you
        rolled you must set aside at least one, and you may set aside more:
        point at a die and press Enter.  The dice set aside add up to your
        flame.  Then either stop, and score your flame, or roll the dice that
        are left and set aside at least one of them again.  Go on until you
        stop or all five dice are set aside.  The moment your flame goes over
        24 the candle gutters and scores nothing, unless the five dice make a
        chandelier (see below).

        The scores of one candle are:
        """
    )
    d.blank()
    d.raw(
        """
        ┌──────────────────────────────────────┬────────┐
        │ Result of the candle                 │ Points │
        ├──────────────────────────────────────┼────────┤
        │ A flame of 1 to 23                   │ flame  │
        │ A flame of exactly 24                │   30   │
        │ A flame over 24 (the candle gutters) │    0   │
        │ All five dice alike, a chandelier    │   40   │
        └──────────────────────────────────────┴────────┘
"""
    )
    d.blank()
    d.prose(
        """
        A chandelier counts only when all five dice show the same number
        after they have all been set aside, whatever their total; five Sixes
        are a chandelier and not a guttered candle.

        After ten candles the player with the highest total wins.  This is
        the score sheet of a game against two computer players, as the
        program shows it at the end (it is wider than the window; press Right
        to see the later candles):
        """
    )
    d.blank()
    d.lines += tallow_sheet()
    d.blank()
    d.prose(
        """
        In a game for one player you play the ten candles alone and try for a
        place in the Hall of Fame.  A total of 250 is good; 300 is very good.
        """
    )


def gathering(d):
    section(d, "gathering")
    d.prose(
        """
        A rummy game for two to four players, with one pack of 52 cards and
        two jokers, called strays.  The aim is to be the first to lay out all
        your cards in gatherings.

        Gatherings.  A gathering is either a set of three or four cards of the
        same rank (7C 7D 7S) or a run of three or more cards of one suit in
        sequence (4H 5H 6H 7H).  Aces are low: A 2 3 is a run, Q K A is not.
        A stray may stand for any card in a gathering.

        The deal.  With two players each gets ten cards; with three or four,
        seven cards.  The rest form the stock, face down, and the top card of
        the stock is turned face up to start the discard pile.

        A turn has three parts:

        1. Draw one card, either the top card of the stock or the top card of
           the discard pile.

        2. If you wish, lay out new gatherings from your hand, and add cards
           to any gatherings on the table, your own or those of the others.
           Adding a card to another player's gathering is called visiting.

        3. Discard one card onto the discard pile.  You may not discard the
           card you took from the discard pile in the same turn.

        Claiming a stray.  If a stray on the table stands for a card that you
        hold, you may put that card in its place and take the stray into your
        hand, as long as you lay the stray out again in the same turn.

        Going out.  The hand ends when a player lays out or discards his last
        card.  A player may also knock (press K) instead of discarding, when
        the cards left in his hand count ten or less; then every player counts
        the cards left in hand, and the one with the lowest count wins the
        hand.  If the knocker does not have the lowest count, he is caught and
        scores nothing for the hand.

        Counting.  Cards left in the hand count: Ace 1, Two to Ten as marked,
        Jack, Queen and King 10, a stray 15.  The winner of the hand scores
        the counts of all the other hands, and 25 more for going out without
        knocking.  The first player to reach 150 points wins the game.

        If the stock runs out, the discard pile but its top card is shuffled
        and becomes the new stock.
        """
    )


LONG_COMMAND = (
    "        C:\\GAMES\\QUILLON> QUILLON /M /Q /F /NOMOUSE"
    " /HOF=D:\\SCORES\\QUILLON.HOF /NAME=\"Parlour Champion\""
)


def scoring(d):
    section(d, "scoring")
    d.prose(
        """
        Every game keeps the ten best results in its own Hall of Fame.  When
        a result is good enough, the program asks for your name (up to 20
        letters) and shows the table with your entry lit.  Choose Hall of
        Fame in the parlour menu to look at the tables at any time.

        What counts as a result:

        - Lantern Patience: the points of the game, finished or not.

        - Magpie: the points of your partnership minus the points of the
          other, at the end of a won game.

        - Ferrymen: 10 points for each of your crossings and 3 for each
          capture, minus 1 for every ten turns, in a won game.

        - Tallow Dice: the total of your ten candles.

        - Gathering: your points at the end of a won game.

        A result made with the computer players at Novice strength is marked
        N in the table, at Master strength M.  Results made with hints are
        marked H; the Hall of Fame is not impressed by them, but it records
        them all the same.

        The tables are kept in QUILLON.HOF.  To start the tables afresh,
        delete that file; the games make a new one when they need it.
        """
    )


def hints(d):
    section(d, "hints")
    d.prose(
        """
        Lantern Patience.  Look at the whole layout before the first move and
        find the Aces and Twos.  Empty a wick when you can, but do not fill it
        again in a hurry: an empty wick is worth more than a lantern.  The
        second, third and fourth lanterns come with the Fives, so the low
        cards are the key to the game.

        Magpie.  Count the trumps.  Thirteen of them are in play, and when
        you know where the last ones are, your high cards in the other suits
        become winners.  Keep the magpie's theft for a trick that matters:
        the theft can win a trick you would lose, and it takes the magpie
        from the dealer, who may have been counting on it.  When your partner
        has won the trick, do not waste a high card on it.

        Ferrymen.  Keep your back row filled for as long as you can; it stops
        the opponent crossing.  Move in pairs, so that a ferryman who is
        jumped can be avenged at once.  A piece in the river is safe only from
        pieces in the river: watch the squares on either bank.

        Tallow Dice.  With a flame of 20 and two dice left, a roll gutters
        only when both dice show 5 or 6, about one roll in nine; set aside the
        lower die and stop.  A flame of 24 is worth the risk only when you are
        behind.  Go for the chandelier only when the first roll gives you four
        dice alike.

        Gathering.  Watch the discard pile: what the others take tells you
        what they collect.  Lay out early against a strong player who may
        go out at any moment, and keep your high cards for as short a time as
        you can.  Knock only when you are fairly sure of the lowest count.
        """
    )


def trouble(d):
    section(d, "trouble")
    d.prose(
        """
        The colours are hard to read.  Start the games with QUILLON /M, or
        choose Options and Colours in the parlour menu and pick the
        monochrome set.  The games remember your choice.

        There is no sound, or too much.  Press S during a game, or start with
        QUILLON /Q.  The games use the PC speaker only.

        The mouse does not work.  Load your mouse driver before you start the
        games (see the manual of your mouse).  If the pointer jumps about,
        start with QUILLON /NOMOUSE and use the keys.

        "Not enough memory to start."  The games need 420K of free memory.
        Remove memory-resident programs, or start from a boot disk, and try
        again.  The DOS command MEM tells you how much memory is free.

        The Hall of Fame is not saved.  The disk is write-protected or full.
        Copy the games to a hard disk, or name another file for the tables
        on the command line.  All the switches can be given together, like
        this (the line is wider than the window):
        """
    )
    d.blank()
    d.lines.append(LONG_COMMAND)
    d.blank()
    d.prose(
        """
        The manual viewer says it cannot find MANUAL.TXT.  MANUAL.EXE must be
        started in the directory that holds MANUAL.TXT.  Change to that
        directory first, or copy the file there from the original disk.

        The viewer says the printer is out of paper or turned off.  Check
        that the printer is switched on, on line and loaded with paper, and
        that its cable is firmly seated.  Then press a key: the printing
        starts again from the first page.  Press Q to stop it.

        Some printed lines run past the edge of the paper.  A few lines of
        this manual, such as the score sheet, are wider than 80 columns.  Set
        your printer to its condensed type to print them whole; nothing of the
        rules is lost if you do not.
        """
    )


def register(d):
    section(d, "register")
    d.prose(
        """
        QUILLON PARLOR SET is shareware.  You may try it free of charge for
        thirty days, copy it for your friends, and pass it on through bulletin
        boards and user groups, as long as all six files go together and none
        of them is changed.  Disk vendors, please read VENDOR.DOC first.

        If you go on playing after thirty days, please register.  The
        registration costs $24.00 and brings you:

        - the registered version of all five games, without the reminder
          screen that greets you at the start and the end;

        - the bonus disk PARLOR EXTRAS with three further games: Bezel, a
          patience for two packs, Cribbage Lane and the board game Mill Wheel;

        - a printed copy of this manual;

        - help by letter or telephone for a year, and news of new games.

        To register, fill in the order form, the file ORDERFRM.TXT, and send
        it with your payment to Vesperline Software.  The easiest way to print
        it is from this viewer: press P, then 2.  You can also type COPY
        ORDERFRM.TXT PRN at the DOS prompt.
        """
    )
    d.blank()
    d.raw(
        """
        Vesperline Software
        Registration Desk
        P.O. Box 4127
        Harrowgate Falls, OR 97999
        U.S.A.

        Telephone (503) 555-0147, weekdays 9 to 5 Pacific time
        Bulletin board (503) 555-0148, 24 hours, 2400 to 14400 baud
"""
    )
    d.blank()
    d.prose(
        """
        Shareware lives on the honesty of its players.  Thank you for yours.
        """
    )


def credits(d):
    section(d, "credits")
    d.raw(
        """
  Program design and programming\tTobias Wrenfield
  Card faces and screens\t\tRen\u00e9e Castellan
  Sound\t\t\t\t\tJ\u00fcrgen Oberholz
  Rules, research and this manual\tMarguerite Ashby
  Manual viewer\t\t\t\tTobias Wrenfield
"""
    )
    d.blank()
    d.prose(
        """
        Our thanks to the members of the Thursday Night Parlour Club of
        Harrowgate Falls, who played every game a thousand times and found
        more ways to lose a Ferrymen game than we thought possible: Agnes
        Dunmore, Walter and Ida Fenwick, Lucas Harrowby, Peg O'Rourke and
        young Simon Tate, who beat the Master at Magpie twice in one night.

        The rules of Lantern Patience, Magpie, Ferrymen, Tallow Dice and
        Gathering as they are told here are those of QUILLON PARLOR SET.
        Parlour games were never written down the same way twice, and if your
        family played them otherwise, we should like to hear from you.
        """
    )
    d.blank()
    d.raw(
        """
                        Vesperline Software wishes you
                          many good evenings of play.

                              -- End of manual --
"""
    )


def build_manual():
    d = Document()
    contents_at = title_block(d)
    for part in (reading, about, needs, install, start, keys, lantern):
        part(d)
    for part in (magpie, ferrymen, tallow, gathering, scoring, hints):
        part(d)
    for part in (trouble, register, credits):
        part(d)
    rows = contents_rows(d)
    d.lines[contents_at : contents_at + len(rows)] = rows
    return d.lines


# ---------------------------------------------------------------------------
# ORDERFRM.TXT
# ---------------------------------------------------------------------------

CUT_LINE = "- - - - - - - - - - - - - - - - -  cut here  - - - - - - - - - - - - - - - - -"


def build_order_form():
    d = Document()
    d.lines += box(
        [
            "QUILLON PARLOR SET",
            "Registration and Order Form",
            "Version 1.00",
        ],
        50,
        13,
    )
    d.blank()
    d.prose(
        """
        Thank you for playing QUILLON PARLOR SET.  To register, print this
        form, fill it in and mail it with your payment to the address below.
        From the manual viewer, press P and then 2; at the DOS prompt, type
        COPY ORDERFRM.TXT PRN.  Orders are shipped within one week.
        """
    )
    d.blank()
    d.raw(
        """
        Vesperline Software, Registration Desk
        P.O. Box 4127, Harrowgate Falls, OR 97999, U.S.A.
        Telephone (503) 555-0147   Bulletin board (503) 555-0148
"""
    )
    d.blank()
    d.lines.append(CUT_LINE)
    d.blank()
    d.raw(
        """
  Name        ____________________________________________________________

  Company     ____________________________________________________________

  Address     ____________________________________________________________

              ____________________________________________________________

  City        ______________________________   State/Province  __________

  ZIP/Postal code  ______________   Country  _____________________________

  Telephone   (_______) __________________   Evenings?  [ ] yes  [ ] no

  Where did you get your copy of QUILLON PARLOR SET?

              ____________________________________________________________
"""
    )
    d.blank()
    d.raw(
        """
  Item\t\t\t\t\t\tEach\tQty\tAmount
  ────\t\t\t\t\t\t────\t───\t──────
  QUILLON PARLOR SET, registration\t\t24.00\t____\t________
  PARLOR EXTRAS bonus disk (with registration)\t free\t____\t________
  PARLOR EXTRAS alone, registered users\t\t 9.00\t____\t________
  Printed and bound manual, extra copy\t\t 6.00\t____\t________
  Site licence, each further computer\t\t 5.00\t____\t________

\t\t\t\t\t\tSubtotal\t________
"""
    )
    d.blank()
    d.raw(
        """
  Disk size:   [ ] 5.25-inch, 360K        [ ] 3.5-inch, 720K
"""
    )
    d.blank()
    d.raw(
        """
  Shipping and handling, one charge per order:
\tUnited States\t\t\t\t 3.00
\tCanada and Mexico\t\t\t 4.50
\tAll other countries (air mail)\t\t 8.00
\t\t\t\t\t\tShipping\t________

  Residents of Harrowgate County add 5% county tax:
\t\t\t\t\t\tTax\t\t________

\t\t\t\t\t\tTOTAL\t\t________
"""
    )
    d.blank()
    d.raw(
        """
  Payment, in U.S. dollars only:

  [ ] Check or money order, drawn on a U.S. bank and made payable to
      Vesperline Software.  Please do not send cash.

  [ ] Credit card     Card number  ____ ____ ____ ____    Expires  __ / __

      Name on card  ______________________________________________________
"""
    )
    d.blank()
    d.raw(
        """
  I have read the licence terms in VENDOR.DOC and agree to them.

  Signature  _____________________________________   Date  ____ / ____ / ____
"""
    )
    d.blank()
    d.raw(
        """
  Comments, wishes, new games you would like us to make:

  ____________________________________________________________________________

  ____________________________________________________________________________
"""
    )
    d.blank()
    d.lines.append(CUT_LINE)
    d.blank()
    d.prose(
        """
        Prices are good until December 31, 1995.  Dealers, user groups and
        schools: please write for our quantity prices.  Thank you for
        supporting shareware!
        """
    )
    return d.lines


def main():
    manual = build_manual()
    order = build_order_form()
    files = [("MANUAL.TXT", manual, 400, 650), ("ORDERFRM.TXT", order, 60, 120)]
    problems = []
    for name, lines, low, high in files:
        data = encode(lines)
        path = SAMPLES / name
        if "--check" in sys.argv:
            if not path.exists() or path.read_bytes() != data:
                problems.append(f"{name}: differs from what this script writes")
        else:
            SAMPLES.mkdir(exist_ok=True)
            path.write_bytes(data)
        if path.exists():
            problems += check(name, path.read_bytes(), low, high)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
