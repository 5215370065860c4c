#include "streamed_document.h"

#include "word_values.h"

#include <algorithm>

namespace wordprocessor {

namespace {

// The only document of the session.
constexpr std::size_t Only = 0;

} // namespace

StreamedDocument::StreamedDocument(ByteSink& sink) : m_stream(sink) {}

void StreamedDocument::CreateApplication() {
    if (m_stage == Stage::NoApplication)
        m_stage = Stage::NoDocument;
}

void StreamedDocument::AddDocument() {
    if (m_stage != Stage::NoDocument)
        return;
    m_session.addDocument();
    m_documentAdded = true;
    m_stage = Stage::Document;
}

void StreamedDocument::ShowApplication() {}

void StreamedDocument::SetColumnCount(std::int16_t count) {
    if (!hasDocument())
        return;
    if (const std::optional<int> columns = ColumnCountFrom(count))
        m_session.document(Only).page.columnCount = *columns;
}

void StreamedDocument::SetLineBetweenColumns(bool on) {
    if (hasDocument())
        m_session.document(Only).page.lineBetweenColumns = on;
}

void StreamedDocument::setMargin(int PageSetup::*margin, std::int16_t points) {
    if (!hasDocument())
        return;
    const std::optional<int> twips = MarginTwips(points);
    if (!twips)
        return;
    PageSetup& page = m_session.document(Only).page;
    PageSetup changed = page;
    changed.*margin = *twips;
    if (LeavesRoomForText(changed))
        page = changed;
}

void StreamedDocument::SetLeftMargin(std::int16_t points) {
    setMargin(&PageSetup::leftMarginTwips, points);
}

void StreamedDocument::SetRightMargin(std::int16_t points) {
    setMargin(&PageSetup::rightMarginTwips, points);
}

void StreamedDocument::SetTopMargin(std::int16_t points) {
    setMargin(&PageSetup::topMarginTwips, points);
}

void StreamedDocument::SetBottomMargin(std::int16_t points) {
    setMargin(&PageSetup::bottomMarginTwips, points);
}

void StreamedDocument::SetSpaceAfter(std::int16_t points) {
    if (!hasDocument())
        return;
    if (const std::optional<int> twips = SpaceAfterTwips(points))
        m_session.insertionParagraph(Only).spaceAfterTwips = *twips;
}

void StreamedDocument::SetLeftIndent(std::int16_t points) {
    if (!hasDocument())
        return;
    if (const std::optional<int> twips = LeftIndentTwips(points))
        m_session.insertionParagraph(Only).leftIndentTwips = *twips;
}

void StreamedDocument::SetBold(bool on) {
    if (hasDocument())
        m_session.typingFormat(Only).bold = on;
}

void StreamedDocument::SetFontName(const std::string& name) {
    // Any name is taken, installed or not; only an empty one is refused.
    if (hasDocument() && !name.empty())
        m_session.typingFormat(Only).fontName = name;
}

void StreamedDocument::SetFontSize(const std::string& sizeText) {
    if (!hasDocument())
        return;
    if (!m_sizeText || *m_sizeText != sizeText) {
        m_sizeText = sizeText;
        m_halfPoints = FontHalfPoints(NumberFromText(sizeText));
    }
    if (m_halfPoints)
        m_session.typingFormat(Only).halfPoints = *m_halfPoints;
}

void StreamedDocument::TypeText(const std::string& text) {
    if (!hasDocument())
        return;
    m_session.typeText(Only, text);
    streamEndedParagraphs();
}

void StreamedDocument::SetKeepWithNext(bool on) {
    if (hasDocument())
        m_session.insertionParagraph(Only).keepWithNext = on;
}

void StreamedDocument::InsertSectionBreak(SectionStart start) {
    // Word refuses a section break in a table or a footer.
    const SectionKind kind = start == SectionStart::OddPage      ? SectionKind::OddPage
                             : start == SectionStart::Continuous ? SectionKind::Continuous
                                                                 : SectionKind::NextPage;
    if (hasDocument() && m_session.insertSectionBreak(Only, kind))
        streamEndedParagraphs();
}

void StreamedDocument::SetFirstLineIndent(std::int16_t points) {
    if (!hasDocument())
        return;
    if (const std::optional<int> twips = LeftIndentTwips(points))
        m_session.insertionParagraph(Only).firstLineIndentTwips = *twips;
}

void StreamedDocument::ClearTabStops() {
    if (hasDocument())
        m_session.insertionParagraph(Only).tabStopsTwips.clear();
}

void StreamedDocument::AddTabStop(std::int16_t points) {
    if (!hasDocument())
        return;
    const std::optional<int> twips = MarginTwips(points);
    if (!twips)
        return;
    std::vector<int>& stops = m_session.insertionParagraph(Only).tabStopsTwips;
    const auto at = std::lower_bound(stops.begin(), stops.end(), *twips);
    if (at == stops.end() || *at != *twips)
        stops.insert(at, *twips);
}

void StreamedDocument::SetAlignment(ParagraphAlignment alignment) {
    if (hasDocument())
        m_session.insertionParagraph(Only).centered = alignment == ParagraphAlignment::Center;
}

void StreamedDocument::SetNoProofing(bool on) {
    if (hasDocument())
        m_session.typingFormat(Only).noProof = on;
}

void StreamedDocument::SetLanguage(std::int16_t languageId) {
    if (!hasDocument())
        return;
    // Spanish (Spain) in its modern and its traditional sort; the model has no other.
    if (languageId == 3082)
        m_session.typingFormat(Only).language = "es-ES";
    else if (languageId == 1034)
        m_session.typingFormat(Only).language = "es-ES_tradnl";
}

void StreamedDocument::SetFooterDistance(std::int16_t points) {
    setMargin(&PageSetup::footerDistanceTwips, points);
}

void StreamedDocument::EditFooter() {
    if (hasDocument() && !m_session.inFooter(Only))
        m_session.editFooter(Only);
}

void StreamedDocument::SetFooterLinkedToPrevious(bool on) {
    if (hasDocument())
        m_session.setFooterLinkedToPrevious(Only, on);
}

void StreamedDocument::ClearFooter() {
    if (hasDocument())
        m_session.clearFooter(Only);
}

void StreamedDocument::RestartPageNumbers() {
    if (!hasDocument() || !m_session.inFooter(Only))
        return;
    PageSetup& page = m_session.document(Only).page;
    page.restartPageNumbers = true;
    page.firstPageNumber = 1;
}

void StreamedDocument::InsertField(const std::string& code) {
    if (hasDocument())
        m_session.insertField(Only, code);
}

void StreamedDocument::EndFooterEditing() {
    if (hasDocument() && m_session.inFooter(Only))
        m_session.endFooterEditing(Only);
}

void StreamedDocument::AddBookmark(const std::string& name) {
    if (hasDocument())
        m_session.addBookmark(Only, name);
}

void StreamedDocument::SetRowRepeatsAsHeader(bool on) {
    if (!hasDocument())
        return;
    const std::optional<CellPlace> cell = m_session.insertionCell(Only);
    if (!cell)
        return;
    std::vector<bool>& header = m_session.document(Only).tables.at(cell->table).headerRows;
    if (header.size() <= cell->row)
        header.resize(cell->row + 1, false);
    header[cell->row] = on;
}

void StreamedDocument::AddTable(std::int16_t rows, std::int16_t columns) {
    if (!hasDocument() || !TableSizeAccepted(rows, columns))
        return;
    if (const std::optional<std::size_t> table = m_session.addTable(Only, rows, columns))
        m_session.document(Only).tables.at(*table).borders = true;
}

void StreamedDocument::MoveToNextCell() {
    if (hasDocument() && m_session.insertionCell(Only))
        m_session.moveToNextCell(Only);
}

void StreamedDocument::MoveToDocumentEnd() {
    if (!hasDocument())
        return;
    m_session.moveToDocumentEnd(Only);
    streamEndedParagraphs();
}

void StreamedDocument::ReleaseApplication() {
    m_stage = Stage::Released;
}

void StreamedDocument::streamEndedParagraphs() {
    if (m_session.insertionCell(Only))
        return;
    Document& document = m_session.document(Only);
    std::vector<Paragraph>& paragraphs = document.paragraphs;
    std::vector<Table>& tables = document.tables;
    if (paragraphs.size() < 2 && tables.empty())
        return;
    // Every paragraph but the insertion point's is ended, and every table stands before it:
    // none of them changes any more.
    const std::size_t open = paragraphs.size() - 1;
    std::size_t table = 0;
    for (std::size_t i = 0; i <= open; ++i) {
        while (table < tables.size() && (tables[table].beforeParagraph <= i || i == open))
            m_streamFailed = !m_stream.addTable(tables[table++], document.page) || m_streamFailed;
        if (i < open)
            m_streamFailed = !m_stream.addParagraph(paragraphs[i]) || m_streamFailed;
    }
    tables.clear();
    // The list of runs of an ended paragraph serves the open one, which has none yet.
    if (open > 0 && paragraphs.back().runs.empty()) {
        std::vector<Run> recycled = std::move(paragraphs.front().runs);
        recycled.clear();
        paragraphs.back().runs = std::move(recycled);
    }
    paragraphs.erase(paragraphs.begin(), paragraphs.begin() + std::ptrdiff_t(open));
}

bool StreamedDocument::finish() {
    if (!m_documentAdded)
        return false;
    // A table the insertion point is still in is whole by now.
    m_session.moveToDocumentEnd(Only);
    streamEndedParagraphs();
    const Document& document = m_session.document(Only);
    return !m_streamFailed && m_stream.addParagraph(document.paragraphs.back()) &&
           m_stream.finish(document.page, document.footers);
}

} // namespace wordprocessor
