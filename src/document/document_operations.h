#pragma once

#include <cstdint>
#include <string>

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
    /// a new page and a new section, whose page layout (its columns) can then be set apart; it
    /// starts with the layout of the section before.
    virtual void InsertSectionBreak() = 0;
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
