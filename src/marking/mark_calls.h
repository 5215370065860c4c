#pragma once

#include <span>

/// What a circle or a box holds, by its darkness against the page's own.
enum class MarkCall { Empty, Filled, Doubtful };

/// The ink inside a circle of a 1-bit scan: into how many separate pieces it falls, and whether
/// any of it is solid (wider than a line's one or two pixels: a speck's or a blot's middle).
struct InkPieces {
    int pieces = -1; ///< -1: not measured (not a 1-bit scan, or the disc not wholly in it)
    bool solid = false;
};

struct CircleCall {
    MarkCall call = MarkCall::Empty;
    double confidence = 1; ///< 0.5 to 1 for a filled or empty call; below 0.5 for a doubtful one
    double fill = 0;       ///< the darkness between the page's empty (0) and filled (1) circles
    InkPieces ink;         ///< on a 1-bit scan, the shape of the circle's ink; else not measured
};

/// A page's own levels: how dark its empty circles are and how dark its filled ones.
struct InkLevels {
    double empty = 0;
    double filled = 0.8;
    /// Below this share of the way from empty to filled a circle is surely empty: six times
    /// the spread of the page's empty circles, from 4 % (a clean 1-bit scan, where a faint
    /// mark's last traces are all there is) to 10 % (a noisy photo).
    double emptyBelow = 0.10;
};

/// The levels of a page from the darkness of all its circles (most of them empty, whatever the
/// student did) and of its printed corner marks. The filled level is the median of the circles
/// clearly darker than the empty ones; with fewer than three of those (a sheet left blank, or
/// nearly), a pen's darkness below the printed ink's stands in.
InkLevels PageInkLevels(std::span<const double> darkness, double printedInk);

/// A circle's call: filled from 45 % of the way to the filled level, empty below the page's
/// `emptyBelow`, doubtful between, so a tick, a cross or a light fill is never taken as empty in
/// silence, and a dot beside is never taken as a mark.
CircleCall CallCircle(double darkness, const InkLevels& levels);

/// The calls of one row of circles (a question's answers, or a digit's values), where a mark
/// is meant as one: a lone doubtful circle in a row whose other circles are all surely empty
/// is the student's mark (a tick, a cross, a light or half fill) and is called filled when it
/// is twice as far up as the page's `emptyBelow` (8 % at least, 18 % at most: on a clean scan
/// a light mark that a 1-bit scan has thinned is still far above the empty circles); beside
/// circles surely filled, a doubtful one from 25 % up is a second mark (the row then holds
/// several) when the rest are surely empty, and so are two doubtful ones from 25 % up in a row
/// otherwise surely empty.
///
/// On a 1-bit scan the shape of the ink decides the faint ones (under a tenth of the way up):
/// - a solid piece is a speck (dust on the glass, a dot of toner): beside another circle marked
///   from 25 % up it is empty, and alone in its row it stays doubtful, never a mark;
/// - thin pieces, two or more, are what a 1-bit scan keeps of a light pen's strokes: a lone
///   doubtful circle with them is the student's mark, and so is a lone circle with three or
///   more from 2.5 % up in a row whose other circles hold next to no ink (below 1.5 %): on such
///   a scan the empty circles, their printed letters, read below 2 %. Such a lone circle from
///   2 % up with fewer thin pieces is doubtful: what is left of a light mark whose strokes the
///   scan all but lost, or a hair, for the teacher to look at.
void CallRow(std::span<CircleCall*> row, const InkLevels& levels);
