// FormatSettingsStore on a configuration folder of random files, some missing, some folders
// in place of files: loadAll gives each row the lines its file holds, in the order of the
// layout, and the title choices their files' lines; then a saveRow of random values replaces
// only its own row's file, reads back as saved, and leaves every other file byte for byte.
#include "fuzz_support.h"

#include "settings/format_settings_store.h"
#include "text/text_encoding.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Folder puts a directory where a file is expected: loading must then give no lines, and saving
// must fail.
enum class Kind { Missing, File, Folder };

// `bytes` stays empty unless `kind` is File.
struct Planned {
    std::string name;
    Kind kind = Kind::Missing;
    std::string bytes;
};

// Every entry of the folder: its bytes, or "<folder>".
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // The map sorts by name, so two snapshots compare equal whatever order the directory is listed
    // in.
    std::map<std::string, std::string> out;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        out[entry.path().filename().string()] =
            entry.is_directory() ? std::string("<folder>") : fuzzsupport::ReadFile(entry.path());
    return out;
}

// An index past the end gives no value, which keeps a missing line apart from an empty one.
std::optional<std::string> line(const std::vector<std::string>& lines, std::size_t index) {
    return index < lines.size() ? std::optional<std::string>(lines[index]) : std::nullopt;
}

// The value a one-line field should read back as. Each CR or LF becomes its own space, so "a\r\nb"
// turns into "a" and "b" with two spaces between them.
std::string asSaved(std::string value) {
    for (char& c : value)
        if (c == '\r' || c == '\n')
            c = ' ';
    return value;
}

} // namespace

// File contents are drawn from the input first and the row to save last. Once the input runs out,
// draws give their lowest value or an empty string, so an empty input means a folder with no files
// and a save of empty values to row 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const fs::path folder = fuzzsupport::WorkFolder() / "datos configuracion";
    // The path is the same for each input in this process, so files of the previous one must go
    // first.
    fs::remove_all(folder);
    fs::create_directory(folder);

    // The order matters: settings files take indexes 0 to FormatRowCount - 1, and the title
    // choices of row r sit at FormatRowCount + r. The checks below find files by these positions.
    std::vector<Planned> files;
    for (int r = 0; r < FormatRowCount; ++r)
        files.push_back({FormatSettingsStore::settingsFileName(r), Kind::Missing, {}});
    for (int r = 0; r < TitleRowCount; ++r)
        files.push_back({FormatSettingsStore::titleChoicesFileName(r), Kind::Missing, {}});
    for (Planned& file : files) {
        const int kind = input.ConsumeIntegralInRange(0, 7);
        // 0 is missing, 1 a folder and 2 to 7 a file, so six of the eight values give a file to
        // read.
        file.kind = kind == 0 ? Kind::Missing : kind == 1 ? Kind::Folder : Kind::File;
        if (file.kind == Kind::File) {
            file.bytes = input.ConsumeRandomLengthString(300);
            fuzzsupport::WriteFile(folder / file.name, file.bytes);
        } else if (file.kind == Kind::Folder) {
            fs::create_directory(folder / file.name);
        }
    }

    const FormatSettingsStore store(folder);
    const auto loaded = store.loadAll();
    for (int r = 0; r < FormatRowCount; ++r) {
        const Planned& file = files[static_cast<std::size_t>(r)];
        const std::vector<std::string> lines = file.kind == Kind::File
                                                   ? fuzzsupport::SplitLines(DecodeText(file.bytes))
                                                   : std::vector<std::string>{};
        const LoadedFormatRow& row = loaded[static_cast<std::size_t>(r)];
        const std::size_t first = r < TitleRowCount ? 1 : 0;
        FUZZ_CHECK(row.titleText == (r < TitleRowCount ? line(lines, 0) : std::nullopt),
                   "a row's title text");
        FUZZ_CHECK(row.fontName == line(lines, first), "a row's font name");
        FUZZ_CHECK(row.sizeText == line(lines, first + 1), "a row's size");
        // Stays empty for rows without a title and where the choices file is missing or a folder.
        std::vector<std::string> choices;
        if (r < TitleRowCount) {
            const Planned& choicesFile = files[static_cast<std::size_t>(FormatRowCount + r)];
            if (choicesFile.kind == Kind::File)
                choices = fuzzsupport::SplitLines(DecodeText(choicesFile.bytes));
        }
        FUZZ_CHECK(row.titleChoices == choices, "a row's title choices");
    }

    // One save of random values, sometimes to a row that does not exist.
    const std::int16_t r = input.ConsumeBool() ? input.ConsumeIntegral<std::int16_t>()
                                               : input.ConsumeIntegralInRange<std::int16_t>(0, 4);
    FormatRow values;
    values.titleText = input.ConsumeRandomLengthString(80);
    values.fontName = input.ConsumeRandomLengthString(40);
    values.sizeText = input.ConsumeRandomLengthString(10);
    values.bold = input.ConsumeBool();
    // Taken after loadAll and right before the save, so a difference between the snapshots comes
    // from saveRow alone.
    const auto before = snapshot(folder);
    const SaveResult saved = store.saveRow(r, values);
    auto after = snapshot(folder);

    // This range test must come before `files` is indexed with r, which may be negative or far too
    // large.
    const bool realRow = r >= 0 && r < FormatRowCount;
    if (!realRow || files[static_cast<std::size_t>(r)].kind == Kind::Folder) {
        FUZZ_CHECK(!saved.saved, "a save to no row or over a folder succeeded");
        // The whole folder is compared, so a temporary file left by the failed save would also
        // show.
        FUZZ_CHECK(after == before, "a failed save changed the folder");
        return 0;
    }
    FUZZ_CHECK(saved.saved, "a save into a plain folder failed: " + saved.error);
    const std::string name = FormatSettingsStore::settingsFileName(r);
    FUZZ_CHECK(saved.fileName == name, "the saved file's name");
    FUZZ_CHECK(after.count(name) == 1, "the saved file is not there");
    // The row's own file is taken out of both sides, since its bytes may change and it may not
    // have existed before; erasing an absent name does nothing.
    after.erase(name);
    auto rest = before;
    rest.erase(name);
    FUZZ_CHECK(after == rest, "a save touched another file or left one behind");

    // Loads again from disk, so the comparison covers both the writing and the reading of the row.
    const LoadedFormatRow row = store.loadAll()[static_cast<std::size_t>(r)];
    // Text that is not UTF-8 is stored as Windows-1252 characters; only UTF-8 reads back as is.
    const bool utf8 = fuzzsupport::IsStrictUtf8(values.fontName) &&
                      fuzzsupport::IsStrictUtf8(values.sizeText) &&
                      (r >= TitleRowCount || fuzzsupport::IsStrictUtf8(values.titleText));
    // For rows without a title the title text neither counts towards this test nor is compared.
    if (utf8) {
        if (r < TitleRowCount)
            FUZZ_CHECK(row.titleText == asSaved(values.titleText),
                       "the saved title: " + fuzzsupport::Hex(values.titleText) + "read as " +
                           fuzzsupport::Hex(row.titleText.value_or("<none>")));
        FUZZ_CHECK(row.fontName == asSaved(values.fontName), "the saved font name");
        // An optional without a value never equals a string, so even an empty size must come back
        // as a present, empty line.
        FUZZ_CHECK(row.sizeText == asSaved(values.sizeText), "the saved size");
    } else {
        // Here the exact text is not predicted, only that both lines exist.
        FUZZ_CHECK(row.fontName.has_value() && row.sizeText.has_value(), "a saved row reads back");
    }
    return 0;
}
