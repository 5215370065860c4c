#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wordprocessor {
struct Document;
}

/// The file URL of a local path, as LibreOffice takes one for its user profile: "file://" and
/// the path with every byte outside letters, digits and "-._~/" written as %XX.
std::string FileUrlOfPath(const std::filesystem::path& path);

/// Writes the document as a PDF: the .docx is written into a new private temporary folder and
/// converted there by LibreOffice (`soffice --headless --convert-to pdf`, found on `searchPath`)
/// with a user profile of its own in that folder, so that a LibreOffice already running is not
/// disturbed; the PDF then replaces the output safely, and the folder is removed. None when
/// written; otherwise a one-line message in Spanish. Without LibreOffice nothing is written.
std::optional<std::string> WritePdf(const wordprocessor::Document& document,
                                    const std::filesystem::path& output,
                                    std::string_view searchPath);
