#pragma once

#include "document_model.h"

#include <filesystem>
#include <optional>
#include <string>

namespace wordprocessor {

/// The document as the bytes of a .docx file; none when the container cannot be made.
std::optional<std::string> DocxBytes(const Document& document);

/// Writes the document as a .docx: to a new file beside `path`, then renamed over it, so a
/// failure never leaves a half-written file. False on failure.
bool WriteDocx(const Document& document, const std::filesystem::path& path);

} // namespace wordprocessor
