#pragma once

#include "document/document_operations.h"

#include <cstdint>
#include <string>

/// Hands every operation on to another set of operations that the test keeps (a recording),
/// so that the screens can own and release the one they are given.
class ForwardingDocumentOperations final : public DocumentOperations {
public:
    explicit ForwardingDocumentOperations(DocumentOperations& to) : m_to(to) {}
    void CreateApplication() override { m_to.CreateApplication(); }
    void AddDocument() override { m_to.AddDocument(); }
    void ShowApplication() override { m_to.ShowApplication(); }
    void SetColumnCount(std::int16_t count) override { m_to.SetColumnCount(count); }
    void SetLineBetweenColumns(bool on) override { m_to.SetLineBetweenColumns(on); }
    void SetLeftMargin(std::int16_t points) override { m_to.SetLeftMargin(points); }
    void SetRightMargin(std::int16_t points) override { m_to.SetRightMargin(points); }
    void SetTopMargin(std::int16_t points) override { m_to.SetTopMargin(points); }
    void SetBottomMargin(std::int16_t points) override { m_to.SetBottomMargin(points); }
    void SetSpaceAfter(std::int16_t points) override { m_to.SetSpaceAfter(points); }
    void SetLeftIndent(std::int16_t points) override { m_to.SetLeftIndent(points); }
    void SetBold(bool on) override { m_to.SetBold(on); }
    void SetFontName(const std::string& name) override { m_to.SetFontName(name); }
    void SetFontSize(const std::string& sizeText) override { m_to.SetFontSize(sizeText); }
    void TypeText(const std::string& text) override { m_to.TypeText(text); }
    void SetKeepWithNext(bool on) override { m_to.SetKeepWithNext(on); }
    void InsertSectionBreak(SectionStart start) override { m_to.InsertSectionBreak(start); }
    void SetFirstLineIndent(std::int16_t points) override { m_to.SetFirstLineIndent(points); }
    void ClearTabStops() override { m_to.ClearTabStops(); }
    void AddTabStop(std::int16_t points) override { m_to.AddTabStop(points); }
    void SetAlignment(ParagraphAlignment alignment) override { m_to.SetAlignment(alignment); }
    void SetNoProofing(bool on) override { m_to.SetNoProofing(on); }
    void SetLanguage(std::int16_t languageId) override { m_to.SetLanguage(languageId); }
    void SetFooterDistance(std::int16_t points) override { m_to.SetFooterDistance(points); }
    void EditFooter() override { m_to.EditFooter(); }
    void SetFooterLinkedToPrevious(bool on) override { m_to.SetFooterLinkedToPrevious(on); }
    void ClearFooter() override { m_to.ClearFooter(); }
    void RestartPageNumbers() override { m_to.RestartPageNumbers(); }
    void InsertField(const std::string& code) override { m_to.InsertField(code); }
    void EndFooterEditing() override { m_to.EndFooterEditing(); }
    void AddBookmark(const std::string& name) override { m_to.AddBookmark(name); }
    void SetRowRepeatsAsHeader(bool on) override { m_to.SetRowRepeatsAsHeader(on); }
    void AddTable(std::int16_t rows, std::int16_t columns) override {
        m_to.AddTable(rows, columns);
    }
    void MoveToNextCell() override { m_to.MoveToNextCell(); }
    void MoveToDocumentEnd() override { m_to.MoveToDocumentEnd(); }
    void ReleaseApplication() override { m_to.ReleaseApplication(); }

private:
    DocumentOperations& m_to;
};
