#pragma once

#include "interchange/interchange_question.h"

#include <span>
#include <string>
#include <string_view>

/// Reads Aiken text (already decoded to UTF-8): the question (its lines joined on one line), the
/// choices "A) ..." or "A. ..." (one capital letter, ")" or ".", an optional blank), then
/// "ANSWER: X". Blank lines are passed over. A question without choices, with fewer than two, a
/// letter given twice, no "ANSWER:" line or an answer that names no choice is skipped with its
/// line and reason. Aiken has no names: every question's name is empty.
ReadQuestionsResult ReadAiken(std::string_view text);

/// Aiken text (UTF-8, LF line ends) for these questions, the first answer the right one ("A").
/// Every question must have from 2 to 26 answers.
std::string WriteAiken(std::span<const InterchangeQuestion> questions);
