#include "word_values.h"

#include <charconv>

namespace wordprocessor {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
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

} // namespace wordprocessor
