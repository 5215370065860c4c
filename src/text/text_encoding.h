#pragma once

#include <string>
#include <string_view>

/// A file's bytes as UTF-8 text: UTF-8 when they start with the UTF-8 byte-order mark (which is
/// dropped) or are all valid UTF-8 with at least one multi-byte sequence; otherwise
/// Windows-1252, its five undefined bytes mapped to U+0081, U+008D, U+008F, U+0090, U+009D.
/// After a byte-order mark, byte sequences that are not UTF-8 become U+FFFD.
std::string DecodeText(std::string_view bytes);

/// UTF-8 text as a file's bytes: Windows-1252 when every character fits, otherwise the
/// byte-order mark and UTF-8, so that no character is lost. Invalid UTF-8 input bytes are
/// taken as Windows-1252 characters. Windows-1252 bytes that DecodeText would read back as
/// UTF-8 (for example "Ã©") are written as UTF-8 with the mark too, so that reading the file
/// gives the text again.
std::string EncodeText(std::string_view utf8);

/// Windows-1252 bytes as UTF-8, byte by byte; never fails.
std::string DecodeWindows1252(std::string_view bytes);

/// Windows-1252 bytes as UTF-8, appended to `out` with at most one allocation; the same text as
/// DecodeWindows1252. `bytes` must not lie inside `out`.
void AppendWindows1252(std::string_view bytes, std::string& out);

/// UTF-8 bytes with every invalid sequence replaced by U+FFFD; valid input comes back unchanged.
std::string SanitizeUtf8(std::string_view bytes);

/// The UTF-8 byte-order mark, EF BB BF.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
