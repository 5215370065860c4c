#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace automation {

class Object;

/// An automation value of one of the kinds the program sends: a 16-bit signed integer, a
/// boolean, a text (UTF-8), or an object read from the same application (a range handed to a
/// method).
using Value = std::variant<std::int16_t, bool, std::string, std::shared_ptr<Object>>;

} // namespace automation
