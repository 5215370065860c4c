#pragma once

#include <cstddef>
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

    bool operator==(const CharacterFormat&) const = default;
};

/// Text typed with one character format. The text holds no CR: a TAB (9) is a tab stop and
/// an LF (10) a line break inside the paragraph. A page break is a run of its own, without text.
struct Run {
    std::string text; // UTF-8
    CharacterFormat format;
    bool pageBreak = false; ///< a page break, where the text after it starts a new page
};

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
};

/// A whole document. It always holds at least one paragraph, the last, which is the one of the
/// insertion point unless that is in a table. Tables are in the order they stand in the text.
struct Document {
    PageSetup page; ///< of the last section, the one that the insertion point is in
    std::vector<Paragraph> paragraphs{Paragraph{}};
    std::vector<Table> tables;
};

} // namespace wordprocessor
