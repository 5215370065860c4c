#include "bank/question_bank.h"

#include "bank/name_order.h"
#include "bank/program_folder.h"
#include "text/line_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

enum class EntryKind { Folder, File };

// Hidden entries are left out: a dot-name on POSIX, the hidden or system attribute on Windows.
bool isHidden(const fs::directory_entry& entry, std::string_view name) {
#ifdef _WIN32
    (void)name;
    const DWORD attributes = GetFileAttributesW(entry.path().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
#else
    (void)entry;
    return name.starts_with('.');
#endif
}

// The names of the folder's entries of one kind, sorted for the listing. Symbolic links count as
// what they point to; a dangling link, a pipe, a device or a socket is neither kind. A folder that
// cannot be opened gives nothing; an error part-way keeps the names read until then.
std::vector<std::string> listEntries(const fs::path& folder, EntryKind kind) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // The listing gives each entry's type (d_type), kept by the entry: only a symbolic link,
        // or an entry of a file system that gives no type, costs a stat to learn what it is.
        std::error_code typeError;
        const bool wanted = kind == EntryKind::Folder ? it->is_directory(typeError)
                                                      : it->is_regular_file(typeError);
        if (typeError || !wanted)
            continue;
#ifdef _WIN32
        const std::string name = Utf8FromPath(it->path().filename());
#else
        // The bytes after the folder's path: no path object is made for the name.
        const std::string& full = it->path().native();
        const std::string_view name = std::string_view(full).substr(full.rfind('/') + 1);
#endif
        if (!isHidden(*it, name))
            names.emplace_back(name);
    }
    std::sort(names.begin(), names.end(), ListingOrderLess);
    return names;
}

// A group is one folder of the bank: a name that would reach outside it, or the bank itself,
// names no group.
bool isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
#ifdef _WIN32
    return name.find_first_of("/\\:") == std::string_view::npos;
#else
    return name.find('/') == std::string_view::npos;
#endif
}

// Rounds to the nearest whole number, halves to the even neighbour; none outside 16 bits.
std::optional<std::int16_t> roundToCount(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // The rounding mode is never changed from its default: to the nearest, halves to even.
    const double whole = std::nearbyint(value);
    if (whole < std::numeric_limits<std::int16_t>::min() ||
        whole > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(whole);
}

struct NumberScan {
    std::size_t end = 0;         // where the number ends in the text
    bool hasDigits = false;      // false: no number at all
    std::optional<double> value; // none when too large for a double
};

enum class Blanks { OnlyAround, Anywhere };

bool isBlank(char c, Blanks blanks) {
    return c == ' ' || c == '\t' || (blanks == Blanks::Anywhere && c == '\n');
}

// Reads a number from the start of `text`: a sign, digits with one decimal separator among
// `separators`, and an exponent (E or D, as in 1E3) when digits follow it. With Blanks::Anywhere,
// blanks, tabs and line feeds are passed over wherever they stand.
NumberScan scanNumber(std::string_view text, std::string_view separators, Blanks blanks) {
    NumberScan scan;
    std::string normal; // the number in the form from_chars reads
    std::size_t i = 0;
    const auto skip = [&] {
        while (i < text.size() && isBlank(text[i], blanks))
            ++i;
    };
    const auto skipInner = [&] {
        if (blanks == Blanks::Anywhere)
            skip();
    };
    skip();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            normal += '-';
        ++i;
        skipInner();
    }
    bool separatorSeen = false;
    std::string digits;
    for (; i < text.size(); ++i, skipInner()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            scan.hasDigits = true;
        } else if (!separatorSeen && separators.find(c) != std::string_view::npos) {
            separatorSeen = true;
            digits += '.';
        } else {
            break;
        }
    }
    if (!scan.hasDigits)
        return scan;
    // "5." and ".5" are numbers too; give from_chars a digit on each side of the point.
    if (digits.front() == '.')
        digits.insert(0, 1, '0');
    if (digits.back() == '.')
        digits += '0';
    normal += digits;
    scan.end = i;

    bool negativeExponent = false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::size_t k = i + 1;
        const auto skipAt = [&] {
            while (blanks == Blanks::Anywhere && k < text.size() && isBlank(text[k], blanks))
                ++k;
        };
        skipAt();
        std::string exponent = "e";
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
            negativeExponent = text[k] == '-';
            exponent += text[k];
            ++k;
            skipAt();
        }
        std::size_t exponentDigits = 0;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
            if (exponentDigits < 6)
                exponent += text[k]; // more digits only make it overflow or vanish
            ++exponentDigits;
            ++k;
            skipAt();
        }
        if (exponentDigits > 0) {
            normal += exponent;
            scan.end = k;
        } else {
            negativeExponent = false;
        }
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range)
        scan.value = negativeExponent ? std::optional<double>(0.0) : std::nullopt;
    else
        scan.value = value;
    if (blanks == Blanks::Anywhere) {
        while (scan.end < text.size() && isBlank(text[scan.end], blanks))
            ++scan.end;
    }
    return scan;
}

} // namespace

std::vector<std::string> ListGroups(const ProgramFolder& folder) {
    return listEntries(folder.questionBank(), EntryKind::Folder);
}

QuestionFileList ListQuestionFiles(const ProgramFolder& folder, std::string_view group) {
    if (!isPlainName(group))
        return {};
    return listEntries(folder.groupFolder(group), EntryKind::File);
}

std::string VisibleGroupName(std::string_view name) {
    static constexpr std::string_view NoBreakSpace = "\xC2\xA0";
    const auto blankAt = [name](bool start) {
        if (name.empty())
            return false;
        const char c = start ? name.front() : name.back();
        return c == ' ' || c == '\t' ||
               (start ? name.starts_with(NoBreakSpace) : name.ends_with(NoBreakSpace));
    };
    if (!blankAt(true) && !blankAt(false))
        return std::string(name);
    std::string shown = "«";
    shown += name;
    shown += "»";
    return shown;
}

QuestionFileContent ReadQuestionFile(const fs::path& path) {
    return ReadQuestionFile(path, {});
}

QuestionFileContent ReadQuestionFile(const fs::path& path, std::string_view answerPrefix) {
    QuestionFileContent content;
    auto reader = LineReader::open(path, MaxQuestionFileBytes, content.openError);
    if (!reader)
        return content;
    content.opened = true;
    // Three reads into one holder: a read past the end leaves it as it was, so a short file
    // gives its last line as the question.
    std::string holder;
    for (int k = 0; k < 3; ++k)
        content.hasQuestionLine = reader->readLine(holder);
    content.questionText = std::move(holder);
    while (!reader->atEnd()) {
        if (content.answerLineCount < MaxStoredAnswers) {
            std::string line;
            if (!reader->readLine(line, answerPrefix))
                break;
            if (content.answerLines.empty())
                content.answerLines.reserve(MaxStoredAnswers);
            content.answerLines.push_back(std::move(line));
        } else if (!reader->skipLine()) {
            break;
        }
        ++content.answerLineCount;
    }
    content.cut = reader->cut();
    return content;
}

QuestionCountList ReadQuestionCountList(const ProgramFolder& folder) {
    std::optional<LineList> lines = ReadLineList(folder.questionCountListFile());
    if (!lines)
        return QuestionCountList{{"10", "20", "30"}, 10};
    QuestionCountList list;
    list.entries = std::move(lines->lines);
    list.cut = lines->cut;
    // Entry 0 is always there: an empty file gives one empty entry.
    if (list.entries.empty())
        list.entries.emplace_back();
    list.defaultCount = CountFromDefaultEntry(list.entries.front());
    return list;
}

std::optional<UsableCount> FirstUsableCount(const QuestionCountList& list) {
    if (list.defaultCount && *list.defaultCount >= 1)
        return UsableCount{0, *list.defaultCount};
    for (std::size_t k = 1; k < list.entries.size(); ++k) {
        const std::optional<std::int16_t> count = CountFromChosenEntry(list.entries[k]);
        if (count && *count >= 1)
            return UsableCount{k, *count};
    }
    return std::nullopt;
}

std::optional<std::int16_t> CountFromDefaultEntry(std::string_view entry) {
    // The user's format is Spanish, with a decimal comma; a point is taken as well.
    const NumberScan scan = scanNumber(entry, ",.", Blanks::OnlyAround);
    if (!scan.hasDigits || !scan.value)
        return std::nullopt;
    std::size_t end = scan.end;
    while (end < entry.size() && isBlank(entry[end], Blanks::OnlyAround))
        ++end;
    if (end != entry.size())
        return std::nullopt;
    return roundToCount(*scan.value);
}

std::optional<std::int16_t> CountFromChosenEntry(std::string_view entry) {
    const NumberScan scan = scanNumber(entry, ".", Blanks::Anywhere);
    if (!scan.hasDigits)
        return std::int16_t{0};
    if (!scan.value)
        return std::nullopt;
    return roundToCount(*scan.value);
}

std::optional<std::int16_t> CountFromTypedEntry(std::string_view entry) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!entry.empty() && blank(entry.front()))
        entry.remove_prefix(1);
    while (!entry.empty() && blank(entry.back()))
        entry.remove_suffix(1);
    if (entry.empty())
        return std::nullopt;
    long value = 0;
    for (const char c : entry) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Past the range already: the rest only has to be digits.
        if (value <= 32767)
            value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 32767)
        return std::nullopt;
    return std::int16_t(value);
}
