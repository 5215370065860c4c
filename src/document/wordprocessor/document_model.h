#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wordprocessor {

/// Character settings of a run of text. Sizes in half-points (24 = 12 pt).
struct CharacterFormat {
    std::string fontName = "Times New Roman";
    int halfPoints = 24;
    bool bold = false;
    bool noProof = false;           ///< passed over by the spelling and grammar checkers
    std::string language = "es-ES"; ///< the language tag, the document's own by default

    bool operator==(const CharacterFormat&) const = default;
};

/// Text typed with one character format. The text holds no CR: a TAB (9) is a tab stop and
/// an LF (10) a line break inside the paragraph. A page break is a run of its own, without text;
/// so are a field (its code, its text the result shown until the word processor updates it)
/// and a bookmark (its name, marking the place between the runs around it).
struct Run {
    std::string text; // UTF-8
    CharacterFormat format;
    bool pageBreak = false;     ///< a page break, where the text after it starts a new page
    std::string fieldCode = {}; ///< not empty: a field
    std::string bookmark = {};  ///< not empty: a bookmark
};

/// How a section begins.
enum class SectionKind { NextPage, OddPage, Continuous };

/// Page of a section of the document, in twips. A new document is A4 with margins of
/// 2.5 cm top and bottom and 3 cm left and right, in one column.
struct PageSetup {
    int widthTwips = 11906;
    int heightTwips = 16838;
    int leftMarginTwips = 1701;
    int rightMarginTwips = 1701;
    int topMarginTwips = 1417;
    int bottomMarginTwips = 1417;
    int columnCount = 1;
    bool lineBetweenColumns = false;
    int footerDistanceTwips = 708;
    SectionKind kind = SectionKind::NextPage;
    /// Whether the section's pages are numbered again from `firstPageNumber`, rather than on
    /// from the section before.
    bool restartPageNumbers = false;
    int firstPageNumber = 1;
    /// The footer the section shows, an index into Document::footers; none when no section has
    /// one yet.
    std::optional<std::size_t> footer = std::nullopt;
    /// Whether `footer` is the one of the section before, shown until the section has its own.
    bool footerLinked = false;
};

/// A paragraph with its spacing below and its left indent, in twips (1/20 point), and whether
/// it keeps with the next paragraph on one page.
struct Paragraph {
    Paragraph() = default;
    Paragraph(int spaceAfterTwips, int leftIndentTwips, std::vector<Run> runs,
              bool keepWithNext = false)
        : spaceAfterTwips(spaceAfterTwips), leftIndentTwips(leftIndentTwips), runs(std::move(runs)),
          keepWithNext(keepWithNext) {}

    int spaceAfterTwips = 0;
    int leftIndentTwips = 0;
    std::vector<Run> runs;
    /// The character format of the paragraph mark of a paragraph ended while empty: the format
    /// in force when it ended, which gives the empty line its height. None for a paragraph with
    /// text, whose mark takes the format of its last run.
    std::optional<CharacterFormat> emptyMarkFormat = std::nullopt;
    bool keepWithNext = false;
    /// The indent of the first line against the left indent (negative: hanging), in twips.
    int firstLineIndentTwips = 0;
    /// Left tab stops, in twips from the left margin, in order.
    std::vector<int> tabStopsTwips = {};
    bool centered = false;
    /// When the paragraph is the last of a section (it ends with a section break), the page of
    /// that section; the next section starts on a new page.
    std::optional<PageSetup> sectionEnd = std::nullopt;
};

/// One cell of a table: a paragraph or more.
struct TableCell {
    std::vector<Paragraph> paragraphs{Paragraph{}};
};

/// A table standing in the text before the paragraph `beforeParagraph` of its document (there
/// is always a paragraph after a table). Every row has `columnCount` cells.
struct Table {
    std::size_t beforeParagraph = 0;
    int columnCount = 1;
    std::vector<std::vector<TableCell>> rows;
    bool borders = false; ///< a single line around every cell
    /// The rows repeated at the top of every page the table runs onto: the first rows marked
    /// so, from the first on.
    std::vector<bool> headerRows = {};
};

/// The footer of a section: a paragraph or more.
struct Footer {
    std::vector<Paragraph> paragraphs{Paragraph{}};
};

/// A whole document. It always holds at least one paragraph, the last, which is the one of the
/// insertion point unless that is in a table. Tables are in the order they stand in the text.
struct Document {
    PageSetup page; ///< of the last section, the one that the insertion point is in
    std::vector<Paragraph> paragraphs{Paragraph{}};
    std::vector<Table> tables;
    std::vector<Footer> footers = {};
};

/// What a .docx says of itself in its core properties: the title that a word processor shows and
/// offers as the file name when the document is saved, and when it was made. An empty title and
/// no time: no core properties at all.
struct CoreProperties {
    std::string title;                       // UTF-8
    std::optional<std::time_t> created = {}; ///< also the last change
};

} // namespace wordprocessor
