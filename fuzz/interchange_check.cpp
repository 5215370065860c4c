/*
 * Checks a reader's result in two stages: first the shape of each question and skip notice, then a
 * round trip through the caller's write and read functions. The first stage runs even when nothing
 * was read; the second needs at least one question. The first condition that does not hold ends
 * the process, so later checks can rely on earlier ones.
 */
#include "interchange_check.h"

#include "fuzz_support.h"

#include <algorithm>

namespace {

// Tabs pass, and so do bytes from 0x80 up, which keeps UTF-8 text acceptable.
bool oneLine(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7F;
    });
}

// Only spaces at the ends count; a tab there passes.
bool trimmed(const std::string& text) {
    return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

} // namespace

void CheckReadQuestions(
    const ReadQuestionsResult& result,
    const std::function<std::string(std::span<const InterchangeQuestion>)>& write,
    const std::function<ReadQuestionsResult(const std::string&)>& read, bool sameNames) {
    if (!result.error.empty())
        FUZZ_CHECK(result.questions.empty(), "a source with an error gives no question");
    for (const InterchangeQuestion& q : result.questions) {
        FUZZ_CHECK(!q.text.empty(), "a question has a text");
        FUZZ_CHECK(oneLine(q.text) && trimmed(q.text), "the text is one trimmed line");
        FUZZ_CHECK(oneLine(q.name), "the name is one line");
        FUZZ_CHECK(q.answers.size() >= 2 && q.answers.size() <= 26, "2 to 26 answers");
        for (const std::string& answer : q.answers)
            FUZZ_CHECK(oneLine(answer) && trimmed(answer), "an answer is one trimmed line");
        FUZZ_CHECK(q.line >= 1 && q.ordinal >= 1, "a question has its place");
    }
    for (const SourceNotice& skipped : result.skipped)
        FUZZ_CHECK(skipped.line >= 1 && !skipped.reason.empty(), "a skip has a place and reason");
    if (result.questions.empty())
        return;

    // Only accepted questions are written, so the second read must skip nothing, even if the first
    // did.
    const ReadQuestionsResult back = read(write(result.questions));
    FUZZ_CHECK(back.error.empty() && back.skipped.empty(), "written questions read back whole");
    FUZZ_CHECK(back.questions.size() == result.questions.size(), "as many questions come back");
    // The sizes were found equal above, so one index fits both lists.
    for (std::size_t i = 0; i < back.questions.size(); ++i) {
        const InterchangeQuestion& a = result.questions[i];
        const InterchangeQuestion& b = back.questions[i];
        FUZZ_CHECK(a.text == b.text, "the same text comes back");
        FUZZ_CHECK(a.answers == b.answers, "the same answers come back in the same order");
        if (sameNames)
            FUZZ_CHECK(a.name == b.name, "the same name comes back");
    }
}
