#include "word_session.h"

#include <algorithm>

namespace wordprocessor {

namespace {

void appendRun(Paragraph& paragraph, std::string_view text, const CharacterFormat& format) {
    if (text.empty())
        return;
    if (!paragraph.runs.empty() && paragraph.runs.back().format == format &&
        !paragraph.runs.back().pageBreak && paragraph.runs.back().fieldCode.empty() &&
        paragraph.runs.back().bookmark.empty()) {
        paragraph.runs.back().text.append(text);
        return;
    }
    paragraph.runs.push_back(Run{std::string(text), format});
}

// A paragraph with the settings of `paragraph` and no text.
Paragraph emptyLike(const Paragraph& paragraph) {
    Paragraph empty;
    empty.spaceAfterTwips = paragraph.spaceAfterTwips;
    empty.leftIndentTwips = paragraph.leftIndentTwips;
    empty.keepWithNext = paragraph.keepWithNext;
    empty.firstLineIndentTwips = paragraph.firstLineIndentTwips;
    empty.tabStopsTwips = paragraph.tabStopsTwips;
    empty.centered = paragraph.centered;
    empty.emptyMarkFormat = paragraph.emptyMarkFormat;
    return empty;
}

} // namespace

void WordSession::addDocument() {
    m_documents.emplace_back();
    m_states.emplace_back();
}

std::optional<std::size_t> WordSession::activeDocument() const {
    if (m_documents.empty())
        return std::nullopt;
    return m_documents.size() - 1;
}

std::vector<Paragraph>& WordSession::insertionParagraphs(std::size_t index) {
    Document& target = document(index);
    if (const std::optional<std::size_t>& footer = stateOf(index).footer)
        return target.footers.at(*footer).paragraphs;
    if (const std::optional<CellPlace>& cell = stateOf(index).cell)
        return target.tables.at(cell->table).rows.at(cell->row).at(cell->column).paragraphs;
    return target.paragraphs;
}

Paragraph& WordSession::insertionParagraph(std::size_t index) {
    return insertionParagraphs(index).back();
}

std::optional<CellPlace> WordSession::insertionCell(std::size_t index) const {
    return m_states.at(index).cell;
}

void WordSession::typeText(std::size_t index, std::string_view text) {
    std::vector<Paragraph>& paragraphs = insertionParagraphs(index);
    const CharacterFormat& format = typingFormat(index);
    for (;;) {
        const std::size_t end = text.find('\r');
        appendRun(paragraphs.back(), text.substr(0, end), format);
        if (end == std::string_view::npos)
            return;
        // An empty paragraph's mark keeps the format in force, as Word's does: an empty title
        // line is as high as its font makes it. The new paragraph carries on every setting of
        // the one it follows, without its text.
        Paragraph& ended = paragraphs.back();
        if (ended.runs.empty())
            ended.emptyMarkFormat = format;
        else
            ended.emptyMarkFormat.reset();
        paragraphs.push_back(emptyLike(ended));
        text.remove_prefix(end + 1);
    }
}

void WordSession::insertPageBreak(std::size_t index) {
    insertionParagraph(index).runs.push_back(Run{{}, typingFormat(index), true});
}

bool WordSession::insertSectionBreak(std::size_t index, SectionKind kind) {
    if (stateOf(index).cell || stateOf(index).footer)
        return false;
    Document& target = document(index);
    target.paragraphs.back().sectionEnd = target.page;
    typeText(index, "\r");
    // The new section shows the footer of the one before until it is unlinked.
    target.page.kind = kind;
    target.page.footerLinked = target.page.footer.has_value();
    return true;
}

bool WordSession::editFooter(std::size_t index) {
    DocumentState& state = stateOf(index);
    if (state.cell || state.footer)
        return false;
    Document& target = document(index);
    if (!target.page.footer) {
        target.footers.emplace_back();
        target.page.footer = target.footers.size() - 1;
        target.page.footerLinked = false;
    }
    state.footer = target.page.footer;
    return true;
}

bool WordSession::setFooterLinkedToPrevious(std::size_t index, bool linked) {
    DocumentState& state = stateOf(index);
    if (!state.footer)
        return false;
    PageSetup& page = document(index).page;
    if (linked)
        return page.footerLinked;
    if (page.footerLinked) {
        Document& target = document(index);
        target.footers.push_back(target.footers.at(*state.footer));
        page.footer = target.footers.size() - 1;
        page.footerLinked = false;
        state.footer = page.footer;
    }
    return true;
}

bool WordSession::clearFooter(std::size_t index) {
    const std::optional<std::size_t>& footer = stateOf(index).footer;
    if (!footer)
        return false;
    document(index).footers.at(*footer) = Footer{};
    return true;
}

bool WordSession::endFooterEditing(std::size_t index) {
    DocumentState& state = stateOf(index);
    if (!state.footer)
        return false;
    state.footer.reset();
    return true;
}

bool WordSession::insertField(std::size_t index, std::string_view code) {
    if (code.empty())
        return false;
    Run field{"1", typingFormat(index)};
    field.fieldCode = std::string(code);
    insertionParagraph(index).runs.push_back(std::move(field));
    return true;
}

bool WordSession::addBookmark(std::size_t index, std::string_view name) {
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (name.empty() || name.size() > 40 || !isLetter(name.front()))
        return false;
    for (char c : name)
        if (!isLetter(c) && !(c >= '0' && c <= '9') && c != '_')
            return false;
    std::vector<std::string>& names = stateOf(index).bookmarks;
    if (std::find(names.begin(), names.end(), name) != names.end())
        return false;
    names.emplace_back(name);
    Run mark{{}, typingFormat(index)};
    mark.bookmark = std::string(name);
    insertionParagraph(index).runs.push_back(std::move(mark));
    return true;
}

std::optional<std::size_t> WordSession::addTable(std::size_t index, int rows, int columns) {
    DocumentState& state = stateOf(index);
    if (state.cell || state.footer || rows < 1 || columns < 1)
        return std::nullopt;
    Document& target = document(index);
    if (!target.paragraphs.back().runs.empty())
        target.paragraphs.push_back(emptyLike(target.paragraphs.back()));
    Table table;
    table.beforeParagraph = target.paragraphs.size() - 1;
    table.columnCount = columns;
    TableCell cell;
    cell.paragraphs.front() = emptyLike(target.paragraphs.back());
    table.rows.assign(std::size_t(rows), std::vector<TableCell>(std::size_t(columns), cell));
    target.tables.push_back(std::move(table));
    state.cell = CellPlace{target.tables.size() - 1, 0, 0};
    return target.tables.size() - 1;
}

bool WordSession::moveToNextCell(std::size_t index) {
    DocumentState& state = stateOf(index);
    if (!state.cell)
        return false;
    Table& table = document(index).tables.at(state.cell->table);
    CellPlace& place = *state.cell;
    if (++place.column < std::size_t(table.columnCount))
        return true;
    place.column = 0;
    if (++place.row == table.rows.size()) {
        // The new row's cells take the settings of the row above.
        std::vector<TableCell> row;
        for (const TableCell& above : table.rows.back()) {
            TableCell cell;
            cell.paragraphs.front() = emptyLike(above.paragraphs.back());
            row.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    return true;
}

void WordSession::moveToDocumentEnd(std::size_t index) {
    stateOf(index).cell.reset();
}

} // namespace wordprocessor
