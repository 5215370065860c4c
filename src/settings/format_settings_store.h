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
    std::optional<std::string> titleText; // rows 0 to 2 only
    std::optional<std::string> fontName;
    std::optional<std::string> sizeText;
    std::vector<std::string> titleChoices; // rows 0 to 2 only
    bool titleChoicesCut = false;          // the choices file held more than ReadLineList takes
};

struct SaveResult {
    bool saved = false;
    std::string fileName; ///< the settings file's bare name, e.g. "titulo2.txt"
    std::string error;    ///< why not, in Spanish, when not saved
};

/// The settings files of the five format rows and the title choice files, in the
/// configuration folder.
class FormatSettingsStore {
public:
    explicit FormatSettingsStore(std::filesystem::path configurationFolder);

    /// Reads every row's settings file and the title choices. Missing or short files supply
    /// no value for the lines they lack; the load never fails as a whole.
    /// A title row's file holds title, font name and size text, one per line; the questions'
    /// and answers' files hold font name and size text. Values are exact (blanks kept); lines
    /// beyond the layout are ignored. A file that is not a readable regular file (missing, a
    /// folder, no rights) supplies nothing. Every line of a title choices file is one choice,
    /// empty lines included; a line end at the very end adds no choice. Of a title choices file
    /// only its first MaxListLines lines and MaxListBytes bytes are taken (`titleChoicesCut`).
    std::array<LoadedFormatRow, FormatRowCount> loadAll() const;

    /// Replaces row r's settings file (0 to 4) safely; the old file stays whole on failure.
    /// Writes the row's lines, each ending in CR LF; the bold flag is never stored. A CR or LF
    /// inside a value is written as a blank, so that it cannot shift the file's later lines.
    /// Fails, touching no file, when r is not a row, the folder is missing or not writable, or
    /// the settings file cannot be replaced; `fileName` is set whenever r is a row.
    SaveResult saveRow(std::int16_t r, const FormatRow& row) const;

    /// "titulo1.txt" to "titulo3.txt", "preguntas.txt", "respuestas.txt"; empty for any other r.
    static std::string settingsFileName(int r);
    /// "posiblestitulo1.txt" to "posiblestitulo3.txt" for rows 0 to 2; empty for any other r.
    static std::string titleChoicesFileName(int r);

private:
    std::filesystem::path m_folder;
};
