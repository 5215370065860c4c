#pragma once

#include "document/document_operations.h"
#include "docx_writer.h"
#include "word_session.h"

#include <optional>
#include <string>

namespace wordprocessor {

class ByteSink;

/// One new document of the embedded word processor, made through DocumentOperations directly
/// instead of by member name, and written as a .docx into a sink while it is made: a paragraph
/// goes out as soon as it is ended, so the document is never held whole. Every operation takes
/// the values the embedded "Word.application" takes and changes the document as its member
/// does, so the same operations give the same bytes as composing through WordAutomation and
/// writing the document that application made. A table goes out once the insertion point has
/// left it, with the page setup then in force.
///
/// As there, operations before `CreateApplication` and `AddDocument` or after
/// `ReleaseApplication` are dropped (Word has no selection then). One document only: a second
/// `AddDocument` is dropped too. Showing the application changes nothing in the document.
class StreamedDocument final : public DocumentOperations {
public:
    explicit StreamedDocument(ByteSink& sink);

    void CreateApplication() override;
    void AddDocument() override;
    void ShowApplication() override;
    void SetColumnCount(std::int16_t count) override;
    void SetLineBetweenColumns(bool on) override;
    void SetLeftMargin(std::int16_t points) override;
    void SetRightMargin(std::int16_t points) override;
    void SetTopMargin(std::int16_t points) override;
    void SetBottomMargin(std::int16_t points) override;
    void SetSpaceAfter(std::int16_t points) override;
    void SetLeftIndent(std::int16_t points) override;
    void SetBold(bool on) override;
    void SetFontName(const std::string& name) override;
    void SetFontSize(const std::string& sizeText) override;
    void TypeText(const std::string& text) override;
    void SetKeepWithNext(bool on) override;
    void InsertSectionBreak(SectionStart start) override;
    void SetFirstLineIndent(std::int16_t points) override;
    void ClearTabStops() override;
    void AddTabStop(std::int16_t points) override;
    void SetAlignment(ParagraphAlignment alignment) override;
    void SetNoProofing(bool on) override;
    void SetLanguage(std::int16_t languageId) override;
    void SetFooterDistance(std::int16_t points) override;
    void EditFooter() override;
    void SetFooterLinkedToPrevious(bool on) override;
    void ClearFooter() override;
    void RestartPageNumbers() override;
    void InsertField(const std::string& code) override;
    void EndFooterEditing() override;
    void AddBookmark(const std::string& name) override;
    void SetRowRepeatsAsHeader(bool on) override;
    void AddTable(std::int16_t rows, std::int16_t columns) override;
    void MoveToNextCell() override;
    void MoveToDocumentEnd() override;
    void ReleaseApplication() override;

    /// Writes the rest of the .docx: the paragraph of the insertion point, the page and the
    /// parts after the text. False when no document was added, the container could not be made
    /// or the sink refused bytes; what the sink got is then not a whole .docx.
    bool finish();

private:
    enum class Stage { NoApplication, NoDocument, Document, Released };

    bool hasDocument() const { return m_stage == Stage::Document; }
    void setMargin(int PageSetup::*margin, std::int16_t points);
    /// Hands every ended paragraph, and every table before the insertion point's paragraph, to
    /// the stream and forgets them; nothing while the insertion point is in a table.
    void streamEndedParagraphs();

    DocxStream m_stream;
    WordSession m_session;
    Stage m_stage = Stage::NoApplication;
    bool m_documentAdded = false;
    bool m_streamFailed = false;
    // The font size sent last and what it gave: the composer sends the same few texts again
    // and again.
    std::optional<std::string> m_sizeText;
    std::optional<int> m_halfPoints;
};

} // namespace wordprocessor
