#pragma once

#include "document/document_operations.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// Records every operation as one line of text, in the order received, so that a whole
/// sequence can be compared against a short table:
///
///     CreateApplication()
///     SetColumnCount(2)
///     InsertSectionBreak(OddPage)
///     SetBold(true)
///     SetFontName("Arial")
///     TypeText("a)\t ¿Qué?\r")
///
/// Texts are quoted; a backslash, a double quote and every control character are written as
/// escapes (\\, \", \r, \n, \t, \xNN), so a line never holds a line end. Other characters,
/// UTF-8 included, stand as they are.
class RecordingDocumentOperations final : public DocumentOperations {
public:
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

    /// One line per operation received so far.
    const std::vector<std::string>& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

    /// A text as it appears inside a recorded line, quotes included: "a\tb" for a, TAB, b.
    static std::string quoted(std::string_view text);

private:
    void record(std::string line) { m_lines.push_back(std::move(line)); }

    std::vector<std::string> m_lines;
};

/// Counts operations and typed characters and keeps nothing else: for benchmarks and for
/// checks on the size of a long sequence.
class CountingDocumentOperations final : public DocumentOperations {
public:
    void CreateApplication() override { ++m_operations; }
    void AddDocument() override { ++m_operations; }
    void ShowApplication() override { ++m_operations; }
    void SetColumnCount(std::int16_t) override { ++m_operations; }
    void SetLineBetweenColumns(bool) override { ++m_operations; }
    void SetLeftMargin(std::int16_t) override { ++m_operations; }
    void SetRightMargin(std::int16_t) override { ++m_operations; }
    void SetTopMargin(std::int16_t) override { ++m_operations; }
    void SetBottomMargin(std::int16_t) override { ++m_operations; }
    void SetSpaceAfter(std::int16_t) override { ++m_operations; }
    void SetLeftIndent(std::int16_t) override { ++m_operations; }
    void SetBold(bool) override { ++m_operations; }
    void SetFontName(const std::string&) override { ++m_operations; }
    void SetFontSize(const std::string&) override { ++m_operations; }
    void TypeText(const std::string& text) override {
        ++m_operations;
        m_typedCharacters += text.size();
    }
    void SetKeepWithNext(bool) override { ++m_operations; }
    void InsertSectionBreak(SectionStart) override { ++m_operations; }
    void SetFirstLineIndent(std::int16_t) override { ++m_operations; }
    void ClearTabStops() override { ++m_operations; }
    void AddTabStop(std::int16_t) override { ++m_operations; }
    void SetAlignment(ParagraphAlignment) override { ++m_operations; }
    void SetNoProofing(bool) override { ++m_operations; }
    void SetLanguage(std::int16_t) override { ++m_operations; }
    void SetFooterDistance(std::int16_t) override { ++m_operations; }
    void EditFooter() override { ++m_operations; }
    void SetFooterLinkedToPrevious(bool) override { ++m_operations; }
    void ClearFooter() override { ++m_operations; }
    void RestartPageNumbers() override { ++m_operations; }
    void InsertField(const std::string& code) override {
        ++m_operations;
        m_typedCharacters += code.size();
    }
    void EndFooterEditing() override { ++m_operations; }
    void AddBookmark(const std::string&) override { ++m_operations; }
    void SetRowRepeatsAsHeader(bool) override { ++m_operations; }
    void AddTable(std::int16_t, std::int16_t) override { ++m_operations; }
    void MoveToNextCell() override { ++m_operations; }
    void MoveToDocumentEnd() override { ++m_operations; }
    void ReleaseApplication() override { ++m_operations; }

    /// Operations received so far.
    std::size_t operations() const { return m_operations; }
    /// Bytes of all texts typed so far.
    std::size_t typedCharacters() const { return m_typedCharacters; }

private:
    std::size_t m_operations = 0;
    std::size_t m_typedCharacters = 0;
};
