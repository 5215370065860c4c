// ReadQuestionFile on a real file: line 3 is the question (or the last line of a shorter file),
// every later line an answer, the first 26 stored and all of them counted.
#include "fuzz_support.h"

#include "bank/question_bank.h"
#include "text/text_encoding.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzzsupport::Bytes(data, size);
    const std::filesystem::path file = fuzzsupport::WorkFolder() / "pregunta";
    fuzzsupport::WriteFile(file, bytes);

    const std::vector<std::string> lines = fuzzsupport::SplitLines(DecodeText(bytes));
    const QuestionFileContent content = ReadQuestionFile(file);

    const std::size_t n = lines.size();
    const std::string question = n == 0 ? std::string() : lines[std::min<std::size_t>(n, 3) - 1];
    FUZZ_CHECK(content.questionText == question, "the question text");
    const long long answers = n > 3 ? static_cast<long long>(n - 3) : 0;
    FUZZ_CHECK(content.answerLineCount == answers, "the number of answer lines");
    const std::size_t stored = std::min<std::size_t>(static_cast<std::size_t>(answers), 26);
    FUZZ_CHECK(content.answerLines.size() == stored, "the number of stored answers");
    FUZZ_CHECK(std::equal(content.answerLines.begin(), content.answerLines.end(),
                          lines.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(n, 3))),
               "the stored answers");
    return 0;
}
