#pragma once

#include <cstdint>
#include <string>

/// How a section starts after a section break: on a new page, on the next odd (right-hand)
/// page, leaving a blank page when needed, or on the same page (continuous).
enum class SectionStart { NewPage, OddPage, Continuous };

/// The alignment of a paragraph.
enum class ParagraphAlignment { Left, Center };

/// The ordered operations that make an exam document. The composer sends them and never
/// looks at a result; an implementation drops whatever it cannot carry out.
/// Lengths are in points.
class DocumentOperations {
public:
    virtual ~DocumentOperations() = default;

    virtual void CreateApplication() = 0;
    virtual void AddDocument() = 0;
    virtual void ShowApplication() = 0;
    virtual void SetColumnCount(std::int16_t count) = 0;
    virtual void SetLineBetweenColumns(bool on) = 0;
    virtual void SetLeftMargin(std::int16_t points) = 0;
    virtual void SetRightMargin(std::int16_t points) = 0;
    virtual void SetTopMargin(std::int16_t points) = 0;
    virtual void SetBottomMargin(std::int16_t points) = 0;
    virtual void SetSpaceAfter(std::int16_t points) = 0;
    virtual void SetLeftIndent(std::int16_t points) = 0;
    virtual void SetBold(bool on) = 0;
    virtual void SetFontName(const std::string& name) = 0;
    /// The size as text, unchanged; the word processor reads it as a number of points.
    virtual void SetFontSize(const std::string& sizeText) = 0;
    /// Types at the insertion point; every CR (13) in the text ends the paragraph.
    virtual void TypeText(const std::string& text) = 0;
    /// Keeps the paragraph that holds the insertion point on the same page (and column) as the
    /// next one; the paragraphs made after it by a CR carry the setting on.
    virtual void SetKeepWithNext(bool on) = 0;
    /// Ends the paragraph of the insertion point with a section break: what is typed next starts
    /// a new section, as `start` says, whose page layout (its columns, its footer, its page
    /// numbers) can then be set apart; it starts with the layout of the section before, its
    /// footer the same as the one before.
    virtual void InsertSectionBreak(SectionStart start) = 0;
    /// The indent of the first line of the paragraph of the insertion point against its left
    /// indent; negative for a hanging indent.
    virtual void SetFirstLineIndent(std::int16_t points) = 0;
    /// Removes every tab stop set in the paragraph of the insertion point.
    virtual void ClearTabStops() = 0;
    /// Adds a left tab stop at `points` from the left margin to the paragraph of the insertion
    /// point.
    virtual void AddTabStop(std::int16_t points) = 0;
    virtual void SetAlignment(ParagraphAlignment alignment) = 0;
    /// Whether the spelling and grammar checkers pass over the text typed next.
    virtual void SetNoProofing(bool on) = 0;
    /// The language of the text typed next, as a Windows language identifier (3082: Spanish,
    /// Spain).
    virtual void SetLanguage(std::int16_t languageId) = 0;
    /// The distance of the footer from the bottom edge of the page, for the whole document.
    virtual void SetFooterDistance(std::int16_t points) = 0;
    /// Moves the insertion point into the footer of the section it is in (the footer of every
    /// page of that section), at its end; what is typed and set next goes there.
    virtual void EditFooter() = 0;
    /// While in a footer: whether the section shows the footer of the section before. Unlinked,
    /// it keeps a copy of what it showed.
    virtual void SetFooterLinkedToPrevious(bool on) = 0;
    /// While in a footer: empties it.
    virtual void ClearFooter() = 0;
    /// While in a footer: the pages of its section are numbered from 1 again.
    virtual void RestartPageNumbers() = 0;
    /// Inserts a field at the insertion point, given by its code ("PAGE", "PAGEREF Fin \h").
    virtual void InsertField(const std::string& code) = 0;
    /// Moves the insertion point from a footer back to the text, where it was.
    virtual void EndFooterEditing() = 0;
    /// Marks the insertion point with a bookmark of that name (letters, digits and "_", a
    /// letter first), which a PAGEREF field can name.
    virtual void AddBookmark(const std::string& name) = 0;
    /// In a table: whether the row of the insertion point is repeated at the top of every page
    /// the table runs onto (from the first row on).
    virtual void SetRowRepeatsAsHeader(bool on) = 0;
    /// Adds a table of `rows` by `columns` empty cells, with borders, at the insertion point,
    /// which moves into its first cell. Its cells take the settings of the paragraph where it
    /// was added.
    virtual void AddTable(std::int16_t rows, std::int16_t columns) = 0;
    /// Moves the insertion point on to the next cell of the table, row by row.
    virtual void MoveToNextCell() = 0;
    /// Moves the insertion point to the end of the document, after a table just typed.
    virtual void MoveToDocumentEnd() = 0;
    virtual void ReleaseApplication() = 0;
};
