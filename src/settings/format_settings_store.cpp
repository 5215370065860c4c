#include "format_settings_store.h"

#include "text/line_reader.h"
#include "text/safe_file.h"
#include "text/spanish_reasons.h"

#include <utility>

namespace {

bool isTitleRow(int r) {
    return r >= 0 && r < TitleRowCount;
}

// Reads the next line into `field` when there is one; a missing line leaves it empty.
void readInto(LineReader& reader, std::optional<std::string>& field) {
    std::string line;
    if (reader.readLine(line))
        field = std::move(line);
}

// A CR or an LF inside a value would end its line early and shift every later line of the
// file, so each becomes a blank: "Examen\r\nfinal" is written as "Examen  final".
std::string asOneLine(std::string value) {
    for (char& c : value) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return value;
}

} // namespace

FormatSettingsStore::FormatSettingsStore(std::filesystem::path configurationFolder)
    : m_folder(std::move(configurationFolder)) {}

std::string FormatSettingsStore::settingsFileName(int r) {
    if (isTitleRow(r))
        return "titulo" + std::to_string(r + 1) + ".txt";
    if (r == QuestionsRow)
        return "preguntas.txt";
    if (r == AnswersRow)
        return "respuestas.txt";
    return {};
}

std::string FormatSettingsStore::titleChoicesFileName(int r) {
    if (isTitleRow(r))
        return "posiblestitulo" + std::to_string(r + 1) + ".txt";
    return {};
}

std::array<LoadedFormatRow, FormatRowCount> FormatSettingsStore::loadAll() const {
    std::array<LoadedFormatRow, FormatRowCount> rows;

    // A file that cannot be opened supplies nothing; lines after the layout are never read.
    for (int r = 0; r < FormatRowCount; ++r) {
        std::optional<LineReader> reader = LineReader::open(m_folder / settingsFileName(r));
        if (!reader)
            continue;
        LoadedFormatRow& row = rows[static_cast<std::size_t>(r)];
        if (isTitleRow(r))
            readInto(*reader, row.titleText);
        readInto(*reader, row.fontName);
        readInto(*reader, row.sizeText);
    }

    // Every line is a choice, empty ones included; a line end at the very end adds none. A
    // huge file gives its first lines only, so that the screen's list stays usable.
    for (int r = 0; r < TitleRowCount; ++r) {
        std::optional<LineList> list = ReadLineList(m_folder / titleChoicesFileName(r));
        if (!list)
            continue;
        LoadedFormatRow& row = rows[static_cast<std::size_t>(r)];
        row.titleChoices = std::move(list->lines);
        row.titleChoicesCut = list->cut;
    }
    return rows;
}

SaveResult FormatSettingsStore::saveRow(std::int16_t r, const FormatRow& row) const {
    SaveResult result;
    result.fileName = settingsFileName(r);
    if (result.fileName.empty()) {
        result.error = "no hay ninguna fila de formato " + std::to_string(r);
        return result;
    }

    std::vector<std::string> lines;
    if (isTitleRow(r))
        lines.push_back(asOneLine(row.titleText));
    lines.push_back(asOneLine(row.fontName));
    lines.push_back(asOneLine(row.sizeText));

    const ReplaceResult replaced =
        ReplaceFileSafely(m_folder / result.fileName, EncodeLines(lines));
    result.saved = replaced.replaced;
    if (!replaced.replaced)
        result.error = SpanishReason(replaced.problem, replaced.cause);
    return result;
}
