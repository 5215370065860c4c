#pragma once

#include "document/automation/value.h"
#include "document_model.h"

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

/// Word's ranges for what a document takes, from a number of points (none: not a number);
/// none outside the range. Lengths come back in twips, rounded to the nearest.
/// A margin: 0 to 1584 pt.
std::optional<int> MarginTwips(std::optional<double> points);
/// The space after a paragraph: 0 to 1584 pt.
std::optional<int> SpaceAfterTwips(std::optional<double> points);
/// A left indent: -1584 to 1584 pt.
std::optional<int> LeftIndentTwips(std::optional<double> points);
/// A font size: 1 to 1638 pt, kept in half-points as Word keeps it.
std::optional<int> FontHalfPoints(std::optional<double> points);
/// A number of text columns: a whole number of 1 to 45.
std::optional<int> ColumnCountFrom(std::optional<double> count);
/// Whether a new table may have so many rows (1 to 32767) and columns (1 to 63).
bool TableSizeAccepted(int rows, int columns);
/// Whether the margins leave at least 36 pt of the page for text, across and down.
bool LeavesRoomForText(const PageSetup& page);

} // namespace wordprocessor
