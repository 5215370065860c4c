#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace automation {

/// An automation value of one of the three kinds the program sends:
/// a 16-bit signed integer, a boolean, or a text (UTF-8).
using Value = std::variant<std::int16_t, bool, std::string>;

} // namespace automation
