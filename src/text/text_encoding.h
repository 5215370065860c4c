#pragma once

#include <string>
#include <string_view>

/// A file's bytes as UTF-8 text: UTF-8 when they start with the UTF-8 byte-order mark (which is
/// dropped) or are all valid UTF-8 with at least one multi-byte sequence; otherwise
/// Windows-1252, its five undefined bytes mapped to U+0081, U+008D, U+008F, U+0090, U+009D.
std::string DecodeText(std::string_view bytes);

/// UTF-8 text as a file's bytes: Windows-1252 when every character fits, otherwise the
/// byte-order mark and UTF-8, so that no character is lost. Invalid UTF-8 input bytes are
/// taken as Windows-1252 characters.
std::string EncodeText(std::string_view utf8);
