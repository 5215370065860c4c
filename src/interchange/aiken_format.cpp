#include "interchange/aiken_format.h"

#include "interchange/plain_text.h"

#include <algorithm>
#include <array>

namespace {

/// "A) text", "B. text": the letter's index and the text after the mark; -1 when the line is
/// no choice.
int choiceLetter(std::string_view line, std::string_view& text) {
    if (line.size() < 2 || line[0] < 'A' || line[0] > 'Z' || (line[1] != ')' && line[1] != '.'))
        return -1;
    text = line.substr(2);
    return line[0] - 'A';
}

struct Pending {
    long line = 0;
    std::string text;
    std::vector<std::pair<int, std::string>> choices; // letter index and text, in file order
    bool repeatedLetter = false;

    bool started() const { return line != 0; }
};

class AikenReader {
public:
    ReadQuestionsResult read(std::string_view source) {
        long number = 0;
        for (std::string_view raw : SplitSourceLines(source)) {
            ++number;
            const std::string_view line = TrimBlanks(raw);
            if (line.empty()) {
                // A blank line ends a text that has no choices yet (a title, a broken item):
                // it is no part of the question that follows.
                if (m_pending.started() && m_pending.choices.empty())
                    skipPending("no tiene opciones ni línea «ANSWER:»");
                continue;
            }
            std::string_view choiceText;
            const int letter = choiceLetter(line, choiceText);
            if (line.starts_with("ANSWER:")) {
                answer(number, TrimBlanks(line.substr(7)));
            } else if (letter >= 0 && m_pending.started()) {
                const bool repeated =
                    std::any_of(m_pending.choices.begin(), m_pending.choices.end(),
                                [&](const auto& choice) { return choice.first == letter; });
                m_pending.repeatedLetter = m_pending.repeatedLetter || repeated;
                m_pending.choices.emplace_back(letter, PlainOneLine(choiceText));
            } else {
                // A line after the choices starts the next question: this one had no ANSWER.
                if (!m_pending.choices.empty())
                    skipPending("le falta la línea «ANSWER:» tras las opciones");
                if (!m_pending.started()) {
                    m_pending.line = number;
                    ++m_ordinal;
                }
                const std::string part = PlainOneLine(line);
                if (!m_pending.text.empty() && !part.empty())
                    m_pending.text += ' ';
                m_pending.text += part;
            }
        }
        if (m_pending.started())
            skipPending(m_pending.choices.empty()
                            ? "no tiene opciones ni línea «ANSWER:»"
                            : "le falta la línea «ANSWER:» tras las opciones");
        return std::move(m_result);
    }

private:
    void skipPending(std::string reason) {
        m_result.skipped.push_back(SourceNotice{m_pending.line, {}, std::move(reason)});
        m_pending = Pending{};
    }

    void answer(long line, std::string_view given) {
        if (!m_pending.started()) {
            m_result.skipped.push_back(
                SourceNotice{line, {}, "tiene una línea «ANSWER:» sin pregunta delante"});
            return;
        }
        if (m_pending.choices.size() < 2)
            return skipPending("tiene menos de dos opciones");
        if (m_pending.repeatedLetter)
            return skipPending("tiene una letra de opción repetida");
        const auto right = std::find_if(
            m_pending.choices.begin(), m_pending.choices.end(), [&](const auto& choice) {
                return given.size() == 1 && choice.first == given[0] - 'A';
            });
        if (right == m_pending.choices.end())
            return skipPending("la respuesta «" + std::string(given) +
                               "» no es la letra de ninguna de sus opciones");
        InterchangeQuestion question;
        question.text = std::move(m_pending.text);
        question.line = m_pending.line;
        question.ordinal = m_ordinal;
        question.answers.push_back(right->second);
        for (auto choice = m_pending.choices.begin(); choice != m_pending.choices.end(); ++choice)
            if (choice != right)
                question.answers.push_back(std::move(choice->second));
        m_pending = Pending{};
        if (question.text.empty())
            return m_result.skipped.push_back(SourceNotice{question.line, {}, "no tiene texto"});
        m_result.questions.push_back(std::move(question));
    }

    ReadQuestionsResult m_result;
    Pending m_pending;
    int m_ordinal = 0;
};

} // namespace

ReadQuestionsResult ReadAiken(std::string_view text) {
    return AikenReader().read(WithoutControlsKeepingLineEnds(text));
}

std::string WriteAiken(std::span<const InterchangeQuestion> questions) {
    std::string out;
    for (const InterchangeQuestion& q : questions) {
        out += WithoutControls(q.text);
        out += '\n';
        for (std::size_t i = 0; i < q.answers.size() && i < 26; ++i) {
            out += static_cast<char>('A' + i);
            out += ") ";
            out += WithoutControls(q.answers[i]);
            out += '\n';
        }
        out += "ANSWER: A\n\n";
    }
    return out;
}
