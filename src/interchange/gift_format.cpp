#include "interchange/gift_format.h"

#include "interchange/plain_text.h"

#include "bank/question_bank.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

constexpr std::string_view Special = "~=#{}:";

enum class TextFormat { Plain, Html, Markdown };

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// Blanks and line ends cut from both ends.
std::string_view trimWhiteSpace(std::string_view text) {
    while (!text.empty() && isWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

/// The position of the first of `wanted` at or after `from` that no backslash escapes.
std::size_t findUnescaped(std::string_view text, std::string_view wanted, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (wanted.find(text[i]) != std::string_view::npos)
            return i;
    }
    return std::string_view::npos;
}

/// The position of the first unescaped `sequence` at or after `from`.
std::size_t findUnescapedSequence(std::string_view text, std::string_view sequence,
                                  std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (text.substr(i, sequence.size()) == sequence)
            return i;
    }
    return std::string_view::npos;
}

std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (Special.find(next) != std::string_view::npos || next == '\\') {
                out += next;
                ++i;
                continue;
            }
            if (next == 'n') {
                out += '\n';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string asPlain(std::string_view escaped, TextFormat format, bool& hadImage) {
    const std::string text = unescape(escaped);
    switch (format) {
    case TextFormat::Html:
        return HtmlToPlainText(text, hadImage);
    case TextFormat::Markdown:
        return MarkdownToPlainText(text);
    case TextFormat::Plain:
        break;
    }
    return PlainOneLine(text);
}

/// The text format named at the start of `text`, which it then drops.
TextFormat takeFormat(std::string_view& text) {
    const std::string_view start = trimWhiteSpace(text);
    struct Named {
        std::string_view mark;
        TextFormat format;
    };
    static constexpr Named Formats[] = {{"[html]", TextFormat::Html},
                                        {"[moodle]", TextFormat::Plain},
                                        {"[plain]", TextFormat::Plain},
                                        {"[markdown]", TextFormat::Markdown}};
    for (const Named& named : Formats) {
        if (start.starts_with(named.mark)) {
            text = start.substr(named.mark.size());
            return named.format;
        }
    }
    return TextFormat::Plain;
}

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'a' && x <= 'z' ? x - 32 : x) == y;
           });
}

struct Answer {
    std::string_view text; // still escaped, feedback and weight cut off
    double weight = 0;
    bool tilde = false;
};

/// The weight "%n%" at the start of an answer, which it then drops; none when there is none or
/// it is not a number.
std::optional<double> takeWeight(std::string_view& text, bool& malformed) {
    const std::string_view start = trimWhiteSpace(text);
    if (!start.starts_with('%'))
        return std::nullopt;
    const std::size_t close = start.find('%', 1);
    const std::string_view number =
        close == std::string_view::npos ? "" : start.substr(1, close - 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || ec != std::errc() || end != number.data() + number.size()) {
        malformed = true;
        return std::nullopt;
    }
    text = start.substr(close + 1);
    return value;
}

struct Block {
    std::string text; // the lines of one question, joined by LF
    long line = 0;
};

class GiftReader {
public:
    ReadQuestionsResult read(std::string_view source) {
        Block block;
        long number = 0;
        for (std::string_view line : SplitSourceLines(source)) {
            ++number;
            const std::string_view trimmed = TrimBlanks(line);
            if (trimmed.starts_with("//"))
                continue;
            if (trimmed.empty() || trimmed.starts_with("$CATEGORY:")) {
                finish(block);
                continue;
            }
            if (block.text.empty())
                block.line = number;
            else
                block.text += '\n';
            block.text += line;
        }
        finish(block);
        return std::move(m_result);
    }

private:
    void finish(Block& block) {
        if (!block.text.empty())
            parse(block);
        block = Block{};
    }

    void skip(const Block& block, std::string_view name, std::string reason) {
        m_result.skipped.push_back(SourceNotice{block.line, std::string(name), std::move(reason)});
    }

    void parse(const Block& block) {
        ++m_ordinal;
        std::string_view rest = TrimBlanks(block.text);
        std::string name;
        if (rest.starts_with("::")) {
            const std::size_t close = findUnescapedSequence(rest, "::", 2);
            if (close == std::string_view::npos)
                return skip(block, "", "el título que empieza por «::» no se cierra con «::»");
            bool ignored = false;
            name = asPlain(rest.substr(2, close - 2), TextFormat::Plain, ignored);
            rest = rest.substr(close + 2);
        }
        const TextFormat format = takeFormat(rest);

        const std::size_t open = findUnescaped(rest, "{}");
        if (open == std::string_view::npos)
            return skip(block, name, "no tiene respuestas entre llaves «{ }»");
        if (rest[open] == '}')
            return skip(block, name, "tiene una llave «}» que no se ha abierto");
        const std::size_t close = findUnescaped(rest, "{}", open + 1);
        if (close == std::string_view::npos)
            return skip(block, name, "la llave «{» de las respuestas no se cierra");
        if (rest[close] == '{')
            return skip(block, name, "tiene una llave «{» dentro de las respuestas");
        const std::string_view after = rest.substr(close + 1);
        if (findUnescaped(after, "{}") != std::string_view::npos)
            return skip(block, name, "tiene más de un bloque de respuestas (pregunta de huecos)");

        InterchangeQuestion question;
        question.name = name;
        question.line = block.line;
        question.ordinal = m_ordinal;
        bool hadImage = false;
        question.text = asPlain(rest.substr(0, open), format, hadImage);
        const std::string tail = asPlain(after, format, hadImage);
        if (!tail.empty())
            question.text =
                question.text.empty() ? "_____ " + tail : question.text + " _____ " + tail;

        std::string_view inner = rest.substr(open + 1, close - open - 1);
        if (const std::size_t general = findUnescapedSequence(inner, "####");
            general != std::string_view::npos)
            inner = inner.substr(0, general);
        std::string reason = answers(inner, format, question.answers, hadImage);
        if (reason.empty() && question.text.empty())
            reason = "no tiene texto";
        if (!reason.empty())
            return skip(block, name, std::move(reason));
        if (hadImage)
            m_result.warnings.push_back(
                SourceNotice{block.line, name, "sus imágenes no se han importado"});
        m_result.questions.push_back(std::move(question));
    }

    /// The answers of a block, right first, or why the block is not one right answer of several.
    static std::string answers(std::string_view inner, TextFormat format,
                               std::vector<std::string>& out, bool& hadImage) {
        const std::string_view trimmed = trimWhiteSpace(inner);
        if (trimmed.empty())
            return "es una pregunta de respuesta abierta (ensayo), no de opción múltiple";
        if (trimmed.front() == '#')
            return "es una pregunta numérica, no de opción múltiple";

        const std::size_t feedback = findUnescaped(trimmed, "#");
        const std::string_view truth =
            trimWhiteSpace(trimmed.substr(0, std::min(feedback, trimmed.size())));
        if (sameLetters(truth, "T") || sameLetters(truth, "TRUE")) {
            out = {"Verdadero", "Falso"};
            return {};
        }
        if (sameLetters(truth, "F") || sameLetters(truth, "FALSE")) {
            out = {"Falso", "Verdadero"};
            return {};
        }

        std::size_t mark = findUnescaped(trimmed, "=~");
        if (mark != 0)
            return "no es una pregunta de opción múltiple (las respuestas empiezan por «=» o «~»)";
        std::vector<Answer> found;
        bool anyTilde = false;
        bool malformedWeight = false;
        while (mark != std::string_view::npos) {
            const std::size_t next = findUnescaped(trimmed, "=~", mark + 1);
            std::string_view text =
                trimmed.substr(mark + 1, next == std::string_view::npos ? std::string_view::npos
                                                                        : next - mark - 1);
            Answer answer;
            answer.tilde = trimmed[mark] == '~';
            anyTilde = anyTilde || answer.tilde;
            const std::optional<double> weight = takeWeight(text, malformedWeight);
            answer.weight = weight ? *weight : (answer.tilde ? 0 : 100);
            if (const std::size_t cut = findUnescaped(text, "#"); cut != std::string_view::npos)
                text = text.substr(0, cut);
            answer.text = text;
            found.push_back(answer);
            mark = next;
        }
        if (!anyTilde) {
            const bool matching = std::all_of(found.begin(), found.end(), [](const Answer& a) {
                return a.text.find("->") != std::string_view::npos;
            });
            return matching ? "es una pregunta de emparejamiento, no de opción múltiple"
                            : "es una pregunta de respuesta corta, no de opción múltiple";
        }
        if (malformedWeight)
            return "tiene un peso «%...%» que no es un número";
        if (found.size() < 2)
            return "tiene menos de dos respuestas";
        if (found.size() > static_cast<std::size_t>(MaxStoredAnswers))
            return "tiene " + std::to_string(found.size()) +
                   " respuestas, y una pregunta admite como mucho 26";
        const auto isRight = [](const Answer& a) {
            return a.weight >= 99.9999 && a.weight <= 100.0001;
        };
        const long right = std::count_if(found.begin(), found.end(), isRight);
        const bool partial = std::any_of(found.begin(), found.end(), [&](const Answer& a) {
            return !isRight(a) && a.weight > 0;
        });
        if (right > 1 || partial)
            return "tiene varias respuestas correctas o con parte de la puntuación";
        if (right == 0)
            return "no tiene ninguna respuesta correcta";
        std::stable_partition(found.begin(), found.end(), isRight);
        for (const Answer& answer : found)
            out.push_back(asPlain(answer.text, format, hadImage));
        return {};
    }

    ReadQuestionsResult m_result;
    int m_ordinal = 0;
};

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : WithoutControls(text)) {
        if (c == '\\' || Special.find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

bool isTrueFalse(const InterchangeQuestion& q) {
    return q.answers.size() == 2 && ((q.answers[0] == "Verdadero" && q.answers[1] == "Falso") ||
                                     (q.answers[0] == "Falso" && q.answers[1] == "Verdadero"));
}

} // namespace

ReadQuestionsResult ReadGift(std::string_view text) {
    return GiftReader().read(WithoutControlsKeepingLineEnds(text));
}

std::string WriteGift(std::span<const InterchangeQuestion> questions, std::string_view category) {
    std::string out;
    if (!category.empty()) {
        out += "$CATEGORY: $course$/";
        out += WithoutControls(category);
        out += "\n\n";
    }
    for (const InterchangeQuestion& q : questions) {
        if (!q.name.empty()) {
            out += "::";
            out += escaped(q.name);
            out += "::";
        }
        // A text that starts like a format mark or a comment is marked as plain, so that it
        // reads back as it stands.
        const std::string text = escaped(q.text);
        if (text.starts_with('[') || text.starts_with("//") || text.starts_with("$CATEGORY:") ||
            (q.name.empty() && text.empty()))
            out += "[plain]";
        out += text;
        if (isTrueFalse(q)) {
            out += q.answers[0] == "Verdadero" ? "{TRUE}\n\n" : "{FALSE}\n\n";
            continue;
        }
        out += " {\n";
        for (std::size_t i = 0; i < q.answers.size(); ++i) {
            out += i == 0 ? "\t=" : "\t~";
            // An answer that starts like a weight gets its own first, so that it reads back
            // as text.
            if (q.answers[i].starts_with('%'))
                out += i == 0 ? "%100%" : "%0%";
            out += escaped(q.answers[i]);
            out += '\n';
        }
        out += "}\n\n";
    }
    return out;
}
