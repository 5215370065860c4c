#pragma once

#include "automation/object.h"
#include "document_operations.h"

#include <functional>

/// Carries every document operation out on a word processor reached by member name.
/// Each operation walks its path afresh from the application reference (a property read for
/// every member but the last, then a put or a call) and releases what it read; nothing but the
/// application reference is held between operations. Every failure is dropped silently: an
/// empty reference (before CreateApplication, after it failed, after ReleaseApplication), a
/// read along the path, or the final put or call ends that operation alone.
class WordAutomation final : public DocumentOperations {
public:
    using ApplicationFactory = std::function<automation::ObjectPtr()>;

    /// By default the application is a new object of "Word.application"; the factory returns
    /// nullptr when no word processor answers.
    explicit WordAutomation(ApplicationFactory createApplication = {});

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

private:
    ApplicationFactory m_createApplication;
    automation::ObjectPtr m_application;
};
