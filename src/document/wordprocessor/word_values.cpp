#include "word_values.h"

#include <charconv>
#include <cmath>

namespace wordprocessor {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Word's limits, in points.
constexpr double MaxMarginPoints = 1584;
constexpr double MaxSpaceAfterPoints = 1584;
constexpr double MaxIndentPoints = 1584;
constexpr double MinFontPoints = 1;
constexpr double MaxFontPoints = 1638;
constexpr double MaxColumnCount = 45;
constexpr int MaxTableRows = 32767;
constexpr int MaxTableColumns = 63;
// Margins must leave this much of the page for text, across and down.
constexpr int MinTextExtentTwips = 36 * 20;

std::optional<int> twipsWithin(std::optional<double> points, double low, double high) {
    if (!points || *points < low || *points > high)
        return std::nullopt;
    return static_cast<int>(std::lround(*points * 20));
}

} // namespace

std::optional<double> NumberFromText(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);

    std::string number;
    number.reserve(text.size());
    bool digitSeen = false;
    bool separatorSeen = false;
    for (char c : text) {
        if (isDigit(c)) {
            digitSeen = true;
            number.push_back(c);
        } else if ((c == '.' || c == ',') && !separatorSeen) {
            separatorSeen = true;
            number.push_back('.');
        } else {
            return std::nullopt;
        }
    }
    if (!digitSeen)
        return std::nullopt;

    double value = 0;
    const char* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, value, std::chars_format::fixed);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<double> PointsFromValue(const automation::Value& value) {
    if (const auto* number = std::get_if<std::int16_t>(&value))
        return static_cast<double>(*number);
    if (const auto* text = std::get_if<std::string>(&value))
        return NumberFromText(*text);
    return std::nullopt;
}

std::optional<bool> FlagFromValue(const automation::Value& value) {
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag;
    if (const auto* number = std::get_if<std::int16_t>(&value))
        return *number != 0;
    return std::nullopt;
}

std::optional<std::string> TextFromValue(const automation::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* number = std::get_if<std::int16_t>(&value))
        return std::to_string(*number);
    return std::nullopt;
}

std::optional<int> MarginTwips(std::optional<double> points) {
    return twipsWithin(points, 0, MaxMarginPoints);
}

std::optional<int> SpaceAfterTwips(std::optional<double> points) {
    return twipsWithin(points, 0, MaxSpaceAfterPoints);
}

std::optional<int> LeftIndentTwips(std::optional<double> points) {
    return twipsWithin(points, -MaxIndentPoints, MaxIndentPoints);
}

std::optional<int> FontHalfPoints(std::optional<double> points) {
    if (!points || *points < MinFontPoints || *points > MaxFontPoints)
        return std::nullopt;
    return static_cast<int>(std::lround(*points * 2));
}

std::optional<int> ColumnCountFrom(std::optional<double> count) {
    if (!count || *count != std::floor(*count) || *count < 1 || *count > MaxColumnCount)
        return std::nullopt;
    return static_cast<int>(*count);
}

bool TableSizeAccepted(int rows, int columns) {
    return rows >= 1 && rows <= MaxTableRows && columns >= 1 && columns <= MaxTableColumns;
}

bool LeavesRoomForText(const PageSetup& page) {
    return page.widthTwips - page.leftMarginTwips - page.rightMarginTwips >= MinTextExtentTwips &&
           page.heightTwips - page.topMarginTwips - page.bottomMarginTwips >= MinTextExtentTwips;
}

} // namespace wordprocessor
