#pragma once

#include "document_model.h"
#include "text/safe_file.h"
#include "zip_writer.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace wordprocessor {

/// The bytes of a ReplacementFile as a sink; the file's own failure says why a write failed.
class ReplacementFileSink final : public ByteSink {
public:
    explicit ReplacementFileSink(ReplacementFile& file) : m_file(file) {}
    bool write(std::string_view bytes) override { return m_file.write(bytes); }

private:
    ReplacementFile& m_file;
};

/// The document as the bytes of a .docx file; none when the container cannot be made.
/// Any text gives a file that word processors open: XML's special characters are escaped;
/// control characters (C0 but TAB and LF, DEL, C1), U+FFFE, U+FFFF and bytes that are not
/// UTF-8 are dropped; a TAB becomes a tab, an LF a line break, a CR (never in a run) is
/// dropped; a page break run is a page break. Lengths, sizes and the column count outside Word's
/// ranges are brought into them. A table stands before the paragraph it names.
/// An empty paragraph takes the format it was ended with (`emptyMarkFormat`), else the character
/// format of the text before it, for its own height.
/// With `properties` that say something, the package carries them as its core properties
/// (docProps/core.xml): the title escaped as any text, the time in UTC.
std::optional<std::string> DocxBytes(const Document& document,
                                     const CoreProperties& properties = {});

/// A .docx written into a sink as its paragraphs come, for a document that is never held
/// whole: the parts before document.xml at once, then document.xml streamed through the
/// compressor in pieces as paragraphs are added, then with `finish` the page of its single
/// section and the parts after it. The bytes are those `WriteDocx` gives for a Document of
/// the same paragraphs and page. Once a step fails every later one fails, and what the sink
/// got is not a whole .docx.
class DocxStream {
public:
    explicit DocxStream(ByteSink& sink, const CoreProperties& properties = {});
    ~DocxStream();
    DocxStream(const DocxStream&) = delete;
    DocxStream& operator=(const DocxStream&) = delete;

    /// The next paragraph of the body, written as `WriteDocx` writes it.
    bool addParagraph(const Paragraph& paragraph);
    /// A table of the body, before the paragraph added next: every cell's paragraphs as
    /// `addParagraph` writes them, columns as wide as their longest text in its format, narrowed
    /// together to fit a text column of `page`; borders on every cell when the table has them.
    bool addTable(const Table& table, const PageSetup& page);
    /// Ends the body with the page setup and writes the rest, the footers that the sections
    /// name among them; nothing can be added after.
    bool finish(const PageSetup& page, std::span<const Footer> footers = {});

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// Writes the document as a .docx into `sink`, document.xml streamed through the compressor
/// as it is made. False when the container cannot be made or the sink refuses bytes; what the
/// sink got then is not a whole .docx.
bool WriteDocx(const Document& document, ByteSink& sink, const CoreProperties& properties = {});

/// Writes the document as a .docx, streamed into a new file beside `path` that is flushed and
/// renamed over it once whole (see ReplacementFile), so a failure never leaves a half-written
/// file and a written exam survives a crash. Not replaced, with the reason, on failure.
ReplaceResult WriteDocx(const Document& document, const std::filesystem::path& path,
                        const CoreProperties& properties = {});

} // namespace wordprocessor
