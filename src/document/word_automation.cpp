#include "word_automation.h"

#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace {

using automation::ObjectPtr;
using automation::Value;

// Word's constants: WdBreakType wdSectionBreakNextPage, WdUnits wdCell and wdStory.
constexpr std::int16_t WdSectionBreakNextPage = 2;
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

void put(const ObjectPtr& application, std::initializer_list<std::string_view> path,
         std::string_view member, Value value) {
    if (ObjectPtr target = walk(application, path))
        target->putProperty(member, value); // a refused value is dropped
}

void call(const ObjectPtr& application, std::initializer_list<std::string_view> path,
          std::string_view member, std::span<const Value> arguments) {
    if (ObjectPtr target = walk(application, path))
        target->callMethod(member, arguments); // the result and any failure are dropped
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

void WordAutomation::InsertSectionBreak() {
    const std::array<Value, 1> arguments{WdSectionBreakNextPage};
    call(m_application, {"selection"}, "InsertBreak", arguments);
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
