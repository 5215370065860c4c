#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <functional>

/// The file URL of a local path, as LibreOffice takes one for its user profile: "file://" and
/// the path with every byte outside letters, digits and "-._~/" written as %XX.
std::string FileUrlOfPath(const std::filesystem::path& path);

/// Writes the document as a PDF: `writeDocx` writes the .docx at the path it is given, in a new
/// private temporary folder, false when it cannot; it is
/// converted there by LibreOffice (`soffice --headless --convert-to pdf`, found on `searchPath`)
/// with a user profile of its own in that folder, so that a LibreOffice already running is not
/// disturbed; the PDF then replaces the output safely, and the folder is removed. None when
/// written; otherwise a one-line message in Spanish. Without LibreOffice nothing is written.
std::optional<std::string>
WritePdf(const std::function<bool(const std::filesystem::path& docx)>& writeDocx,
         const std::filesystem::path& output, std::string_view searchPath);
