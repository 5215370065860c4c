#pragma once

#include "document_model.h"

#include <vector>

namespace wordprocessor {

/// Writes each document as a .docx into a private temporary folder and opens it on the
/// desktop as a new, untitled document, without waiting. Without a word processor nothing
/// appears and nothing fails.
void HandToDesktop(const std::vector<Document>& documents);

} // namespace wordprocessor
