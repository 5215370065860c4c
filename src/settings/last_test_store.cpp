#include "last_test_store.h"

#include "text/line_reader.h"
#include "text/safe_file.h"
#include "text/spanish_reasons.h"

#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using BoolField = std::optional<bool> LastTest::*;

struct BoolKey {
    const char* key;
    BoolField field;
};

constexpr BoolKey BoolKeys[] = {
    {"dos_columnas", &LastTest::twoColumns},
    {"linea_entre_columnas", &LastTest::lineBetweenColumns},
    {"reducir_margenes", &LastTest::narrowMargins},
    {"sin_respuestas", &LastTest::withoutAnswers},
    {"una_cara", &LastTest::oneSided},
    {"hojas_respuestas", &LastTest::answerSheets},
    {"clave", &LastTest::answerKey},
};

std::string boldKey(int r) {
    return "negrita" + std::to_string(r + 1);
}

std::optional<bool> parseBool(std::string_view value) {
    if (value == "1")
        return true;
    if (value == "0")
        return false;
    return std::nullopt;
}

// A whole decimal number from 1 to 32767, digits only.
std::optional<std::int16_t> parseCount(std::string_view value) {
    if (value.empty() || value.front() < '0' || value.front() > '9')
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || number < 1 || number > 32767)
        return std::nullopt;
    return static_cast<std::int16_t>(number);
}

// A group's name that a line can hold and give back.
bool storable(const std::string& group) {
    return !group.empty() && group.find_first_of("\r\n") == std::string::npos;
}

// "5:Historia": the count, a colon, the group's name (which may hold colons itself).
std::optional<LastPart> parsePart(std::string_view value) {
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos || colon + 1 == value.size())
        return std::nullopt;
    const std::optional<std::int16_t> count = parseCount(value.substr(0, colon));
    if (!count)
        return std::nullopt;
    return LastPart{std::string(value.substr(colon + 1)), *count};
}

void take(LastTest& last, std::string_view key, std::string_view value) {
    if (key == "parte") {
        if (std::optional<LastPart> part = parsePart(value)) {
            if (!last.parts)
                last.parts.emplace();
            last.parts->push_back(std::move(*part));
        }
        return;
    }
    if (key == "grupo") {
        if (!value.empty())
            last.group = std::string(value);
        return;
    }
    if (key == "preguntas") {
        if (const auto count = parseCount(value))
            last.questionCount = count;
        return;
    }
    if (key == "versiones") {
        if (const auto count = parseCount(value))
            last.versions = count;
        return;
    }
    for (const BoolKey& entry : BoolKeys) {
        if (key == entry.key) {
            if (const auto tick = parseBool(value))
                last.*entry.field = tick;
            return;
        }
    }
    for (int r = 0; r < FormatRowCount; ++r) {
        if (key == boldKey(r)) {
            if (const auto tick = parseBool(value))
                last.bold[std::size_t(r)] = tick;
            return;
        }
    }
}

} // namespace

LastTestStore::LastTestStore(std::filesystem::path configurationFolder)
    : m_folder(std::move(configurationFolder)) {}

LastTest LastTestStore::load() const {
    LastTest last;
    std::optional<LineReader> reader = LineReader::open(m_folder / FileName, MaxBytes);
    if (!reader)
        return last;
    std::string line;
    for (std::size_t n = 0; n < MaxLines && reader->readLine(line); ++n) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string_view text(line);
        take(last, text.substr(0, equals), text.substr(equals + 1));
    }
    return last;
}

SaveResult LastTestStore::save(const LastTest& last) const {
    std::vector<std::string> lines;
    if (last.group && storable(*last.group))
        lines.push_back("grupo=" + *last.group);
    if (last.questionCount)
        lines.push_back("preguntas=" + std::to_string(*last.questionCount));
    for (const BoolKey& entry : BoolKeys) {
        if (const std::optional<bool>& value = last.*entry.field)
            lines.push_back(std::string(entry.key) + (*value ? "=1" : "=0"));
    }
    for (int r = 0; r < FormatRowCount; ++r) {
        if (const std::optional<bool>& value = last.bold[std::size_t(r)])
            lines.push_back(boldKey(r) + (*value ? "=1" : "=0"));
    }
    if (last.versions)
        lines.push_back("versiones=" + std::to_string(*last.versions));
    if (last.parts) {
        for (const LastPart& part : *last.parts) {
            if (part.questionCount >= 1 && storable(part.group))
                lines.push_back("parte=" + std::to_string(part.questionCount) + ":" + part.group);
        }
    }

    // UTF-8 as it stands, whatever characters the group holds.
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";

    SaveResult result;
    result.fileName = FileName;
    const ReplaceResult replaced = ReplaceFileSafely(m_folder / FileName, bytes);
    result.saved = replaced.replaced;
    if (!replaced.replaced)
        result.error = SpanishReason(replaced.problem, replaced.cause);
    return result;
}

SaveResult LastTestStore::update(const LastTest& changes) const {
    LastTest last = load();
    const auto over = [](auto& field, const auto& change) {
        if (change)
            field = change;
    };
    over(last.group, changes.group);
    over(last.questionCount, changes.questionCount);
    for (const BoolKey& entry : BoolKeys)
        over(last.*entry.field, changes.*entry.field);
    for (std::size_t r = 0; r < last.bold.size(); ++r)
        over(last.bold[r], changes.bold[r]);
    over(last.versions, changes.versions);
    over(last.parts, changes.parts);
    return save(last);
}
