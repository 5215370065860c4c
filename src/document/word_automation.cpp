#include "word_automation.h"

#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace {

using automation::ObjectPtr;
using automation::Value;

// Word's constants: WdBreakType, WdUnits wdCell and wdStory, WdParagraphAlignment, WdViewType
// wdPrintView, WdSeekView, WdFieldType wdFieldEmpty.
constexpr std::int16_t WdSectionBreakNextPage = 2;
constexpr std::int16_t WdSectionBreakContinuous = 3;
constexpr std::int16_t WdSectionBreakOddPage = 5;
constexpr std::int16_t WdAlignParagraphLeft = 0;
constexpr std::int16_t WdAlignParagraphCenter = 1;
constexpr std::int16_t WdPrintView = 3;
constexpr std::int16_t WdSeekMainDocument = 0;
constexpr std::int16_t WdSeekPrimaryFooter = 4;
constexpr std::int16_t WdFieldEmpty = -1;
constexpr std::int16_t WdCell = 12;
constexpr std::int16_t WdStory = 6;

// The objects along a path, read afresh for every operation and released when it ends.
// nullptr as soon as one read fails.
ObjectPtr walk(const ObjectPtr& application, std::initializer_list<std::string_view> path) {
    if (!application || path.size() == 0)
        return application;
    const auto* member = path.begin();
    ObjectPtr current = application->getProperty(*member);
    for (++member; current && member != path.end(); ++member)
        current = current->getProperty(*member);
    return current;
}

// Whether the value was taken; a caller of one step drops the answer.
bool put(const ObjectPtr& application, std::initializer_list<std::string_view> path,
         std::string_view member, Value value) {
    if (ObjectPtr target = walk(application, path))
        return target->putProperty(member, value);
    return false;
}

// Whether the call went through; its result is dropped.
bool call(const ObjectPtr& application, std::initializer_list<std::string_view> path,
          std::string_view member, std::span<const Value> arguments) {
    if (ObjectPtr target = walk(application, path))
        return target->callMethod(member, arguments);
    return false;
}

} // namespace

WordAutomation::WordAutomation(ApplicationFactory createApplication)
    : m_createApplication(std::move(createApplication)) {
    if (!m_createApplication)
        m_createApplication = [] { return automation::CreateObject("Word.application"); };
}

void WordAutomation::CreateApplication() {
    // Without a word processor the reference stays empty and every later operation does nothing.
    m_application = m_createApplication();
}

void WordAutomation::AddDocument() {
    call(m_application, {"Documents"}, "Add", {});
}

void WordAutomation::ShowApplication() {
    put(m_application, {}, "Visible", true);
}

void WordAutomation::SetColumnCount(std::int16_t count) {
    const std::array<Value, 1> arguments{count};
    call(m_application, {"selection", "PageSetup", "TextColumns"}, "SetCount", arguments);
}

void WordAutomation::SetLineBetweenColumns(bool on) {
    put(m_application, {"selection", "PageSetup", "TextColumns"}, "LineBetween", on);
}

void WordAutomation::SetLeftMargin(std::int16_t points) {
    put(m_application, {"ActiveDocument", "PageSetup"}, "LeftMargin", points);
}

void WordAutomation::SetRightMargin(std::int16_t points) {
    put(m_application, {"ActiveDocument", "PageSetup"}, "rightMargin", points);
}

void WordAutomation::SetTopMargin(std::int16_t points) {
    put(m_application, {"ActiveDocument", "PageSetup"}, "topmargin", points);
}

void WordAutomation::SetBottomMargin(std::int16_t points) {
    put(m_application, {"ActiveDocument", "PageSetup"}, "bottommargin", points);
}

void WordAutomation::SetSpaceAfter(std::int16_t points) {
    put(m_application, {"selection", "ParagraphFormat"}, "Spaceafter", points);
}

void WordAutomation::SetLeftIndent(std::int16_t points) {
    put(m_application, {"selection", "ParagraphFormat"}, "LeftIndent", points);
}

void WordAutomation::SetBold(bool on) {
    put(m_application, {"selection", "Font"}, "Bold", on);
}

void WordAutomation::SetFontName(const std::string& name) {
    put(m_application, {"selection", "Font"}, "Name", name);
}

void WordAutomation::SetFontSize(const std::string& sizeText) {
    // The size goes as the text the user wrote; the word processor reads the number.
    put(m_application, {"selection", "Font"}, "Size", sizeText);
}

void WordAutomation::TypeText(const std::string& text) {
    const std::array<Value, 1> arguments{text};
    call(m_application, {"selection"}, "TypeText", arguments);
}

void WordAutomation::SetKeepWithNext(bool on) {
    put(m_application, {"selection", "ParagraphFormat"}, "KeepWithNext", on);
}

void WordAutomation::InsertSectionBreak(SectionStart start) {
    const std::int16_t type = start == SectionStart::OddPage      ? WdSectionBreakOddPage
                              : start == SectionStart::Continuous ? WdSectionBreakContinuous
                                                                  : WdSectionBreakNextPage;
    const std::array<Value, 1> arguments{type};
    call(m_application, {"selection"}, "InsertBreak", arguments);
}

void WordAutomation::SetFirstLineIndent(std::int16_t points) {
    put(m_application, {"selection", "ParagraphFormat"}, "FirstLineIndent", points);
}

void WordAutomation::ClearTabStops() {
    call(m_application, {"selection", "ParagraphFormat", "TabStops"}, "ClearAll", {});
}

void WordAutomation::AddTabStop(std::int16_t points) {
    const std::array<Value, 1> arguments{points};
    call(m_application, {"selection", "ParagraphFormat", "TabStops"}, "Add", arguments);
}

void WordAutomation::SetAlignment(ParagraphAlignment alignment) {
    const std::int16_t value =
        alignment == ParagraphAlignment::Center ? WdAlignParagraphCenter : WdAlignParagraphLeft;
    put(m_application, {"selection", "ParagraphFormat"}, "Alignment", value);
}

void WordAutomation::SetNoProofing(bool on) {
    put(m_application, {"selection"}, "NoProofing", on);
}

void WordAutomation::SetLanguage(std::int16_t languageId) {
    put(m_application, {"selection"}, "LanguageID", languageId);
}

void WordAutomation::SetFooterDistance(std::int16_t points) {
    put(m_application, {"ActiveDocument", "PageSetup"}, "FooterDistance", points);
}

void WordAutomation::EditFooter() {
    // The footer can be reached from the selection in the print layout only; the operation
    // ends at a failed step, as every other does.
    if (put(m_application, {"ActiveWindow", "View"}, "Type", WdPrintView))
        put(m_application, {"ActiveWindow", "View"}, "SeekView", WdSeekPrimaryFooter);
}

void WordAutomation::SetFooterLinkedToPrevious(bool on) {
    put(m_application, {"selection", "HeaderFooter"}, "LinkToPrevious", on);
}

void WordAutomation::ClearFooter() {
    put(m_application, {"selection", "HeaderFooter", "Range"}, "Text", std::string());
}

void WordAutomation::RestartPageNumbers() {
    if (put(m_application, {"selection", "HeaderFooter", "PageNumbers"},
            "RestartNumberingAtSection", true))
        put(m_application, {"selection", "HeaderFooter", "PageNumbers"}, "StartingNumber",
            std::int16_t{1});
}

void WordAutomation::InsertField(const std::string& code) {
    // Selection.Fields.Add(Selection.Range, wdFieldEmpty, code, False): the insertion point
    // then stands after the field.
    const ObjectPtr range = walk(m_application, {"selection", "Range"});
    if (!range)
        return;
    const std::array<Value, 4> arguments{range, WdFieldEmpty, code, false};
    call(m_application, {"selection", "Fields"}, "Add", arguments);
}

void WordAutomation::EndFooterEditing() {
    put(m_application, {"ActiveWindow", "View"}, "SeekView", WdSeekMainDocument);
}

void WordAutomation::AddBookmark(const std::string& name) {
    const ObjectPtr range = walk(m_application, {"selection", "Range"});
    if (!range)
        return;
    const std::array<Value, 2> arguments{name, range};
    call(m_application, {"ActiveDocument", "Bookmarks"}, "Add", arguments);
}

void WordAutomation::SetRowRepeatsAsHeader(bool on) {
    put(m_application, {"selection", "Rows"}, "HeadingFormat", on);
}

void WordAutomation::AddTable(std::int16_t rows, std::int16_t columns) {
    // ActiveDocument.Tables.Add(Selection.Range, rows, columns), then the new table's
    // Borders.Enable = True; the insertion point is then in its first cell.
    const ObjectPtr range = walk(m_application, {"selection", "Range"});
    if (!range)
        return;
    const ObjectPtr tables = walk(m_application, {"ActiveDocument", "Tables"});
    if (!tables)
        return;
    const std::array<Value, 3> arguments{range, rows, columns};
    const ObjectPtr table = tables->callMethodForObject("Add", arguments);
    if (!table)
        return;
    if (const ObjectPtr borders = table->getProperty("Borders"))
        borders->putProperty("Enable", true);
}

void WordAutomation::MoveToNextCell() {
    const std::array<Value, 1> arguments{WdCell};
    call(m_application, {"selection"}, "MoveRight", arguments);
}

void WordAutomation::MoveToDocumentEnd() {
    const std::array<Value, 1> arguments{WdStory};
    call(m_application, {"selection"}, "EndKey", arguments);
}

void WordAutomation::ReleaseApplication() {
    m_application.reset();
}
