#pragma once

#include "interchange/interchange_question.h"

#include <functional>
#include <span>
#include <string>

/// Checks what a reader of question sources gave: every question a whole question file's worth
/// (a text on one line, 2 to 26 answers on one line each, a place in the source), every skipped
/// question a place and a reason; then that writing the questions in the same format and reading
/// them again gives the same texts and answers in the same order (names too when `sameNames`).
void CheckReadQuestions(
    const ReadQuestionsResult& result,
    const std::function<std::string(std::span<const InterchangeQuestion>)>& write,
    const std::function<ReadQuestionsResult(const std::string&)>& read, bool sameNames);
