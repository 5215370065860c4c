#pragma once

#include <string>
#include <string_view>

/// A message on one line whatever it quotes: every control character becomes "?", so that a
/// name from outside cannot break a line of standard error or move the terminal's cursor.
std::string OneLine(std::string_view message);

/// The three texts one after the other, for messages that quote what they were given
/// ("opción desconocida: ", name, " (véase --help)").
std::string Joined(std::string_view first, std::string_view second = {},
                   std::string_view third = {});

/// Writes `text` on standard output; false when it could not be written whole.
bool PrintText(std::string_view text);
