#pragma once

#include "format_row.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// What one row's files held at load: each field only when its line was there.
struct LoadedFormatRow {
    std::optional<std::string> titleText;  // rows 0 to 2 only
    std::optional<std::string> fontName;
    std::optional<std::string> sizeText;
    std::vector<std::string> titleChoices; // rows 0 to 2 only
};

struct SaveResult {
    bool saved = false;
    std::string fileName;  ///< the settings file's bare name, e.g. "titulo2.txt"
    std::string error;     ///< what went wrong, when not saved
};

/// The settings files of the five format rows and the title choice files, in the
/// configuration folder.
class FormatSettingsStore {
public:
    explicit FormatSettingsStore(std::filesystem::path configurationFolder);

    /// Reads every row's settings file and the title choices. Missing or short files supply
    /// no value for the lines they lack; the load never fails as a whole.
    std::array<LoadedFormatRow, FormatRowCount> loadAll() const;

    /// Replaces row r's settings file (0 to 4) safely; the old file stays whole on failure.
    SaveResult saveRow(std::int16_t r, const FormatRow& row) const;

    static std::string settingsFileName(int r);
    static std::string titleChoicesFileName(int r);  ///< rows 0 to 2

private:
    std::filesystem::path m_folder;
};
