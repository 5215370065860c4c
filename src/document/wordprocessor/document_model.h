#pragma once

#include <optional>
#include <string>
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
/// an LF (10) a line break inside the paragraph.
struct Run {
    std::string text; // UTF-8
    CharacterFormat format;
};

/// A paragraph with its spacing below and its left indent, in twips (1/20 point).
struct Paragraph {
    int spaceAfterTwips = 0;
    int leftIndentTwips = 0;
    std::vector<Run> runs;
    /// The character format of the paragraph mark of a paragraph ended while empty: the format
    /// in force when it ended, which gives the empty line its height. None for a paragraph with
    /// text, whose mark takes the format of its last run.
    std::optional<CharacterFormat> emptyMarkFormat = std::nullopt;
};

/// Page of the document's single section, in twips. A new document is A4 with margins of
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

/// A whole document. It always holds at least one paragraph: the one of the insertion point,
/// which is the last.
struct Document {
    PageSetup page;
    std::vector<Paragraph> paragraphs{Paragraph{}};
};

} // namespace wordprocessor
