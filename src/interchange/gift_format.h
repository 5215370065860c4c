#pragma once

#include "interchange/interchange_question.h"

#include <span>
#include <string>
#include <string_view>

/// Reads GIFT text (UTF-8). Questions are separated by blank lines; lines starting with "//" are
/// comments and "$CATEGORY:" lines are passed over. A question is "::title::", an optional text
/// format ([html], [moodle], [plain], [markdown]), its text and one answer block "{...}" (text
/// after the block joins the question after a "_____"). Multiple choice ("=" right, "~" wrong,
/// weights "%n%" allowed when exactly one answer is worth 100 and none a part of it) and
/// true/false ({T}, {TRUE}, {F}, {FALSE}, which become "Verdadero" and "Falso", the right one
/// first) are taken; feedback ("#...", "####...") is dropped. Every other kind, a block that is
/// not closed or not opened, and more than 26 answers are skipped with their line and reason.
ReadQuestionsResult ReadGift(std::string_view text);

/// GIFT text (UTF-8, LF line ends) for these questions: the first answer is the right one.
/// A question whose answers are "Verdadero" and "Falso" is written as true/false. Special
/// characters are escaped, so that reading the text gives back every question, its name and
/// its answers in the same order. `category`, when not empty, is written as the $CATEGORY.
std::string WriteGift(std::span<const InterchangeQuestion> questions, std::string_view category);
