#pragma once

#include "document/wordprocessor/document_model.h"

#include <string_view>

namespace fuzzsupport {

/// Checks the bytes of a .docx made from `document`: the zip passes the strict reading of
/// the tests' zip reader, holds the parts a word processor needs, every part is well-formed XML
/// with its namespaces declared, and document.xml has the document's paragraphs with their text
/// (less what XML cannot carry and invalid UTF-8), tabs, line breaks, fonts, sizes and bold.
/// Aborts with a message on the first fault.
void CheckDocx(std::string_view bytes, const wordprocessor::Document& document);

} // namespace fuzzsupport
