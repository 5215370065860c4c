#pragma once

#include <string>
#include <string_view>

/// A message on one line whatever it quotes: every control character becomes "?", so that a
/// name from outside cannot break a line of standard error or move the terminal's cursor.
std::string OneLine(std::string_view message);

/// Writes `text` on standard output; false when it could not be written whole.
bool PrintText(std::string_view text);
