#pragma once

#include "document_model.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace wordprocessor {

/// What one embedded word processor application holds: its documents, each with the character
/// format of the text typed next, and whether the application has been made visible. The
/// insertion point of a document is always at its end, in its last paragraph.
class WordSession {
public:
    /// Opens a new document, one empty paragraph with the document defaults, and makes it the
    /// active one. Its typing format is the default character format.
    void addDocument();

    /// The active document, the one opened last; none before the first `addDocument`.
    std::optional<std::size_t> activeDocument() const;

    const std::vector<Document>& documents() const { return m_documents; }
    Document& document(std::size_t index) { return m_documents.at(index); }

    /// The character format that the text typed next into a document takes.
    CharacterFormat& typingFormat(std::size_t index) { return m_typingFormats.at(index); }

    /// The paragraph that holds a document's insertion point.
    Paragraph& insertionParagraph(std::size_t index) { return document(index).paragraphs.back(); }

    /// Types at a document's insertion point in its typing format. Every CR (13) ends the
    /// paragraph (an empty one keeps the typing format for its mark) and opens a new one with
    /// the same spacing and indent; TAB, LF and every other
    /// character stay in the run text. Text that continues the last run in the same format
    /// joins that run.
    void typeText(std::size_t index, std::string_view text);

    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

private:
    std::vector<Document> m_documents;
    std::vector<CharacterFormat> m_typingFormats;
    bool m_visible = false;
};

} // namespace wordprocessor
