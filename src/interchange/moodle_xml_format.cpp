#include "interchange/moodle_xml_format.h"

#include "interchange/plain_text.h"

#include "bank/question_bank.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <memory>
#include <optional>

namespace {

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlParserFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

const xmlChar* x(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

/// Set when the document being parsed on this thread declares a DOCTYPE or an entity, which
/// stops the parser at once.
thread_local bool t_refused = false;

void refuse(void* context) {
    t_refused = true;
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

void refuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    refuse(context);
}

void refuseEntity(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    refuse(context);
}

xmlEntity* noEntity(void*, const xmlChar*) {
    return nullptr;
}

class MoodleReader;

/// The reader of the document being parsed on this thread: each <question> of the <quiz> is
/// read as soon as it ends and dropped from the tree when the next one ends, so that the tree
/// never holds more than two questions, however large the file. (Dropped at once, the text
/// after it would be joined onto the text before it, which the parser does not expect.)
thread_local MoodleReader* t_reader = nullptr;
thread_local xmlNode* t_lastTaken = nullptr;

void takeQuestion(MoodleReader& reader, const xmlNode* question);

bool isNamed(const xmlNode* node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

void endElementTakingQuestions(void* context, const xmlChar* localName, const xmlChar* prefix,
                               const xmlChar* uri) {
    auto* ctxt = static_cast<xmlParserCtxt*>(context);
    xmlNode* ended = ctxt->node;
    xmlSAX2EndElementNs(context, localName, prefix, uri);
    if (!isNamed(ended, "question") || !isNamed(ended->parent, "quiz") ||
        ended->parent->parent != reinterpret_cast<xmlNode*>(ctxt->myDoc))
        return;
    if (ctxt->wellFormed && t_reader)
        takeQuestion(*t_reader, ended);
    if (t_lastTaken) {
        xmlUnlinkNode(t_lastTaken);
        xmlFreeNode(t_lastTaken);
    }
    t_lastTaken = ended;
}

bool named(const xmlNode* node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, x(name)) == 0;
}

const xmlNode* child(const xmlNode* node, const char* name) {
    for (const xmlNode* c = node ? node->children : nullptr; c; c = c->next)
        if (named(c, name))
            return c;
    return nullptr;
}

std::string attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, x(name));
    std::string out = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

std::string content(const xmlNode* node) {
    if (!node)
        return {};
    xmlChar* value = xmlNodeGetContent(node);
    std::string out = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

/// The plain text of an element that holds a <text> in its `format`; `hadImage` is set when it
/// shows or carries an image.
std::string plainText(const xmlNode* holder, bool& hadImage) {
    if (!holder)
        return {};
    if (child(holder, "file"))
        hadImage = true;
    const std::string text = content(child(holder, "text"));
    if (text.find("@@PLUGINFILE@@") != std::string::npos)
        hadImage = true;
    const std::string format = attribute(holder, "format");
    if (format == "plain_text")
        return PlainOneLine(text);
    if (format == "markdown")
        return MarkdownToPlainText(text);
    return HtmlToPlainText(text, hadImage);
}

std::optional<double> fraction(const xmlNode* answer) {
    const std::string text(TrimBlanks(attribute(answer, "fraction")));
    if (text.empty())
        return 0.0;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool isFull(double value) {
    return value >= 99.9999 && value <= 100.0001;
}

std::string otherTypeReason(const std::string& type) {
    struct Named {
        const char* type;
        const char* what;
    };
    static constexpr Named Types[] = {
        {"matching", "de emparejamiento"},
        {"numerical", "numérica"},
        {"shortanswer", "de respuesta corta"},
        {"essay", "de respuesta abierta (ensayo)"},
        {"description", "una descripción sin respuestas"},
        {"cloze", "de huecos (cloze)"},
        {"multianswer", "de huecos (cloze)"},
        {"calculated", "calculada"},
        {"calculatedsimple", "calculada"},
        {"calculatedmulti", "calculada"},
        {"ddwtos", "de arrastrar y soltar"},
        {"ddimageortext", "de arrastrar y soltar"},
        {"ddmarker", "de arrastrar y soltar"},
        {"gapselect", "de seleccionar palabras"},
        {"randomsamatch", "de emparejamiento aleatorio"},
    };
    for (const Named& named : Types)
        if (type == named.type) {
            const std::string what = named.what;
            return (what.starts_with("una ") ? "es " + what : "es una pregunta " + what) +
                   ", no de opción múltiple";
        }
    if (type.empty())
        return "no dice de qué tipo es";
    return "es una pregunta de tipo «" + PlainOneLine(type) + "», no de opción múltiple";
}

class MoodleReader {
public:
    void question(const xmlNode* node) {
        const std::string type = attribute(node, "type");
        if (type == "category")
            return;
        ++m_ordinal;
        const long line = xmlGetLineNo(node);
        bool hadImage = false;
        const std::string name = plainTextOfName(node);
        const auto skip = [&](std::string reason) {
            result.skipped.push_back(SourceNotice{line, name, std::move(reason)});
        };
        if (type != "multichoice" && type != "truefalse")
            return skip(otherTypeReason(type));

        InterchangeQuestion question;
        question.name = name;
        question.line = line;
        question.ordinal = m_ordinal;
        question.text = plainText(child(node, "questiontext"), hadImage);
        // Older exports name the question's picture in an element of its own.
        if (!TrimBlanks(content(child(node, "image"))).empty() || child(node, "image_base64"))
            hadImage = true;

        struct Answer {
            std::string text;
            double fraction;
            bool image;
        };
        std::vector<Answer> answers;
        for (const xmlNode* c = node->children; c; c = c->next) {
            if (!named(c, "answer"))
                continue;
            const std::optional<double> value = fraction(c);
            if (!value)
                return skip("una respuesta tiene una puntuación «" +
                            PlainOneLine(attribute(c, "fraction")) + "» que no es un número");
            bool image = false;
            answers.push_back(Answer{plainText(c, image), *value, image});
            hadImage = hadImage || image;
        }

        const long right = std::count_if(answers.begin(), answers.end(),
                                         [](const Answer& a) { return isFull(a.fraction); });
        const bool partial = std::any_of(answers.begin(), answers.end(), [](const Answer& a) {
            return !isFull(a.fraction) && a.fraction > 0;
        });
        if (type == "truefalse") {
            const auto rightOne = std::find_if(answers.begin(), answers.end(),
                                               [](const Answer& a) { return isFull(a.fraction); });
            if (answers.size() != 2 || right != 1)
                return skip("es de verdadero o falso, pero no tiene una respuesta correcta y otra "
                            "incorrecta");
            std::string truth = rightOne->text;
            std::transform(truth.begin(), truth.end(), truth.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (truth == "true" || truth == "verdadero")
                question.answers = {"Verdadero", "Falso"};
            else if (truth == "false" || truth == "falso")
                question.answers = {"Falso", "Verdadero"};
            else
                return skip("es de verdadero o falso, pero su respuesta correcta es «" +
                            rightOne->text + "»");
        } else {
            const std::string single(TrimBlanks(content(child(node, "single"))));
            if (single == "false" || single == "0")
                return skip("admite varias respuestas correctas");
            if (answers.size() < 2)
                return skip("tiene menos de dos respuestas");
            if (answers.size() > static_cast<std::size_t>(MaxStoredAnswers))
                return skip("tiene " + std::to_string(answers.size()) +
                            " respuestas, y una pregunta admite como mucho 26");
            if (right > 1 || partial)
                return skip("tiene varias respuestas correctas o con parte de la puntuación");
            if (right == 0)
                return skip("no tiene ninguna respuesta correcta");
            if (std::any_of(answers.begin(), answers.end(),
                            [](const Answer& a) { return a.image && a.text.empty(); }))
                return skip("una de sus respuestas es solo una imagen, y las imágenes no se "
                            "importan");
            std::stable_partition(answers.begin(), answers.end(),
                                  [](const Answer& a) { return isFull(a.fraction); });
            for (Answer& answer : answers)
                question.answers.push_back(std::move(answer.text));
        }
        if (question.text.empty())
            return skip(hadImage ? "su texto es solo una imagen, y las imágenes no se importan"
                                 : "no tiene texto");
        if (hadImage)
            result.warnings.push_back(SourceNotice{line, name, "sus imágenes no se han importado"});
        result.questions.push_back(std::move(question));
    }

    ReadQuestionsResult result;

private:
    static std::string plainTextOfName(const xmlNode* node) {
        return PlainOneLine(content(child(child(node, "name"), "text")));
    }

    int m_ordinal = 0;
};

void takeQuestion(MoodleReader& reader, const xmlNode* question) {
    reader.question(question);
}

/// Where the first error of a parse was found: the parser goes on past it and reports more, the
/// last of them often at the end of the file, far from the fault.
struct FirstError {
    int line = 0;
    int column = 0;
};

void keepFirstError(void* context, xmlError* error) {
    auto* first = static_cast<FirstError*>(context);
    if (first->line == 0 && error && error->level >= XML_ERR_ERROR && error->line > 0) {
        first->line = error->line;
        first->column = error->int2;
    }
}

std::string lineAndColumn(const FirstError& error) {
    if (error.line <= 0)
        return {};
    std::string out = " (línea " + std::to_string(error.line);
    if (error.column > 0)
        out += ", columna " + std::to_string(error.column);
    return out + ")";
}

/// Whether the bytes have a lone CR to be made an LF (crLinesAsLf); never when they may be
/// UTF-16, where a CR byte is half a character.
bool hasLoneCr(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos)
        return false;
    for (std::size_t at = bytes.find('\r'); at != std::string_view::npos;
         at = bytes.find('\r', at + 1))
        if (at + 1 == bytes.size() || bytes[at + 1] != '\n')
            return true;
    return false;
}

/// The bytes with every lone CR made an LF, which is what XML makes of it anyway; the parser
/// counts lines by LF only, so that a file with CR line ends would be all on line 1.
std::string crLinesAsLf(std::string_view bytes) {
    std::string out(bytes);
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n'))
            out[i] = '\n';
    return out;
}

ReadQuestionsResult failure(std::string message) {
    ReadQuestionsResult result;
    result.error = std::move(message);
    return result;
}

/// Text that XML 1.0 can carry: no control characters but TAB, and neither U+FFFE nor U+FFFF.
std::string xmlText(std::string_view text) {
    std::string out = WithoutControls(text);
    for (std::size_t at = out.find("\xEF\xBF"); at != std::string::npos;
         at = out.find("\xEF\xBF", at + 1))
        if (at + 2 < out.size() && (out[at + 2] == '\xBE' || out[at + 2] == '\xBF')) {
            out[at] = ' ';
            out.erase(at + 1, 2);
        }
    return out;
}

xmlNode* addElement(xmlNode* parent, const char* name) {
    return xmlNewChild(parent, nullptr, x(name), nullptr);
}

/// `<name><text>value</text></name>`, the value escaped by libxml2.
xmlNode* addTextHolder(xmlNode* parent, const char* name, std::string_view value, bool withFormat) {
    xmlNode* holder = addElement(parent, name);
    if (withFormat)
        xmlNewProp(holder, x("format"), x("plain_text"));
    xmlNewTextChild(holder, nullptr, x("text"), x(xmlText(value).c_str()));
    return holder;
}

bool isTrueFalse(const InterchangeQuestion& q) {
    return q.answers.size() == 2 && ((q.answers[0] == "Verdadero" && q.answers[1] == "Falso") ||
                                     (q.answers[0] == "Falso" && q.answers[1] == "Verdadero"));
}

} // namespace

ReadQuestionsResult ReadMoodleXml(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return failure("el fichero XML es demasiado grande");
    std::unique_ptr<xmlParserCtxt, XmlParserFree> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        return failure("no hay memoria para leer el fichero XML");
    t_refused = false;
    // A Moodle export has no DOCTYPE; one here can only declare entities or fetch a DTD, so the
    // parse stops at it. No entity is ever looked up beyond the five of XML itself.
    ctxt->sax->internalSubset = refuseDoctype;
    ctxt->sax->externalSubset = refuseDoctype;
    ctxt->sax->entityDecl = refuseEntity;
    ctxt->sax->getEntity = noEntity;
    ctxt->sax->getParameterEntity = noEntity;
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                        XML_PARSE_NOCDATA | XML_PARSE_BIG_LINES;
    ctxt->sax->endElementNs = endElementTakingQuestions;
    FirstError firstError;
    xmlSetStructuredErrorFunc(&firstError, keepFirstError);
    MoodleReader reader;
    t_reader = &reader;
    t_lastTaken = nullptr;
    const std::string converted = hasLoneCr(bytes) ? crLinesAsLf(bytes) : std::string();
    const std::string_view text = converted.empty() ? bytes : std::string_view(converted);
    std::unique_ptr<xmlDoc, XmlDocFree> doc(xmlCtxtReadMemory(
        ctxt.get(), text.data(), static_cast<int>(text.size()), nullptr, nullptr, options));
    t_reader = nullptr;
    t_lastTaken = nullptr; // the last one stays in the tree, which goes with the document
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (t_refused)
        return failure("el fichero XML declara un DOCTYPE o entidades, que no se leen por "
                       "seguridad (una exportación de Moodle no los lleva)");
    if (!doc || !ctxt->wellFormed)
        return failure("el fichero no es XML bien formado" + lineAndColumn(firstError));
    if (!named(xmlDocGetRootElement(doc.get()), "quiz"))
        return failure("el fichero XML no es de preguntas de Moodle (no empieza por <quiz>)");
    return std::move(reader.result);
}

std::string WriteMoodleXml(std::span<const InterchangeQuestion> questions,
                           std::string_view category) {
    std::unique_ptr<xmlDoc, XmlDocFree> doc(xmlNewDoc(x("1.0")));
    xmlNode* quiz = xmlNewNode(nullptr, x("quiz"));
    xmlDocSetRootElement(doc.get(), quiz);
    if (!category.empty()) {
        xmlNode* question = addElement(quiz, "question");
        xmlNewProp(question, x("type"), x("category"));
        addTextHolder(question, "category", "$course$/" + std::string(category), false);
    }
    for (const InterchangeQuestion& q : questions) {
        const bool trueFalse = isTrueFalse(q);
        xmlNode* question = addElement(quiz, "question");
        xmlNewProp(question, x("type"), x(trueFalse ? "truefalse" : "multichoice"));
        addTextHolder(question, "name", q.name.empty() ? q.text : q.name, false);
        addTextHolder(question, "questiontext", q.text, true);
        for (std::size_t i = 0; i < q.answers.size(); ++i) {
            const std::string text =
                trueFalse ? (q.answers[i] == "Verdadero" ? "true" : "false") : q.answers[i];
            xmlNode* answer = addTextHolder(question, "answer", text, true);
            xmlSetProp(answer, x("fraction"), x(i == 0 ? "100" : "0"));
        }
        if (!trueFalse) {
            xmlNewTextChild(question, nullptr, x("single"), x("true"));
            xmlNewTextChild(question, nullptr, x("shuffleanswers"), x("true"));
            xmlNewTextChild(question, nullptr, x("answernumbering"), x("abc"));
        }
    }
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &memory, &size, "UTF-8", 1);
    std::string out =
        memory ? std::string(reinterpret_cast<const char*>(memory), static_cast<std::size_t>(size))
               : std::string();
    xmlFree(memory);
    return out;
}
