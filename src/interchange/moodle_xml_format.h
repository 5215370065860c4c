#pragma once

#include "interchange/interchange_question.h"

#include <span>
#include <string>
#include <string_view>

/// Reads Moodle XML bytes with libxml2, fetching nothing and expanding no entity: a document
/// with a DOCTYPE (the only place entities can be declared) is refused whole, so neither an
/// external entity nor an entity bomb is ever read. `<question type="multichoice">` with one
/// answer at fraction 100 and `truefalse` ("Verdadero" and "Falso", the right one first) are
/// taken; HTML texts are reduced to plain text with their entities decoded, and a question that
/// shows images is taken without them and named in the warnings. Categories are passed over;
/// every other type, several right answers and more than 26 answers are skipped with the
/// question's line, name and reason. A document that is not well-formed XML or not a <quiz>
/// gives an error and no question.
ReadQuestionsResult ReadMoodleXml(std::string_view bytes);

/// A Moodle XML document (UTF-8) for these questions, the first answer the right one (fraction
/// 100, the others 0), every text as plain text. A question whose answers are "Verdadero" and
/// "Falso" is written as `truefalse`. `category`, when not empty, is written as the category of
/// the questions.
std::string WriteMoodleXml(std::span<const InterchangeQuestion> questions,
                           std::string_view category);
