#include "word_application.h"

#include "word_session.h"
#include "word_values.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace wordprocessor {

namespace {

using automation::Object;
using automation::ObjectPtr;
using automation::Value;

// A count of cells to move by stays within a table's rows.
constexpr int MaxTableRows = 32767;
// Word's constants: WdBreakType wdPageBreak, WdUnits wdCell and wdStory, WdMovementType wdMove.
constexpr int WdPageBreak = 7;
constexpr int WdSectionBreakNextPage = 2;
constexpr int WdSectionBreakContinuous = 3;
constexpr int WdSectionBreakOddPage = 5;
// WdSeekView wdSeekMainDocument and wdSeekPrimaryFooter, WdFieldType wdFieldEmpty, the
// WdLanguageID of Spanish (Spain) in its modern and traditional sort.
constexpr int WdSeekMainDocument = 0;
constexpr int WdSeekPrimaryFooter = 4;
constexpr int WdFieldEmpty = -1;
constexpr int WdSpanishModernSort = 3082;
constexpr int WdSpanish = 1034;
constexpr int WdCell = 12;
constexpr int WdStory = 6;
constexpr int WdMove = 0;

/// Member names are matched as Word matches them: without regard to ASCII case.
bool isMember(std::string_view name, std::string_view member) {
    if (name.size() != member.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char a = name[i];
        const char b = member[i];
        if (a == b)
            continue;
        // Setting bit 5 folds ASCII upper case onto lower case; the folded pair must then be a
        // letter, so that no other pair of characters differing only in that bit matches.
        const char folded = static_cast<char>(a | 0x20);
        if (folded != static_cast<char>(b | 0x20) || folded < 'a' || folded > 'z')
            return false;
    }
    return true;
}

/// Every object below the application reaches the application's state through a weak
/// reference, so that holding one never keeps the application alive: once the application is
/// released, every member of them fails, as Word's objects do once Word has gone.
class SessionPart : public Object {
public:
    SessionPart(std::weak_ptr<WordSession> session, std::size_t documentIndex)
        : m_session(std::move(session)), m_document(documentIndex) {}

    ObjectPtr getProperty(std::string_view) override { return nullptr; }
    bool putProperty(std::string_view, const Value&) override { return false; }
    bool callMethod(std::string_view, std::span<const Value>) override { return false; }

protected:
    std::shared_ptr<WordSession> session() const { return m_session.lock(); }
    /// Whether the application is still there, without taking a reference to its state.
    bool sessionAlive() const { return !m_session.expired(); }
    std::size_t documentIndex() const { return m_document; }
    /// Whether `other` belongs to the same application and document as this part.
    bool sameDocumentAs(const SessionPart& other) const {
        return m_document == other.m_document && !m_session.owner_before(other.m_session) &&
               !other.m_session.owner_before(m_session);
    }
    /// Another part of the same document (its page setup, font, ...), made on first use and
    /// handed out again afterwards: the parts hold nothing but the way to the document.
    template <typename Part> ObjectPtr partOfDocument(std::shared_ptr<Part>& cached) const {
        if (!cached)
            cached = std::make_shared<Part>(m_session, m_document);
        return cached;
    }

private:
    std::weak_ptr<WordSession> m_session;
    std::size_t m_document;

protected:
    const std::weak_ptr<WordSession>& weakSession() const { return m_session; }
};

/// A whole number from an integer or a numeric text; none for anything else.
std::optional<int> wholeNumber(const Value& value) {
    const std::optional<double> number = PointsFromValue(value);
    if (!number || *number != std::floor(*number) || std::fabs(*number) > 1e9)
        return std::nullopt;
    return static_cast<int>(*number);
}

/// The tab stops of the paragraph that holds the insertion point: "ClearAll"() and
/// "Add"(position[, alignment[, leader]]), left tab stops only.
class TabStopsObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    bool callMethod(std::string_view name, std::span<const Value> arguments) override {
        const auto held = session();
        if (!held)
            return false;
        Paragraph& paragraph = held->insertionParagraph(documentIndex());
        if (isMember(name, "ClearAll")) {
            if (!arguments.empty())
                return false;
            paragraph.tabStopsTwips.clear();
            return true;
        }
        if (!isMember(name, "Add") || arguments.empty() || arguments.size() > 3)
            return false;
        const std::optional<int> twips = MarginTwips(PointsFromValue(arguments[0]));
        if (!twips)
            return false;
        // wdAlignTabLeft and wdTabLeaderSpaces, the defaults, are all this model has.
        for (std::size_t k = 1; k < arguments.size(); ++k)
            if (wholeNumber(arguments[k]) != 0)
                return false;
        std::vector<int>& stops = paragraph.tabStopsTwips;
        const auto at = std::lower_bound(stops.begin(), stops.end(), *twips);
        if (at == stops.end() || *at != *twips)
            stops.insert(at, *twips);
        return true;
    }
};

/// The text columns of a document's section: their count and the line between them.
class TextColumnsObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    bool putProperty(std::string_view name, const Value& value) override {
        const auto held = session();
        if (!held || !isMember(name, "LineBetween"))
            return false;
        const std::optional<bool> on = FlagFromValue(value);
        if (!on)
            return false;
        held->document(documentIndex()).page.lineBetweenColumns = *on;
        return true;
    }

    bool callMethod(std::string_view name, std::span<const Value> arguments) override {
        const auto held = session();
        if (!held || !isMember(name, "SetCount") || arguments.size() != 1)
            return false;
        const std::optional<int> count = ColumnCountFrom(PointsFromValue(arguments[0]));
        if (!count)
            return false;
        held->document(documentIndex()).page.columnCount = *count;
        return true;
    }
};

/// The page setup of a document's section, reached from the selection or from the document.
class PageSetupObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    ObjectPtr getProperty(std::string_view name) override {
        if (!sessionAlive() || !isMember(name, "TextColumns"))
            return nullptr;
        return partOfDocument(m_textColumns);
    }

    bool putProperty(std::string_view name, const Value& value) override {
        const auto held = session();
        if (!held)
            return false;
        PageSetup& page = held->document(documentIndex()).page;
        int PageSetup::*margin = nullptr;
        if (isMember(name, "LeftMargin"))
            margin = &PageSetup::leftMarginTwips;
        else if (isMember(name, "RightMargin"))
            margin = &PageSetup::rightMarginTwips;
        else if (isMember(name, "TopMargin"))
            margin = &PageSetup::topMarginTwips;
        else if (isMember(name, "BottomMargin"))
            margin = &PageSetup::bottomMarginTwips;
        else if (isMember(name, "FooterDistance"))
            margin = &PageSetup::footerDistanceTwips;
        else
            return false;
        const std::optional<int> twips = MarginTwips(PointsFromValue(value));
        if (!twips)
            return false;
        PageSetup changed = page;
        changed.*margin = *twips;
        if (!LeavesRoomForText(changed))
            return false;
        page = changed;
        return true;
    }

private:
    std::shared_ptr<TextColumnsObject> m_textColumns;
};

/// The format of the paragraph that holds the insertion point.
class ParagraphFormatObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    ObjectPtr getProperty(std::string_view name) override {
        if (!sessionAlive() || !isMember(name, "TabStops"))
            return nullptr;
        return partOfDocument(m_tabStops);
    }

    bool putProperty(std::string_view name, const Value& value) override {
        const auto held = session();
        if (!held)
            return false;
        Paragraph& paragraph = held->insertionParagraph(documentIndex());
        if (isMember(name, "SpaceAfter")) {
            const std::optional<int> twips = SpaceAfterTwips(PointsFromValue(value));
            if (!twips)
                return false;
            paragraph.spaceAfterTwips = *twips;
            return true;
        }
        if (isMember(name, "KeepWithNext")) {
            const std::optional<bool> on = FlagFromValue(value);
            if (!on)
                return false;
            paragraph.keepWithNext = *on;
            return true;
        }
        if (isMember(name, "LeftIndent")) {
            const std::optional<int> twips = LeftIndentTwips(PointsFromValue(value));
            if (!twips)
                return false;
            paragraph.leftIndentTwips = *twips;
            return true;
        }
        if (isMember(name, "FirstLineIndent")) {
            const std::optional<int> twips = LeftIndentTwips(PointsFromValue(value));
            if (!twips)
                return false;
            paragraph.firstLineIndentTwips = *twips;
            return true;
        }
        if (isMember(name, "Alignment")) {
            // wdAlignParagraphLeft (0) and wdAlignParagraphCenter (1).
            const std::optional<int> alignment = wholeNumber(value);
            if (alignment != 0 && alignment != 1)
                return false;
            paragraph.centered = alignment == 1;
            return true;
        }
        return false;
    }

private:
    std::shared_ptr<TabStopsObject> m_tabStops;
};

/// The character format of the text typed next.
class FontObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    bool putProperty(std::string_view name, const Value& value) override {
        const auto held = session();
        if (!held)
            return false;
        CharacterFormat& format = held->typingFormat(documentIndex());
        if (isMember(name, "Bold")) {
            const std::optional<bool> on = FlagFromValue(value);
            if (!on)
                return false;
            format.bold = *on;
            return true;
        }
        if (isMember(name, "Name")) {
            // Any name is taken, installed or not; only an empty one is refused.
            std::optional<std::string> fontName = TextFromValue(value);
            if (!fontName || fontName->empty())
                return false;
            format.fontName = std::move(*fontName);
            return true;
        }
        if (isMember(name, "Size")) {
            const std::optional<int> halfPoints = FontHalfPoints(PointsFromValue(value));
            if (!halfPoints)
                return false;
            format.halfPoints = *halfPoints;
            return true;
        }
        return false;
    }
};

/// The range of a document's insertion point, as "Selection"."Range" gives it; a table added
/// at it stands where the insertion point is when the table is added.
class RangeObject final : public SessionPart {
public:
    using SessionPart::SessionPart;
};

/// The borders of one table: "Enable" = flag draws a single line around every cell, or none.
class BordersObject final : public SessionPart {
public:
    BordersObject(std::weak_ptr<WordSession> session, std::size_t documentIndex, std::size_t table)
        : SessionPart(std::move(session), documentIndex), m_table(table) {}

    bool putProperty(std::string_view name, const Value& value) override {
        const auto held = session();
        if (!held || !isMember(name, "Enable"))
            return false;
        const std::optional<bool> on = FlagFromValue(value);
        if (!on)
            return false;
        held->document(documentIndex()).tables.at(m_table).borders = *on;
        return true;
    }

private:
    std::size_t m_table;
};

/// One table of a document.
class TableObject final : public SessionPart {
public:
    TableObject(std::weak_ptr<WordSession> session, std::size_t documentIndex, std::size_t table)
        : SessionPart(std::move(session), documentIndex), m_table(table) {}

    ObjectPtr getProperty(std::string_view name) override {
        if (!sessionAlive() || !isMember(name, "Borders"))
            return nullptr;
        return std::make_shared<BordersObject>(weakSession(), documentIndex(), m_table);
    }

private:
    std::size_t m_table;
};

/// The tables of a document. "Add"(range, rows, columns[, default behaviour[, fit]]) adds a
/// table of empty cells without borders at a range of the same document and gives it.
class TablesObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    bool callMethod(std::string_view name, std::span<const Value> arguments) override {
        return callMethodForObject(name, arguments) != nullptr;
    }

    ObjectPtr callMethodForObject(std::string_view name,
                                  std::span<const Value> arguments) override {
        const auto held = session();
        if (!held || !isMember(name, "Add") || arguments.size() < 3 || arguments.size() > 5)
            return nullptr;
        const auto* object = std::get_if<ObjectPtr>(&arguments[0]);
        const auto* range = object ? dynamic_cast<const RangeObject*>(object->get()) : nullptr;
        if (range == nullptr || !sameDocumentAs(*range))
            return nullptr;
        const std::optional<int> rows = wholeNumber(arguments[1]);
        const std::optional<int> columns = wholeNumber(arguments[2]);
        if (!rows || !columns || !TableSizeAccepted(*rows, *columns))
            return nullptr;
        // The behaviour and fit arguments only choose how Word sizes the columns.
        for (std::size_t k = 3; k < arguments.size(); ++k)
            if (!wholeNumber(arguments[k]))
                return nullptr;
        const std::optional<std::size_t> table = held->addTable(documentIndex(), *rows, *columns);
        if (!table)
            return nullptr;
        return std::make_shared<TableObject>(weakSession(), documentIndex(), *table);
    }
};

/// The numbering of the pages of the section whose footer holds the insertion point:
/// "RestartNumberingAtSection" = flag, "StartingNumber" = 0 to 32767.
class PageNumbersObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    bool putProperty(std::string_view name, const Value& value) override {
        const auto held = session();
        if (!held || !held->inFooter(documentIndex()))
            return false;
        PageSetup& page = held->document(documentIndex()).page;
        if (isMember(name, "RestartNumberingAtSection")) {
            const std::optional<bool> on = FlagFromValue(value);
            if (!on)
                return false;
            page.restartPageNumbers = *on;
            return true;
        }
        if (isMember(name, "StartingNumber")) {
            const std::optional<int> number = wholeNumber(value);
            if (!number || *number < 0 || *number > MaxTableRows)
                return false;
            page.firstPageNumber = *number;
            return true;
        }
        return false;
    }
};

/// The whole footer being edited: "Text" = text replaces all of it.
class FooterRangeObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    bool putProperty(std::string_view name, const Value& value) override {
        const auto held = session();
        if (!held || !isMember(name, "Text"))
            return false;
        const std::optional<std::string> text = TextFromValue(value);
        if (!text || !held->clearFooter(documentIndex()))
            return false;
        held->typeText(documentIndex(), *text);
        return true;
    }
};

/// The footer that holds the insertion point: "LinkToPrevious" = flag, "Range", "PageNumbers".
class HeaderFooterObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    ObjectPtr getProperty(std::string_view name) override {
        const auto held = session();
        if (!held || !held->inFooter(documentIndex()))
            return nullptr;
        if (isMember(name, "Range"))
            return partOfDocument(m_range);
        if (isMember(name, "PageNumbers"))
            return partOfDocument(m_pageNumbers);
        return nullptr;
    }

    bool putProperty(std::string_view name, const Value& value) override {
        const auto held = session();
        if (!held || !isMember(name, "LinkToPrevious"))
            return false;
        const std::optional<bool> on = FlagFromValue(value);
        return on && held->setFooterLinkedToPrevious(documentIndex(), *on);
    }

private:
    std::shared_ptr<FooterRangeObject> m_range;
    std::shared_ptr<PageNumbersObject> m_pageNumbers;
};

/// The fields of the selection: "Add"(range, wdFieldEmpty, code[, preserve formatting]) puts
/// the field of that code at the insertion point; the insertion point stays after it.
class FieldsObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    bool callMethod(std::string_view name, std::span<const Value> arguments) override {
        const auto held = session();
        if (!held || !isMember(name, "Add") || arguments.size() < 3 || arguments.size() > 4)
            return false;
        const auto* object = std::get_if<ObjectPtr>(&arguments[0]);
        const auto* range = object ? dynamic_cast<const RangeObject*>(object->get()) : nullptr;
        if (range == nullptr || !sameDocumentAs(*range))
            return false;
        // Only a field given by its code: the model knows no field by its type alone.
        if (wholeNumber(arguments[1]) != WdFieldEmpty)
            return false;
        const std::optional<std::string> code = TextFromValue(arguments[2]);
        if (!code || (arguments.size() == 4 && !FlagFromValue(arguments[3])))
            return false;
        return held->insertField(documentIndex(), *code);
    }
};

/// The rows of the selection in a table: "HeadingFormat" = flag repeats the row of the
/// insertion point at the top of every page.
class RowsObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    bool putProperty(std::string_view name, const Value& value) override {
        const auto held = session();
        if (!held || !isMember(name, "HeadingFormat"))
            return false;
        const std::optional<bool> on = FlagFromValue(value);
        const std::optional<CellPlace> cell = held->insertionCell(documentIndex());
        if (!on || !cell)
            return false;
        std::vector<bool>& header =
            held->document(documentIndex()).tables.at(cell->table).headerRows;
        if (header.size() <= cell->row)
            header.resize(cell->row + 1, false);
        header[cell->row] = *on;
        return true;
    }
};

/// The bookmarks of a document: "Add"(name[, range]) marks a range of the same document, the
/// insertion point.
class BookmarksObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    bool callMethod(std::string_view name, std::span<const Value> arguments) override {
        const auto held = session();
        if (!held || !isMember(name, "Add") || arguments.empty() || arguments.size() > 2)
            return false;
        if (arguments.size() == 2) {
            const auto* object = std::get_if<ObjectPtr>(&arguments[1]);
            const auto* range = object ? dynamic_cast<const RangeObject*>(object->get()) : nullptr;
            if (range == nullptr || !sameDocumentAs(*range))
                return false;
        }
        const auto* text = std::get_if<std::string>(&arguments[0]);
        return text && held->addBookmark(documentIndex(), *text);
    }
};

/// The selection of a document: its insertion point, always at the end.
class SelectionObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    ObjectPtr getProperty(std::string_view name) override {
        if (!sessionAlive())
            return nullptr;
        if (isMember(name, "PageSetup"))
            return partOfDocument(m_pageSetup);
        if (isMember(name, "ParagraphFormat"))
            return partOfDocument(m_paragraphFormat);
        if (isMember(name, "Font"))
            return partOfDocument(m_font);
        if (isMember(name, "Range"))
            return partOfDocument(m_range);
        if (isMember(name, "HeaderFooter"))
            return partOfDocument(m_headerFooter);
        if (isMember(name, "Fields"))
            return partOfDocument(m_fields);
        if (isMember(name, "Rows"))
            return partOfDocument(m_rows);
        return nullptr;
    }

    bool putProperty(std::string_view name, const Value& value) override {
        const auto held = session();
        if (!held)
            return false;
        CharacterFormat& format = held->typingFormat(documentIndex());
        if (isMember(name, "NoProofing")) {
            const std::optional<bool> on = FlagFromValue(value);
            if (!on)
                return false;
            format.noProof = *on;
            return true;
        }
        if (isMember(name, "LanguageID")) {
            const std::optional<int> language = wholeNumber(value);
            if (language == WdSpanishModernSort)
                format.language = "es-ES";
            else if (language == WdSpanish)
                format.language = "es-ES_tradnl";
            else
                return false;
            return true;
        }
        return false;
    }

    bool callMethod(std::string_view name, std::span<const Value> arguments) override {
        const auto held = session();
        if (!held)
            return false;
        if (isMember(name, "InsertBreak"))
            return insertBreak(*held, arguments);
        if (isMember(name, "MoveRight"))
            return moveRight(*held, arguments);
        if (isMember(name, "EndKey"))
            return endKey(*held, arguments);
        if (!isMember(name, "TypeText") || arguments.size() != 1)
            return false;
        // A text is typed straight from the argument; only an integer needs its digits made.
        if (const auto* text = std::get_if<std::string>(&arguments[0])) {
            held->typeText(documentIndex(), *text);
            return true;
        }
        const std::optional<std::string> text = TextFromValue(arguments[0]);
        if (!text)
            return false;
        held->typeText(documentIndex(), *text);
        return true;
    }

private:
    std::shared_ptr<PageSetupObject> m_pageSetup;
    std::shared_ptr<ParagraphFormatObject> m_paragraphFormat;
    std::shared_ptr<FontObject> m_font;
    std::shared_ptr<RangeObject> m_range;
    std::shared_ptr<HeaderFooterObject> m_headerFooter;
    std::shared_ptr<FieldsObject> m_fields;
    std::shared_ptr<RowsObject> m_rows;

    /// "InsertBreak"([type]): a page break (the default type) at the insertion point, the text
    /// typed next starting the new page; or a section break to a new page (2), continuous (3)
    /// or to the next odd page (5), which ends the paragraph and starts a new section. Other
    /// kinds of break, and a break in a table or a footer, fail.
    bool insertBreak(WordSession& held, std::span<const Value> arguments) {
        if (arguments.size() > 1 || held.insertionCell(documentIndex()) ||
            held.inFooter(documentIndex()))
            return false;
        const int type = arguments.empty() ? WdPageBreak : wholeNumber(arguments[0]).value_or(-1);
        if (type == WdSectionBreakNextPage)
            return held.insertSectionBreak(documentIndex(), SectionKind::NextPage);
        if (type == WdSectionBreakContinuous)
            return held.insertSectionBreak(documentIndex(), SectionKind::Continuous);
        if (type == WdSectionBreakOddPage)
            return held.insertSectionBreak(documentIndex(), SectionKind::OddPage);
        if (type != WdPageBreak)
            return false;
        held.insertPageBreak(documentIndex());
        return true;
    }

    /// "MoveRight"(unit[, count[, extend]]): by cells (wdCell) only, inside a table, moving.
    bool moveRight(WordSession& held, std::span<const Value> arguments) {
        if (arguments.empty() || arguments.size() > 3 || wholeNumber(arguments[0]) != WdCell)
            return false;
        int count = 1;
        if (arguments.size() >= 2) {
            const std::optional<int> given = wholeNumber(arguments[1]);
            if (!given || *given < 1 || *given > MaxTableRows)
                return false;
            count = *given;
        }
        if (arguments.size() == 3 && wholeNumber(arguments[2]) != WdMove)
            return false;
        if (!held.insertionCell(documentIndex()))
            return false;
        for (int k = 0; k < count; ++k)
            held.moveToNextCell(documentIndex());
        return true;
    }

    /// "EndKey"(unit[, extend]): to the end of the document (wdStory) only, moving.
    bool endKey(WordSession& held, std::span<const Value> arguments) {
        if (arguments.empty() || arguments.size() > 2 || wholeNumber(arguments[0]) != WdStory)
            return false;
        if (arguments.size() == 2 && wholeNumber(arguments[1]) != WdMove)
            return false;
        held.moveToDocumentEnd(documentIndex());
        return true;
    }
};

class DocumentObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    ObjectPtr getProperty(std::string_view name) override {
        if (!sessionAlive())
            return nullptr;
        if (isMember(name, "PageSetup"))
            return partOfDocument(m_pageSetup);
        if (isMember(name, "Tables"))
            return partOfDocument(m_tables);
        if (isMember(name, "Bookmarks"))
            return partOfDocument(m_bookmarks);
        return nullptr;
    }

private:
    std::shared_ptr<PageSetupObject> m_pageSetup;
    std::shared_ptr<TablesObject> m_tables;
    std::shared_ptr<BookmarksObject> m_bookmarks;
};

/// The view of the active window: "Type" = a WdViewType (1 to 7; the document looks the same
/// in every one), "SeekView" = wdSeekPrimaryFooter moves the insertion point into the footer of
/// its section, wdSeekMainDocument back to the text.
class ViewObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    bool putProperty(std::string_view name, const Value& value) override {
        const auto held = session();
        if (!held)
            return false;
        const std::optional<int> number = wholeNumber(value);
        if (isMember(name, "Type"))
            return number && *number >= 1 && *number <= 7;
        if (!isMember(name, "SeekView") || !number)
            return false;
        const std::size_t document = documentIndex();
        if (*number == WdSeekMainDocument)
            return !held->inFooter(document) || held->endFooterEditing(document);
        if (*number == WdSeekPrimaryFooter)
            return held->inFooter(document) || held->editFooter(document);
        return false;
    }
};

/// The active window, of the active document.
class WindowObject final : public SessionPart {
public:
    using SessionPart::SessionPart;

    ObjectPtr getProperty(std::string_view name) override {
        if (!sessionAlive() || !isMember(name, "View"))
            return nullptr;
        return partOfDocument(m_view);
    }

private:
    std::shared_ptr<ViewObject> m_view;
};

class DocumentsObject final : public SessionPart {
public:
    explicit DocumentsObject(std::weak_ptr<WordSession> session)
        : SessionPart(std::move(session), 0) {}

    /// "Add" opens a new document from the defaults; it takes no template or other argument.
    bool callMethod(std::string_view name, std::span<const Value> arguments) override {
        const auto held = session();
        if (!held || !isMember(name, "Add") || !arguments.empty())
            return false;
        held->addDocument();
        return true;
    }
};

class ApplicationObject final : public Object {
public:
    explicit ApplicationObject(ReleaseHandler onRelease)
        : m_session(std::make_shared<WordSession>()), m_onRelease(std::move(onRelease)) {}

    ~ApplicationObject() override {
        if (m_onRelease)
            m_onRelease(m_session->documents(), m_session->visible());
    }
    ApplicationObject(const ApplicationObject&) = delete;
    ApplicationObject& operator=(const ApplicationObject&) = delete;

    ObjectPtr getProperty(std::string_view name) override {
        if (isMember(name, "Documents")) {
            if (!m_documents)
                m_documents = std::make_shared<DocumentsObject>(m_session);
            return m_documents;
        }
        // Without a document there is neither a selection nor an active document, and Word
        // refuses both.
        const std::optional<std::size_t> active = m_session->activeDocument();
        if (!active)
            return nullptr;
        if (isMember(name, "Selection"))
            return partOf(m_selections, *active);
        if (isMember(name, "ActiveDocument"))
            return partOf(m_activeDocuments, *active);
        if (isMember(name, "ActiveWindow"))
            return partOf(m_activeWindows, *active);
        return nullptr;
    }

    bool putProperty(std::string_view name, const Value& value) override {
        if (!isMember(name, "Visible"))
            return false;
        const std::optional<bool> visible = FlagFromValue(value);
        if (!visible)
            return false;
        m_session->setVisible(*visible);
        return true;
    }

    bool callMethod(std::string_view, std::span<const Value>) override { return false; }

private:
    /// The object of one document, made on its first read and handed out again afterwards. The
    /// objects reach the state only through a weak reference, so that keeping them here makes
    /// no cycle and one held elsewhere does not keep the application alive.
    template <typename Part>
    ObjectPtr partOf(std::vector<std::shared_ptr<Part>>& cache, std::size_t documentIndex) {
        if (cache.size() <= documentIndex)
            cache.resize(documentIndex + 1);
        std::shared_ptr<Part>& part = cache[documentIndex];
        if (!part)
            part = std::make_shared<Part>(m_session, documentIndex);
        return part;
    }

    std::shared_ptr<WordSession> m_session;
    ReleaseHandler m_onRelease;
    std::shared_ptr<DocumentsObject> m_documents;
    std::vector<std::shared_ptr<SelectionObject>> m_selections;
    std::vector<std::shared_ptr<DocumentObject>> m_activeDocuments;
    std::vector<std::shared_ptr<WindowObject>> m_activeWindows;
};

} // namespace

ObjectPtr CreateWordApplication(ReleaseHandler onRelease) {
    return std::make_shared<ApplicationObject>(std::move(onRelease));
}

ReleaseHandler HandOffWhenVisible(std::function<void(const std::vector<Document>&)> handOff) {
    return [handOff = std::move(handOff)](const std::vector<Document>& documents, bool visible) {
        if (visible && !documents.empty() && handOff)
            handOff(documents);
    };
}

} // namespace wordprocessor
