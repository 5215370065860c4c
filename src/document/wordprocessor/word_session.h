#pragma once

#include "document_model.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wordprocessor {

/// A cell of a document's table: table, row and column, from 0.
struct CellPlace {
    std::size_t table = 0;
    std::size_t row = 0;
    std::size_t column = 0;
};

/// What one embedded word processor application holds: its documents, each with the character
/// format of the text typed next and its insertion point, and whether the application has been
/// made visible. The insertion point of a document is at the end of its last paragraph, or at
/// the end of a table cell after a table was added.
class WordSession {
public:
    /// Opens a new document, one empty paragraph with the document defaults, and makes it the
    /// active one. Its typing format is the default character format.
    void addDocument();

    /// The active document, the one opened last; none before the first `addDocument`.
    std::optional<std::size_t> activeDocument() const;

    const std::vector<Document>& documents() const { return m_documents; }
    Document& document(std::size_t index) { return m_documents.at(index); }

    /// The character format that the text typed next into a document takes.
    CharacterFormat& typingFormat(std::size_t index) { return stateOf(index).format; }

    /// The paragraph that holds a document's insertion point.
    Paragraph& insertionParagraph(std::size_t index);

    /// The cell that holds a document's insertion point; none outside a table.
    std::optional<CellPlace> insertionCell(std::size_t index) const;

    /// Types at a document's insertion point in its typing format. Every CR (13) ends the
    /// paragraph (an empty one keeps the typing format for its mark) and opens a new one with
    /// the same settings; TAB, LF, a form feed and every other
    /// character stay in the run text. Text that continues the last run in the same format
    /// joins that run.
    void typeText(std::size_t index, std::string_view text);

    /// Puts a page break at the insertion point, in its paragraph: the text typed next starts
    /// the new page.
    void insertPageBreak(std::size_t index);

    /// Ends the paragraph of the insertion point, which must not be in a table or a footer, with
    /// a section break: that paragraph closes a section of the page setup in force, and the new
    /// paragraph starts a new section of that kind, with the same setup until it is changed and
    /// the footer of the section before. False in a table or a footer.
    bool insertSectionBreak(std::size_t index, SectionKind kind = SectionKind::NextPage);

    /// Moves the insertion point to the end of the footer of its section, made empty when the
    /// document has none yet. False in a table or in a footer already.
    bool editFooter(std::size_t index);
    /// Whether the insertion point is in a footer.
    bool inFooter(std::size_t index) const { return m_states.at(index).footer.has_value(); }
    /// In a footer: unlinked from the section before, the section keeps a copy of the footer it
    /// showed; linking again is refused (false) unless it is linked already. False outside a
    /// footer.
    bool setFooterLinkedToPrevious(std::size_t index, bool linked);
    /// In a footer: leaves it one empty paragraph. False outside a footer.
    bool clearFooter(std::size_t index);
    /// Back from a footer to the end of the text. False outside a footer.
    bool endFooterEditing(std::size_t index);
    /// Puts a field at the insertion point in the typing format, showing "1" until it is
    /// updated. False for an empty code.
    bool insertField(std::size_t index, std::string_view code);
    /// Puts a bookmark at the insertion point. False for a name that is not a letter followed by
    /// letters, digits and "_" (40 at most), or one the document has already.
    bool addBookmark(std::size_t index, std::string_view name);

    /// Adds a table of empty cells at the insertion point, which must not be in a table: a
    /// paragraph that holds text is ended first, and the table stands before the paragraph of
    /// the insertion point. Every cell takes that paragraph's settings; the insertion point
    /// moves into the first cell. The table's index, or none when the insertion point is in a
    /// table already or a count is below 1.
    std::optional<std::size_t> addTable(std::size_t index, int rows, int columns);

    /// Moves the insertion point on to the next cell, row by row; from the last cell a new row
    /// of empty cells is added, as Word does. False outside a table.
    bool moveToNextCell(std::size_t index);

    /// Moves the insertion point to the end of the document's last paragraph.
    void moveToDocumentEnd(std::size_t index);

    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

private:
    struct DocumentState {
        CharacterFormat format;
        std::optional<CellPlace> cell;
        std::optional<std::size_t> footer; ///< the footer being edited
        std::vector<std::string> bookmarks;
    };
    DocumentState& stateOf(std::size_t index) { return m_states.at(index); }
    std::vector<Paragraph>& insertionParagraphs(std::size_t index);

    std::vector<Document> m_documents;
    std::vector<DocumentState> m_states;
    bool m_visible = false;
};

} // namespace wordprocessor
