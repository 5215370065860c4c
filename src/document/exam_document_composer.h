#pragma once

#include "bank/test_question.h"
#include "layout_options.h"
#include "settings/format_row.h"

#include <span>

class DocumentOperations;

/// Sends the whole sequence of an exam document to `operations`: the titles, every question
/// with its lettered answers (or blank space), and the page layout. Never looks at a result.
void ComposeExamDocument(std::span<const TestQuestion> questions, const FormatRows& rows,
                         const LayoutOptions& layout, DocumentOperations& operations);
