#include "interchange/gift_format.h"

#include "interchange/plain_text.h"

#include "bank/question_bank.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

constexpr std::string_view Special = "~=#{}:";

// The default format ("[moodle]") is shown by the learning platform as HTML, as "[html]" is; only
// "[plain]" shows its text as it stands.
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

/// Whether `mark` ("[html]", ...) names a text format, and which.
std::optional<TextFormat> formatNamed(std::string_view mark) {
    if (mark == "[html]" || mark == "[moodle]")
        return TextFormat::Html;
    if (mark == "[plain]")
        return TextFormat::Plain;
    if (mark == "[markdown]")
        return TextFormat::Markdown;
    return std::nullopt;
}

/// The text format named at the start of `text`, which it then drops; `otherwise` when none is
/// named there. Answers take the format of their question unless they name their own.
TextFormat takeFormat(std::string_view& text, TextFormat otherwise) {
    const std::string_view start = trimWhiteSpace(text);
    if (!start.starts_with('['))
        return otherwise;
    const std::size_t close = start.find(']');
    if (close == std::string_view::npos)
        return otherwise;
    const std::optional<TextFormat> named = formatNamed(start.substr(0, close + 1));
    if (!named)
        return otherwise;
    text = start.substr(close + 1);
    return *named;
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

/// The weight "%n%" at the start of an answer ("%50%", "%-33.3%"), which it then drops; none
/// when the answer does not start with one, so that "%d" or "%run" stay the answer's text.
std::optional<double> takeWeight(std::string_view& text) {
    const std::string_view start = trimWhiteSpace(text);
    if (!start.starts_with('%'))
        return std::nullopt;
    const std::size_t close = start.find('%', 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    const std::string_view number = start.substr(1, close - 1);
    const std::string_view digits = number.starts_with('-') ? number.substr(1) : number;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                           std::chars_format::fixed);
    if (ec != std::errc() || end != number.data() + number.size())
        return std::nullopt;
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
        const TextFormat format = takeFormat(rest, TextFormat::Html);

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
        // Text after the block makes it a blank in the sentence, in its place: "es {...}." reads
        // "es _____.", with nothing added around the blank.
        std::string sentence(rest.substr(0, open));
        if (!trimWhiteSpace(after).empty()) {
            sentence += "_____";
            sentence += after;
        }
        question.text = asPlain(sentence, format, hadImage);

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

        // True or false is written in capitals only; the learning platform reads "{true}" as a
        // short answer without answers.
        const std::size_t feedback = findUnescaped(trimmed, "#");
        const std::string_view truth =
            trimWhiteSpace(trimmed.substr(0, std::min(feedback, trimmed.size())));
        if (truth == "T" || truth == "TRUE") {
            out = {"Verdadero", "Falso"};
            return {};
        }
        if (truth == "F" || truth == "FALSE") {
            out = {"Falso", "Verdadero"};
            return {};
        }
        if (sameLetters(truth, "T") || sameLetters(truth, "TRUE") || sameLetters(truth, "F") ||
            sameLetters(truth, "FALSE"))
            return "es una pregunta de respuesta corta: verdadero o falso se escribe {T}, {TRUE}, "
                   "{F} o {FALSE}, en mayúsculas";

        std::size_t mark = findUnescaped(trimmed, "=~");
        if (mark != 0)
            return "no es una pregunta de opción múltiple (las respuestas empiezan por «=» o «~»)";
        std::vector<Answer> found;
        bool anyTilde = false;
        while (mark != std::string_view::npos) {
            // "~=" marks the right answer as "=" alone does: "{~3 ~=4 ~5}".
            if (trimmed[mark] == '~' && mark + 1 < trimmed.size() && trimmed[mark + 1] == '=') {
                anyTilde = true;
                ++mark;
            }
            const std::size_t next = findUnescaped(trimmed, "=~", mark + 1);
            std::string_view text =
                trimmed.substr(mark + 1, next == std::string_view::npos ? std::string_view::npos
                                                                        : next - mark - 1);
            Answer answer;
            answer.tilde = trimmed[mark] == '~';
            anyTilde = anyTilde || answer.tilde;
            const std::optional<double> weight = takeWeight(text);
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
        for (const Answer& answer : found) {
            std::string_view text = answer.text;
            const TextFormat own = takeFormat(text, format);
            out.push_back(asPlain(text, own, hadImage));
        }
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

/// Whether a text read as HTML would not give it back: markup or entities, or white space that
/// HTML folds (tabs, runs of blanks, no-break spaces).
bool changesAsHtml(const std::string& text) {
    return text.find_first_of("<&\t") != std::string::npos ||
           text.find("  ") != std::string::npos || text.find("\xC2\xA0") != std::string::npos;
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
        // reads back as it stands; so is a question whose text or answers would not read back
        // the same as HTML, the format of a text without a mark.
        const std::string text = escaped(q.text);
        if (text.starts_with('[') || text.starts_with("//") || text.starts_with("$CATEGORY:") ||
            (q.name.empty() && text.empty()) || changesAsHtml(q.text) ||
            std::any_of(q.answers.begin(), q.answers.end(), changesAsHtml))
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
            // One that starts like a format mark names its own.
            else if (q.answers[i].starts_with('['))
                out += "[plain]";
            out += escaped(q.answers[i]);
            out += '\n';
        }
        out += "}\n\n";
    }
    return out;
}
