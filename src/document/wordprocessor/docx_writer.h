#pragma once

#include "document_model.h"

#include <filesystem>
#include <optional>
#include <string>

namespace wordprocessor {

class ByteSink;

/// The document as the bytes of a .docx file; none when the container cannot be made.
/// Any text gives a file that word processors open: XML's special characters are escaped;
/// control characters (C0 but TAB and LF, DEL, C1), U+FFFE, U+FFFF and bytes that are not
/// UTF-8 are dropped; a TAB becomes a tab, an LF a line break, a CR (never in a run) is
/// dropped. Lengths, sizes and the column count outside Word's ranges are brought into them.
/// An empty paragraph takes the character format of the text before it for its own height.
std::optional<std::string> DocxBytes(const Document& document);

/// Writes the document as a .docx into `sink`, document.xml streamed through the compressor
/// as it is made. False when the container cannot be made or the sink refuses bytes; what the
/// sink got then is not a whole .docx.
bool WriteDocx(const Document& document, ByteSink& sink);

/// Writes the document as a .docx: to a new file beside `path`, then renamed over it, so a
/// failure never leaves a half-written file. False on failure.
bool WriteDocx(const Document& document, const std::filesystem::path& path);

} // namespace wordprocessor
