#pragma once

#include "format_row.h"
#include "format_settings_store.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// One part of a test of several groups: a group's shown name (UTF-8) and its count.
struct LastPart {
    std::string group;
    std::int16_t questionCount = 0; ///< 1 to 32767

    bool operator==(const LastPart&) const = default;
};

/// The choices of the last test, kept between runs: each field only when it was stored (or is
/// to be stored). A field left empty means the screens' own default.
struct LastTest {
    std::optional<std::string> group;          ///< the group's name as the screens show it, UTF-8
    std::optional<std::int16_t> questionCount; ///< 1 to 32767
    std::optional<bool> twoColumns;
    std::optional<bool> lineBetweenColumns;
    std::optional<bool> narrowMargins;
    std::optional<bool> withoutAnswers;
    std::optional<bool> oneSided;
    std::optional<bool> answerSheets;
    std::array<std::optional<bool>, FormatRowCount> bold{}; ///< "Negrita" of each format row
    std::optional<std::int16_t> versions;                   ///< 1 to 32767
    std::optional<bool> answerKey;
    /// The parts of a test of several groups, in their order. Stored empty, it is read back as
    /// none: either way the test has no parts.
    std::optional<std::vector<LastPart>> parts;

    bool operator==(const LastTest&) const = default;
};

/// The file "ultima-prueba.txt" of the configuration folder: one "key=value" line per stored
/// field (a "parte" line for each part, "parte=5:Historia"), UTF-8, CR LF line ends.
class LastTestStore {
public:
    explicit LastTestStore(std::filesystem::path configurationFolder);

    /// Reads the file. A missing or unreadable file gives an empty LastTest; unknown keys,
    /// lines without "=", and values that are not valid for their key are passed over, each
    /// leaving its field empty. Only the first MaxLines lines and MaxBytes bytes are read.
    LastTest load() const;

    /// Replaces the file safely with the fields that hold a value; the old file stays whole on
    /// failure. A group name (of the group or of a part) that is empty or holds a CR or an LF is
    /// left out, since it could not be read back; so is a part whose count is below 1.
    SaveResult save(const LastTest& last) const;

    /// Saves the fields of `changes` that hold a value over those of the file, which keeps the
    /// others: each screen stores its own choices. A file that cannot be read counts as empty.
    SaveResult update(const LastTest& changes) const;

    static constexpr const char* FileName = "ultima-prueba.txt";
    static constexpr std::size_t MaxLines = 100;
    static constexpr std::size_t MaxBytes = 64 * 1024;

private:
    std::filesystem::path m_folder;
};
