// The question count list file and the two readings of a count. The list holds the file's
// lines (one empty entry for an empty file) and its default is the first entry's count; plain
// decimal numbers give their value rounded half to even; where both readings give a count of
// a text without a comma, they agree.
#include "fuzz_support.h"

#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "text/text_encoding.h"

#include <cstdlib>
#include <optional>

namespace {

/// The count of a plain number: optional blanks, an optional sign, 1 to 5 digits, optionally a
/// separator and 1 to 3 digits, optional blanks; none for any other text or outside 16 bits.
/// Computed in thousandths, without floating point.
std::optional<std::optional<int>> plainCount(std::string_view text, std::string_view separators) {
    std::size_t i = 0;
    const auto blanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    const auto digits = [&](std::size_t most, long long& into) {
        std::size_t n = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && n < most) {
            into = into * 10 + (text[i] - '0');
            ++i;
            ++n;
        }
        return n;
    };
    blanks();
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long whole = 0;
    if (digits(5, whole) == 0)
        return std::nullopt;
    long long thousandths = 0;
    if (i < text.size() && separators.find(text[i]) != std::string_view::npos) {
        ++i;
        const std::size_t n = digits(3, thousandths);
        if (n == 0)
            return std::nullopt;
        for (std::size_t k = n; k < 3; ++k)
            thousandths *= 10;
    }
    blanks();
    if (i != text.size())
        return std::nullopt;
    long long rounded = whole + (thousandths > 500 || (thousandths == 500 && whole % 2 == 1));
    if (negative)
        rounded = -rounded;
    if (rounded < -32768 || rounded > 32767)
        return std::optional<int>();
    return std::optional<int>(static_cast<int>(rounded));
}

template <typename T> std::optional<int> widened(const std::optional<T>& value) {
    return value ? std::optional<int>(*value) : std::nullopt;
}

void checkEntry(std::string_view entry) {
    const std::optional<std::int16_t> asDefault = CountFromDefaultEntry(entry);
    const std::optional<std::int16_t> asChosen = CountFromChosenEntry(entry);
    if (const auto expected = plainCount(entry, ",."))
        FUZZ_CHECK(widened(asDefault) == *expected,
                   "the default count of a plain number: " + fuzzsupport::Hex(entry));
    // The chosen entry reads "." only; blanks may stand anywhere, so only blank-free numbers.
    if (entry.find_first_of(" \t\n,") == std::string_view::npos)
        if (const auto expected = plainCount(entry, "."))
            FUZZ_CHECK(widened(asChosen) == *expected,
                       "the chosen count of a plain number: " + fuzzsupport::Hex(entry));
    if (asDefault && entry.find(',') == std::string_view::npos)
        FUZZ_CHECK(asChosen == asDefault,
                   "the two readings of a count differ: " + fuzzsupport::Hex(entry));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzzsupport::Bytes(data, size);
    checkEntry(bytes);

    static const ProgramFolder folder = [] {
        const ProgramFolder made(fuzzsupport::WorkFolder() / "programa");
        std::filesystem::create_directories(made.configurationFolder());
        return made;
    }();
    fuzzsupport::WriteFile(folder.questionCountListFile(), bytes);

    std::vector<std::string> expected = fuzzsupport::SplitLines(DecodeText(bytes));
    if (expected.empty())
        expected.emplace_back();
    const QuestionCountList list = ReadQuestionCountList(folder);
    FUZZ_CHECK(list.entries == expected, "the entries of the count list");
    FUZZ_CHECK(list.defaultCount == CountFromDefaultEntry(list.entries.front()),
               "the default count");
    for (const std::string& entry : list.entries)
        checkEntry(entry);
    return 0;
}
