#include "word_application.h"

#include "word_session.h"
#include "word_values.h"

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
        return false;
    }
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

/// A whole number from an integer or a numeric text; none for anything else.
std::optional<int> wholeNumber(const Value& value) {
    const std::optional<double> number = PointsFromValue(value);
    if (!number || *number != std::floor(*number) || std::fabs(*number) > 1e9)
        return std::nullopt;
    return static_cast<int>(*number);
}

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
        return nullptr;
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

    /// "InsertBreak"([type]): a page break (the default type) at the insertion point, the text
    /// typed next starting the new page; or a section break to a new page (2), which ends the
    /// paragraph and starts a new section. Other kinds of break, and a break in a table, fail.
    bool insertBreak(WordSession& held, std::span<const Value> arguments) {
        if (arguments.size() > 1 || held.insertionCell(documentIndex()))
            return false;
        const int type = arguments.empty() ? WdPageBreak : wholeNumber(arguments[0]).value_or(-1);
        if (type == WdSectionBreakNextPage)
            return held.insertSectionBreak(documentIndex());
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
        return nullptr;
    }

private:
    std::shared_ptr<PageSetupObject> m_pageSetup;
    std::shared_ptr<TablesObject> m_tables;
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
