#include "support/recording_document_operations.h"

#include <cstdio>
#include <utility>

namespace {

std::string number(std::int16_t value) {
    return std::to_string(value);
}

std::string boolean(bool value) {
    return value ? "true" : "false";
}

std::string call(std::string_view name, const std::string& argument = {}) {
    std::string line(name);
    line += '(';
    line += argument;
    line += ')';
    return line;
}

} // namespace

std::string RecordingDocumentOperations::quoted(std::string_view text) {
    std::string result = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            result += "\\\\";
            break;
        case '"':
            result += "\\\"";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\t':
            result += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02X", byte);
                result += escape;
            } else {
                result += c;
            }
        }
    }
    result += '"';
    return result;
}

void RecordingDocumentOperations::CreateApplication() {
    record(call("CreateApplication"));
}
void RecordingDocumentOperations::AddDocument() {
    record(call("AddDocument"));
}
void RecordingDocumentOperations::ShowApplication() {
    record(call("ShowApplication"));
}
void RecordingDocumentOperations::SetColumnCount(std::int16_t count) {
    record(call("SetColumnCount", number(count)));
}
void RecordingDocumentOperations::SetLineBetweenColumns(bool on) {
    record(call("SetLineBetweenColumns", boolean(on)));
}
void RecordingDocumentOperations::SetLeftMargin(std::int16_t points) {
    record(call("SetLeftMargin", number(points)));
}
void RecordingDocumentOperations::SetRightMargin(std::int16_t points) {
    record(call("SetRightMargin", number(points)));
}
void RecordingDocumentOperations::SetTopMargin(std::int16_t points) {
    record(call("SetTopMargin", number(points)));
}
void RecordingDocumentOperations::SetBottomMargin(std::int16_t points) {
    record(call("SetBottomMargin", number(points)));
}
void RecordingDocumentOperations::SetSpaceAfter(std::int16_t points) {
    record(call("SetSpaceAfter", number(points)));
}
void RecordingDocumentOperations::SetLeftIndent(std::int16_t points) {
    record(call("SetLeftIndent", number(points)));
}
void RecordingDocumentOperations::SetBold(bool on) {
    record(call("SetBold", boolean(on)));
}
void RecordingDocumentOperations::SetFontName(const std::string& name) {
    record(call("SetFontName", quoted(name)));
}
void RecordingDocumentOperations::SetFontSize(const std::string& sizeText) {
    record(call("SetFontSize", quoted(sizeText)));
}
void RecordingDocumentOperations::TypeText(const std::string& text) {
    record(call("TypeText", quoted(text)));
}
void RecordingDocumentOperations::SetKeepWithNext(bool on) {
    record(call("SetKeepWithNext", boolean(on)));
}
void RecordingDocumentOperations::InsertSectionBreak(SectionStart start) {
    const char* kind = start == SectionStart::OddPage      ? "OddPage"
                       : start == SectionStart::Continuous ? "Continuous"
                                                           : "NewPage";
    record(call("InsertSectionBreak", kind));
}

void RecordingDocumentOperations::SetFirstLineIndent(std::int16_t points) {
    record(call("SetFirstLineIndent", number(points)));
}

void RecordingDocumentOperations::ClearTabStops() {
    record(call("ClearTabStops"));
}

void RecordingDocumentOperations::AddTabStop(std::int16_t points) {
    record(call("AddTabStop", number(points)));
}

void RecordingDocumentOperations::SetAlignment(ParagraphAlignment alignment) {
    record(call("SetAlignment", alignment == ParagraphAlignment::Center ? "Center" : "Left"));
}

void RecordingDocumentOperations::SetNoProofing(bool on) {
    record(call("SetNoProofing", boolean(on)));
}

void RecordingDocumentOperations::SetLanguage(std::int16_t languageId) {
    record(call("SetLanguage", number(languageId)));
}

void RecordingDocumentOperations::SetFooterDistance(std::int16_t points) {
    record(call("SetFooterDistance", number(points)));
}

void RecordingDocumentOperations::EditFooter() {
    record(call("EditFooter"));
}

void RecordingDocumentOperations::SetFooterLinkedToPrevious(bool on) {
    record(call("SetFooterLinkedToPrevious", boolean(on)));
}

void RecordingDocumentOperations::ClearFooter() {
    record(call("ClearFooter"));
}

void RecordingDocumentOperations::RestartPageNumbers() {
    record(call("RestartPageNumbers"));
}

void RecordingDocumentOperations::InsertField(const std::string& code) {
    record(call("InsertField", quoted(code)));
}

void RecordingDocumentOperations::EndFooterEditing() {
    record(call("EndFooterEditing"));
}

void RecordingDocumentOperations::AddBookmark(const std::string& name) {
    record(call("AddBookmark", quoted(name)));
}

void RecordingDocumentOperations::SetRowRepeatsAsHeader(bool on) {
    record(call("SetRowRepeatsAsHeader", boolean(on)));
}
void RecordingDocumentOperations::AddTable(std::int16_t rows, std::int16_t columns) {
    record(call("AddTable", number(rows) + ", " + number(columns)));
}
void RecordingDocumentOperations::MoveToNextCell() {
    record(call("MoveToNextCell"));
}
void RecordingDocumentOperations::MoveToDocumentEnd() {
    record(call("MoveToDocumentEnd"));
}
void RecordingDocumentOperations::ReleaseApplication() {
    record(call("ReleaseApplication"));
}
