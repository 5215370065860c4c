#include "word_session.h"

namespace wordprocessor {

namespace {

void appendRun(Paragraph& paragraph, std::string_view text, const CharacterFormat& format) {
    if (text.empty())
        return;
    if (!paragraph.runs.empty() && paragraph.runs.back().format == format) {
        paragraph.runs.back().text.append(text);
        return;
    }
    paragraph.runs.push_back(Run{std::string(text), format});
}

} // namespace

void WordSession::addDocument() {
    m_documents.emplace_back();
    m_typingFormats.emplace_back();
}

std::optional<std::size_t> WordSession::activeDocument() const {
    if (m_documents.empty())
        return std::nullopt;
    return m_documents.size() - 1;
}

void WordSession::typeText(std::size_t index, std::string_view text) {
    Document& target = document(index);
    const CharacterFormat& format = typingFormat(index);
    for (;;) {
        const std::size_t end = text.find('\r');
        appendRun(target.paragraphs.back(), text.substr(0, end), format);
        if (end == std::string_view::npos)
            return;
        // An empty paragraph's mark keeps the format in force, as Word's does: an empty title
        // line is as high as its font makes it. The new paragraph carries on every setting of
        // the one it follows, without its text.
        Paragraph& ended = target.paragraphs.back();
        if (ended.runs.empty())
            ended.emptyMarkFormat = format;
        else
            ended.emptyMarkFormat.reset();
        std::vector<Run> runs = std::move(ended.runs);
        ended.runs.clear();
        Paragraph next = ended;
        ended.runs = std::move(runs);
        target.paragraphs.push_back(std::move(next));
        text.remove_prefix(end + 1);
    }
}

} // namespace wordprocessor
