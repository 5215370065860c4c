#pragma once

#include "document/automation/value.h"

#include <optional>
#include <string>
#include <string_view>

namespace wordprocessor {

/// A decimal number as Word reads one from a text: digits with at most one decimal separator,
/// "." or "," ("12", "10.5", "10,5", ".5"), blanks (spaces, TABs) allowed around it. No sign,
/// exponent, unit or inner blank. None for anything else, the empty text included.
std::optional<double> NumberFromText(std::string_view text);

/// A number of points from a 16-bit integer or a numeric text (as `NumberFromText`). None for
/// a boolean or a text that is not a number.
std::optional<double> PointsFromValue(const automation::Value& value);

/// On or off from a boolean, or from an integer (0 is off, any other is on). None for a text.
std::optional<bool> FlagFromValue(const automation::Value& value);

/// A text, or the decimal digits of an integer. None for a boolean.
std::optional<std::string> TextFromValue(const automation::Value& value);

} // namespace wordprocessor
