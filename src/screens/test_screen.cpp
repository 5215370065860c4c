#include "screens/test_screen.h"

#include "bank/question_bank.h"
#include "bank/random_source.h"
#include "bank/test_assembly.h"
#include "bank/test_selection.h"
#include "bank/test_versions.h"
#include "document/exam_document_composer.h"
#include "document/word_automation.h"
#include "editing/drawn_question_saving.h"
#ifdef QUORVANE_WITH_MARKING
#include "marking/answer_sheets.h"
#endif
#include "screens/busy_cursor.h"
#include "screens/font_list.h"
#include "screens/free_text_combo.h"
#include "screens/message_boxes.h"
#include "screens/pictures.h"
#include "screens/question_view.h"
#include "screens/screen_look.h"
#include "screens/wheel_guard.h"
#include "settings/last_test_store.h"
#include "text/spanish_reasons.h"
#include "text/text_encoding.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolTip>

#include <system_error>

using namespace screens;

namespace {

// The inner area as laid out, in twips; a taller window gives the extra height to the question
// view.
constexpr int innerWidth = 11385, innerHeight = 8460;
// Places that move down, or grow, with the extra height.
constexpr int viewTop = 3000, viewHeight = 4695;
constexpr int upTop = 3000, upHeight = 2415, downTop = 5400, downHeight = 2295;
constexpr int MaxScreenVersions = 10; // the "Versiones" list offers 1 to 10
const QColor windowColour(255, 255, 192);

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

int rowTop(int r) {
    return 120 + 480 * r;
}

QComboBox* fieldCombo(const QString& name, QRect place, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    MakeFreeTextCombo(combo);
    combo->setGeometry(place);
    combo->setFont(ArialFont(9.75));
    return combo;
}

QPushButton* faceButton(const QString& name, const QString& caption, QRect place, QColor face,
                        QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    SetFaceColour(button, face);
    // Enter on a focused button presses it, as Space does.
    button->setAutoDefault(true);
    return button;
}

QPushButton* pictureButton(const QString& name, const QString& picture, QRect place,
                           QWidget* parent) {
    auto* button =
        faceButton(name, QString(), place, parent->palette().color(QPalette::Button), parent);
    const QPixmap pixmap = Picture(picture);
    if (!pixmap.isNull()) {
        button->setIcon(pixmap);
        button->setIconSize(pixmap.size());
    }
    return button;
}

// A field's name for a screen reader. Where a text field's name is its text (AT-SPI), the name
// goes into its description too.
void nameField(QWidget* field, const QString& name) {
    field->setAccessibleName(name);
    field->setAccessibleDescription(name);
}

// A picture button's name for a screen reader, and its tooltip for the eye.
void nameButton(QPushButton* button, const QString& name) {
    button->setAccessibleName(name);
    button->setToolTip(name);
}

QCheckBox* optionBox(const QString& name, const char* caption, QRect place, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(name);
    box->setGeometry(place);
    return box;
}

QLabel* rowName(const QString& name, const char* caption, QRect place, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setFont(ArialFont(12, true));
    return label;
}

} // namespace

TestScreen::TestScreen(ProgramFolder folder, TestSelection& selection, ScreenServices services,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_folder(std::move(folder)), m_selection(selection), m_services(std::move(services)),
      m_store(m_folder.configurationFolder()) {
    setObjectName(QStringLiteral("testScreen"));
    setWindowIcon(ProgramIcon());
    setWindowTitle(QString::fromUtf8(ProgramTitle));
    SetWindowColour(this, windowColour);
    // A window with a title bar that can be moved, made smaller or larger, minimised and
    // maximised: its inner area as laid out, centred across a wider window, taller in a taller
    // one, and scrolled in a window smaller than it (a small screen, a large scaling).
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    SetWindowColour(m_scrollArea->viewport(), windowColour);
    m_innerArea = new QWidget;
    m_innerArea->setObjectName(QStringLiteral("innerArea"));
    m_innerArea->resize(Px(innerWidth), Px(innerHeight));
    SetWindowColour(m_innerArea, windowColour);
    m_scrollArea->setWidget(m_innerArea);
    setMinimumSize(Px(innerWidth) / 2, Px(innerHeight) / 2);
    resize(Px(innerWidth), Px(innerHeight));

    // The format rows.
    for (int r = 0; r < FormatRowCount; ++r) {
        const int top = rowTop(r);
        if (r < TitleRowCount)
            m_titleBoxes[r] = fieldCombo(QStringLiteral("titleBox_%1").arg(r),
                                         TwipsRect(120, top, 4215, 360), m_innerArea);
        m_fontBoxes[r] = fieldCombo(QStringLiteral("fontBox_%1").arg(r),
                                    TwipsRect(4440, top, 1575, 360), m_innerArea);
        m_sizeBoxes[r] = fieldCombo(QStringLiteral("sizeBox_%1").arg(r),
                                    TwipsRect(6120, top, 975, 360), m_innerArea);
        m_saveButtons[r] =
            faceButton(QStringLiteral("saveButton_%1").arg(r), QStringLiteral("GUARDAR"),
                       TwipsRect(7200, top, 975, 375), QColor(0, 255, 255), m_innerArea);
        m_saveButtons[r]->setFont(ArialFont(9));
        connect(m_saveButtons[r], &QPushButton::clicked, this, [this, r] { saveRow(r); });
        m_boldChecks[r] = optionBox(QStringLiteral("boldCheck_%1").arg(r), "Negrita",
                                    TwipsRect(8400, top, 1455, 375), m_innerArea);
        // Five of each: a screen reader tells them apart by their row.
        const QString rowName = r < TitleRowCount
                                    ? QStringLiteral("la fila del título %1").arg(r + 1)
                                : r == QuestionsRow ? QStringLiteral("la fila de las preguntas")
                                                    : QStringLiteral("la fila de las respuestas");
        if (r < TitleRowCount)
            nameField(m_titleBoxes[r], QStringLiteral("Título %1").arg(r + 1));
        nameField(m_fontBoxes[r], QStringLiteral("Letra de ") + rowName);
        nameField(m_sizeBoxes[r], QStringLiteral("Tamaño de ") + rowName);
        m_saveButtons[r]->setAccessibleName(QStringLiteral("Guardar ") + rowName);
        m_boldChecks[r]->setAccessibleName(QStringLiteral("Negrita de ") + rowName);
    }

    m_questionsLabel = rowName(QStringLiteral("questionsLabel"), "Preguntas",
                               TwipsRect(3000, 1560, 1335, 375), m_innerArea);
    m_answersLabel = rowName(QStringLiteral("answersLabel"), "Posibles respuestas",
                             TwipsRect(1920, 2040, 2415, 375), m_innerArea);

    // The layout options.
    m_withoutAnswersCheck = optionBox(QStringLiteral("withoutAnswersCheck"), "Sin respuestas",
                                      TwipsRect(120, 2040, 1695, 375), m_innerArea);
    m_twoColumnsCheck = optionBox(QStringLiteral("twoColumnsCheck"), "Dos columnas",
                                  TwipsRect(120, 2520, 1935, 375), m_innerArea);
    m_columnLineCheck = optionBox(QStringLiteral("columnLineCheck"), "Línea entre columnas",
                                  TwipsRect(1800, 2520, 3015, 375), m_innerArea);
    m_narrowMarginsCheck = optionBox(QStringLiteral("narrowMarginsCheck"), "Reducir márgenes",
                                     TwipsRect(4200, 2520, 2100, 375), m_innerArea);
    // Above "Sin respuestas", left of "Preguntas": for printing on one side of the paper.
    m_oneSidedCheck = optionBox(QStringLiteral("oneSidedCheck"), "Una cara",
                                TwipsRect(120, 1560, 1695, 375), m_innerArea);
    m_oneSidedCheck->setToolTip(
        QStringLiteral("Para imprimir por una cara: cada versión (y la clave) empieza en la "
                       "página siguiente, no en la siguiente impar"));
    for (QCheckBox* option : {m_twoColumnsCheck, m_columnLineCheck, m_narrowMarginsCheck,
                              m_withoutAnswersCheck, m_oneSidedCheck})
        option->setFont(ArialFont(9.75));
    // Raised by every change of the tick by the user, never by the program. The other two
    // ticks are only read when the document is made.
    connect(m_twoColumnsCheck, &QCheckBox::clicked, this, &TestScreen::updateColumnLineCheck);
    connect(m_withoutAnswersCheck, &QCheckBox::clicked, this, &TestScreen::updateAnswersRow);

    addVersionOptions();

    // The question view and its buttons.
    m_view = new QuestionView(m_innerArea);

    m_scrollUp = pictureButton(QStringLiteral("scrollUp"), QStringLiteral("arrow_up.png"),
                               TwipsRect(10320, 3000, 975, 2415), m_innerArea);
    SetFaceColour(m_scrollUp, QColor(255, 0, 255));
    nameButton(m_scrollUp, QStringLiteral("Subir"));
    connect(m_scrollUp, &QPushButton::clicked, this, &TestScreen::showRowsAbove);
    m_scrollDown = pictureButton(QStringLiteral("scrollDown"), QStringLiteral("arrow_down.png"),
                                 TwipsRect(10320, 5400, 975, 2295), m_innerArea);
    SetFaceColour(m_scrollDown, QColor(0, 0, 255));
    nameButton(m_scrollDown, QStringLiteral("Bajar"));
    connect(m_scrollDown, &QPushButton::clicked, this, &TestScreen::showRowsBelow);

    m_buildButton = faceButton(QStringLiteral("buildButton"), QStringLiteral("&Inicio"),
                               TwipsRect(120, 7710, 7095, 705), QColor(0, 255, 0), m_innerArea);
    m_buildButton->setFont(ArialFont(18, true));
    connect(m_buildButton, &QPushButton::clicked, this, &TestScreen::buildTest);

    m_documentButton =
        pictureButton(QStringLiteral("documentButton"), QStringLiteral("word_document.png"),
                      TwipsRect(7320, 7680, 735, 735), m_innerArea);
    nameButton(m_documentButton, QStringLiteral("Crear el documento del examen"));
    m_documentButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));
    connect(m_documentButton, &QPushButton::clicked, this, &TestScreen::makeDocument);

    m_exitButton = pictureButton(QStringLiteral("exitButton"), QStringLiteral("exit_cross.png"),
                                 TwipsRect(10800, 0, 495, 615), m_innerArea);
    SetFaceColour(m_exitButton, QColor(255, 0, 0));
    nameButton(m_exitButton, QStringLiteral("Salir"));
    connect(m_exitButton, &QPushButton::clicked, this, &TestScreen::askToLeave);

    // Below the lower arrow, beside the document button.
    m_changeGroupButton =
        faceButton(QStringLiteral("changeGroupButton"), QStringLiteral("Cambiar &grupo"),
                   TwipsRect(8160, 7710, 3105, 705), QColor(255, 128, 0), m_innerArea);
    m_changeGroupButton->setFont(ArialFont(12, true));
    connect(m_changeGroupButton, &QPushButton::clicked, this, &TestScreen::changeGroupRequested);

    // The short word that a row was saved, beside its "Negrita", for a few seconds.
    m_saveNotice = new QLabel(QStringLiteral("Guardado"), m_innerArea);
    m_saveNotice->setObjectName(QStringLiteral("saveNotice"));
    m_saveNotice->setFont(ArialFont(9, true));
    SetTextColour(m_saveNotice, QColor(0, 100, 0));
    m_saveNotice->hide();
    m_saveNoticeTimer.setSingleShot(true);
    m_saveNoticeTimer.setInterval(4000);
    connect(&m_saveNoticeTimer, &QTimer::timeout, m_saveNotice, &QWidget::hide);

    connect(m_view, &QuestionView::scrolled, this, &TestScreen::updateScrollButtons);
    connect(m_view, &QuestionView::saveRequested, this, &TestScreen::saveQuestionToBank);
    updateScrollButtons();

    // Escape asks to leave, as the exit button does.
    auto* leave = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(leave, &QShortcut::activated, this, &TestScreen::askToLeave);

    setFocusOrder();
    // The first step on this screen is to draw a test.
    m_buildButton->setFocus();
}

TestScreen::~TestScreen() = default;

void TestScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_scrollArea->setGeometry(rect());
    // The room inside the window, less the horizontal scroll bar when the window is narrower.
    const QSize room = m_scrollArea->maximumViewportSize();
    const int bar = m_scrollArea->horizontalScrollBar()->sizeHint().height();
    const int height = room.width() < Px(innerWidth) ? room.height() - bar : room.height();
    layOutForHeight(std::max(Px(innerHeight), height));
}

void TestScreen::layOutForHeight(int height) {
    if (height == m_innerArea->height())
        return;
    m_innerArea->resize(Px(innerWidth), height);
    const int extra = height - Px(innerHeight);
    // The view and its arrows take the extra height; what stands below them moves down.
    m_view->setGeometry(QRect(TwipsRect(120, viewTop, 10215, viewHeight).topLeft(),
                              QSize(Px(10215), Px(viewHeight) + extra)));
    m_scrollUp->setGeometry(TwipsRect(10320, upTop, 975, upHeight).adjusted(0, 0, 0, extra / 2));
    m_scrollDown->setGeometry(
        TwipsRect(10320, downTop, 975, downHeight).adjusted(0, extra / 2, 0, extra));
    for (auto [button, place] : {std::pair{m_buildButton, TwipsRect(120, 7710, 7095, 705)},
                                 std::pair{m_documentButton, TwipsRect(7320, 7680, 735, 735)},
                                 std::pair{m_changeGroupButton, TwipsRect(8160, 7710, 3105, 705)}})
        button->setGeometry(place.translated(0, extra));
}

void TestScreen::addVersionOptions() {
    // In the free space of the options row, beside "Reducir márgenes", in the options' look.
    m_versionsLabel = new QLabel(QStringLiteral("Versiones"), m_innerArea);
    m_versionsLabel->setObjectName(QStringLiteral("versionsLabel"));
    m_versionsLabel->setGeometry(TwipsRect(6360, 2520, 900, 375));
    m_versionsLabel->setFont(ArialFont(9.75));
    m_versionsList = new QComboBox(m_innerArea);
    m_versionsList->setObjectName(QStringLiteral("versionsList"));
    m_versionsList->setGeometry(TwipsRect(7320, 2535, 735, 360));
    m_versionsList->setFont(ArialFont(9.75));
    m_versionsList->setAccessibleName(QStringLiteral("Versiones"));
    for (int count = 1; count <= MaxScreenVersions; ++count)
        m_versionsList->addItem(QString::number(count));
    m_versionsLabel->setBuddy(m_versionsList);
    // A wheel notch over the list while working elsewhere changes nothing in it.
    GuardWheel(m_versionsList);
    m_answerKeyCheck = optionBox(QStringLiteral("answerKeyCheck"), "Clave",
                                 TwipsRect(8220, 2520, 825, 375), m_innerArea);
    m_answerKeyCheck->setFont(ArialFont(9.75));
    m_answerSheetsCheck = optionBox(QStringLiteral("answerSheetsCheck"), "Hojas de respuestas",
                                    TwipsRect(9120, 2520, 2220, 375), m_innerArea);
    m_answerSheetsCheck->setFont(ArialFont(9.75));
    m_answerSheetsCheck->setToolTip(
        QStringLiteral("Con el documento, las hojas de respuestas en PDF y el registro del "
                       "examen para corregirlas"));
#ifndef QUORVANE_WITH_MARKING
    // A build without the marking library has no sheets to make.
    m_answerSheetsCheck->hide();
#endif
}

int TestScreen::versionCount() const {
    return m_versionsList->currentIndex() + 1;
}

void TestScreen::setFocusOrder() {
    // By rows as they stand: each format row (title, font, size, Negrita, then its GUARDAR),
    // the options, the test (its arrows, the view and its rows), then Inicio, the document,
    // "Cambiar grupo" and the exit.
    std::vector<QWidget*> order;
    for (int r = 0; r < FormatRowCount; ++r) {
        if (r < TitleRowCount)
            order.push_back(m_titleBoxes[r]);
        order.insert(order.end(),
                     {m_fontBoxes[r], m_sizeBoxes[r], m_boldChecks[r], m_saveButtons[r]});
    }
    order.insert(order.end(),
                 {m_oneSidedCheck, m_withoutAnswersCheck, m_twoColumnsCheck, m_columnLineCheck,
                  m_narrowMarginsCheck, m_versionsList, m_answerKeyCheck, m_answerSheetsCheck,
                  m_scrollUp, m_scrollDown, m_view});
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The rows of the question view, made as they come into sight, follow the surface: what
    // comes after the test is put after the last of them.
    setTabOrder(m_view, m_view->surface());
    const std::vector<QWidget*> after = {m_view->lastRowControl(), m_buildButton, m_documentButton,
                                         m_changeGroupButton, m_exitButton};
    for (std::size_t i = 1; i < after.size(); ++i)
        setTabOrder(after[i - 1], after[i]);
}

void TestScreen::load() {
    // 1. Centred across the screen, 200 twips above the middle.
    if (m_services.centreOnScreen)
        m_services.centreOnScreen(*this, 200);

    // 2. A generator seeded from the clock.
    m_random = m_services.createRandomSource
                   ? m_services.createRandomSource()
                   : std::make_unique<EngineRandomSource>(EngineRandomSource::seededFromClock());

    // 3 to 5. No test built yet; the chosen group's files, and the first picks from them.
    m_built = false;
    takeSelection();
    // Every separator line ends 75 twips right of the answer lists.
    m_view->setLineEnd(600 + 9375 + 75);

    // 6. Every font the screen offers, in the system's order, in each of the five lists, by
    // the names a word processor knows.
    QStringList families;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isPrivateFamily(family))
            families.append(family);
    }
    const QStringList fonts = FontFamilyNames(families);
    for (QComboBox* combo : m_fontBoxes) {
        combo->addItems(fonts);
        SetFreeText(combo, QString());
        WidenDropDownToEntries(combo);
    }

    // 7. The eleven sizes.
    const QStringList sizes = {QStringLiteral("6"),  QStringLiteral("8"),  QStringLiteral("9"),
                               QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"),
                               QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20"),
                               QStringLiteral("22"), QStringLiteral("24")};
    for (QComboBox* combo : m_sizeBoxes) {
        combo->addItems(sizes);
        SetFreeText(combo, QString());
        WidenDropDownToEntries(combo);
    }

    // 8. The saved rows: each value shown as saved, also when it is not in its list.
    const std::array<LoadedFormatRow, FormatRowCount> loaded = m_store.loadAll();
    for (int r = 0; r < FormatRowCount; ++r) {
        const LoadedFormatRow& row = loaded[std::size_t(r)];
        if (r < TitleRowCount && row.titleText)
            SetFreeText(m_titleBoxes[r], fromUtf8(*row.titleText));
        if (row.fontName)
            SetFreeText(m_fontBoxes[r], fromUtf8(*row.fontName));
        if (row.sizeText)
            SetFreeText(m_sizeBoxes[r], fromUtf8(*row.sizeText));
    }
    for (int r = 0; r < TitleRowCount; ++r) {
        // Appending a choice leaves the shown title alone.
        const QString title = m_titleBoxes[r]->currentText();
        for (const std::string& choice : loaded[std::size_t(r)].titleChoices)
            m_titleBoxes[r]->addItem(fromUtf8(choice));
        SetFreeText(m_titleBoxes[r], title);
        WidenDropDownToEntries(m_titleBoxes[r]);
    }

    // 9. The last document's ticks, Negrita boxes, versions and key; "Línea entre columnas"
    // only with two columns, the answers' row only with answers.
    restoreChoices();
    updateColumnLineCheck();
    updateAnswersRow();
}

bool TestScreen::TestBuilt() const {
    return m_built;
}

void TestScreen::takeSelection() {
    const bool sameGroup = m_assembly && m_drawn.SelectedGroup == m_selection.SelectedGroup;
    m_drawn = m_selection;
    m_askedCount = m_drawn.QuestionCount;
    if (!m_drawn.Parts.empty()) {
        // A test of parts draws every part anew at each "Inicio"; a later test of one group
        // lists its files again.
        m_assembly.reset();
    } else if (m_random && !sameGroup) {
        const BusyCursor busy; // a large or slow folder takes a while to list
        const std::string& group = m_drawn.SelectedGroup;
        m_assembly = std::make_unique<TestAssembly>(*m_random, m_drawn, m_folder.groupFolder(group),
                                                    ListQuestionFiles(m_folder, group));
        m_assembly->drawFirstPicks();
    }
    updateTitle();
}

namespace {

QString questionsText(int count) {
    return count == 1 ? QStringLiteral("1 pregunta") : QStringLiteral("%1 preguntas").arg(count);
}

} // namespace

void TestScreen::updateTitle() {
    // The group and the number of questions the next "Inicio" draws (or the last one drew);
    // for a test of parts, each group with its number, and the whole.
    if (m_drawn.Parts.empty()) {
        setWindowTitle(QStringLiteral("%1 — %2, %3")
                           .arg(QString::fromUtf8(ProgramTitle),
                                fromUtf8(DecodeText(m_drawn.SelectedGroup)),
                                questionsText(m_drawn.QuestionCount)));
        return;
    }
    QStringList parts;
    int total = 0;
    for (const SectionRequest& part : m_drawn.Parts) {
        parts << QStringLiteral("%1: %2")
                     .arg(fromUtf8(DecodeText(part.group)))
                     .arg(part.questionCount);
        total += part.questionCount;
    }
    setWindowTitle(QStringLiteral("%1 — %2 (%3)")
                       .arg(QString::fromUtf8(ProgramTitle), parts.join(QStringLiteral(", ")),
                            questionsText(total)));
}

void TestScreen::updateColumnLineCheck() {
    // Hiding keeps the tick; the composer reads it only with two columns.
    m_columnLineCheck->setVisible(m_twoColumnsCheck->isChecked());
}

void TestScreen::updateAnswersRow() {
    const bool answersShown = !m_withoutAnswersCheck->isChecked();
    m_fontBoxes[AnswersRow]->setVisible(answersShown);
    m_sizeBoxes[AnswersRow]->setVisible(answersShown);
    m_saveButtons[AnswersRow]->setVisible(answersShown);
    m_boldChecks[AnswersRow]->setVisible(answersShown);
}

FormatRow TestScreen::formatRow(int r) const {
    FormatRow row;
    if (r < TitleRowCount) {
        row.titleText = m_titleBoxes[r]->currentText().toStdString();
        for (int k = 0; k < m_titleBoxes[r]->count(); ++k)
            row.titleChoices.push_back(m_titleBoxes[r]->itemText(k).toStdString());
    }
    row.fontName = m_fontBoxes[r]->currentText().toStdString();
    row.sizeText = m_sizeBoxes[r]->currentText().toStdString();
    row.bold = m_boldChecks[r]->isChecked();
    return row;
}

FormatRows TestScreen::formatRows() const {
    FormatRows rows;
    for (int r = 0; r < FormatRowCount; ++r)
        rows[std::size_t(r)] = formatRow(r);
    return rows;
}

LayoutOptions TestScreen::layoutOptions() const {
    LayoutOptions layout;
    layout.TwoColumns = m_twoColumnsCheck->isChecked();
    layout.LineBetweenColumns = m_columnLineCheck->isChecked();
    layout.NarrowMargins = m_narrowMarginsCheck->isChecked();
    layout.WithoutAnswers = m_withoutAnswersCheck->isChecked();
    layout.OneSided = m_oneSidedCheck->isChecked();
    return layout;
}

void TestScreen::saveRow(int r) {
    const SaveResult result = m_store.saveRow(std::int16_t(r), formatRow(r));
    // The fields stay as they are either way. A save is confirmed beside its row; one that
    // failed is said, with its file, its folder and the reason.
    if (result.saved) {
        m_saveNotice->setGeometry(TwipsRect(9900, rowTop(r), 855, 375));
        m_saveNotice->show();
        m_saveNoticeTimer.start();
        return;
    }
    m_saveNotice->hide();
    ShowNotice(this, QStringLiteral("No se han podido guardar los datos de esta fila en el "
                                    "archivo «%1» de la carpeta «%2»: %3.")
                         .arg(fromUtf8(result.fileName),
                              fromUtf8(Utf8FromPath(m_folder.configurationFolder())),
                              fromUtf8(result.error)));
}

void TestScreen::saveQuestionToBank(int i) {
    // The row's text and answers as shown, into the file the row was drawn from.
    const DrawnQuestionSave save = SaveDrawnQuestion(
        m_folder.questionBank(), m_view->drawnQuestion(i), m_view->shownQuestion(i));
    if (!save.result.done) {
        ShowNotice(this, QStringLiteral("No se ha guardado la pregunta %1 en el banco: %2.")
                             .arg(i)
                             .arg(fromUtf8(save.result.message())));
        return;
    }
    m_view->setDrawnQuestion(i, save.drawn);
    // Said beside the button for a few seconds, as GUARDAR says it beside its row.
    if (QPushButton* button = m_view->saveButton(i))
        QToolTip::showText(
            button->mapToGlobal(QPoint(0, button->height())),
            save.written
                ? QStringLiteral("Guardada en «%1»").arg(fromUtf8(DecodeText(save.drawn.file)))
                : QStringLiteral("«%1» ya era así").arg(fromUtf8(DecodeText(save.drawn.file))),
            button, QRect(), 4000);
}

bool TestScreen::askToLeave() {
    if (!AskYesNo(this, QStringLiteral("¿Quieres salir del programa?")))
        return false;
    if (m_services.endProgram)
        m_services.endProgram();
    return true;
}

void TestScreen::makeDocument() {
    if (!TestBuilt()) {
        ShowNotice(this, QStringLiteral("Primero has de pulsar el botón Inicio"));
        return;
    }
    if (m_view->rowCount() == 0) {
        ShowNotice(this, QStringLiteral("La prueba no tiene preguntas: no hay nada que poner en "
                                        "el documento."));
        return;
    }
    rememberChoices();
    std::unique_ptr<DocumentOperations> operations = m_services.createDocumentOperations
                                                         ? m_services.createDocumentOperations()
                                                         : std::make_unique<WordAutomation>();
    if (!operations)
        return;
    // The questions as the rows show them now, edited texts included, in their parts, are
    // version A; further versions are drawn from the screen's generator.
    SectionedTest shown = m_view->shownSections();
    const int versions = m_random ? versionCount() : 1;
    const std::vector<SectionedTest> all =
        versions > 1 ? DrawTestVersions(*m_random, std::move(shown), versions)
                     : std::vector<SectionedTest>{std::move(shown)};
    sayWhatTheDocumentCannotHold(all, versions);
    // The sheets first: sheets that cannot be made leave no document whose sheets are missing.
    QString sheetsWhere;
    if (m_answerSheetsCheck->isChecked() && !makeAnswerSheets(all, sheetsWhere))
        return;
    ComposeExamDocument(all, formatRows(), layoutOptions(),
                        m_answerKeyCheck->isChecked() ? AnswerKey::With : AnswerKey::Without,
                        *operations);
    if (!sheetsWhere.isEmpty())
        ShowNotice(this, sheetsWhere);
}

bool TestScreen::makeAnswerSheets(const std::vector<SectionedTest>& versions, QString& where) {
#ifdef QUORVANE_WITH_MARKING
    // The document goes to the word processor unsaved: the sheets and the record are named after
    // the moment they were made, in a folder of their own of the program folder.
    const std::string stem = QDateTime::currentDateTime()
                                 .toString(QStringLiteral("'examen-'yyyy-MM-dd-HHmm"))
                                 .toStdString();
    const SheetsDocumentName name = FreeSheetsDocumentName(m_folder.answerSheetsFolder(), stem);
    AnswerSheetOutcome outcome;
    if (name.error.empty()) {
        const BusyCursor busy; // every sheet is drawn into the PDF
        const FormatRows rows = formatRows();
        const std::array<std::string, TitleRowCount> titles = {rows[0].titleText, rows[1].titleText,
                                                               rows[2].titleText};
        outcome = WriteAnswerSheets(versions, titles, name.document, m_folder.examsFolder(), {});
    } else {
        outcome.error = name.error;
    }
    if (!outcome.written) {
        ShowNotice(this, QStringLiteral("No se han podido hacer las hojas de respuestas: %1. "
                                        "No se ha creado el documento.")
                             .arg(fromUtf8(outcome.error)));
        return false;
    }
    where = QStringLiteral("Las hojas de respuestas (%1) están en «%2».\n\nEl registro del "
                           "examen, que la corrección necesita, está a su lado y en «%3».")
                .arg(outcome.pageCount == 1 ? QStringLiteral("1 página")
                                            : QStringLiteral("%1 páginas").arg(outcome.pageCount),
                     fromUtf8(Utf8FromPath(outcome.files.sheets)),
                     fromUtf8(Utf8FromPath(m_folder.examsFolder())));
    return true;
#else
    (void)versions;
    (void)where;
    return true;
#endif
}

std::vector<std::pair<QCheckBox*, std::optional<bool>*>> TestScreen::keptTicks(LastTest& last) {
    std::vector<std::pair<QCheckBox*, std::optional<bool>*>> ticks = {
        {m_twoColumnsCheck, &last.twoColumns},       {m_columnLineCheck, &last.lineBetweenColumns},
        {m_narrowMarginsCheck, &last.narrowMargins}, {m_withoutAnswersCheck, &last.withoutAnswers},
        {m_oneSidedCheck, &last.oneSided},           {m_answerKeyCheck, &last.answerKey},
    };
#ifdef QUORVANE_WITH_MARKING
    // Only where the box is offered: a hidden tick would still ask for sheets.
    ticks.emplace_back(m_answerSheetsCheck, &last.answerSheets);
#endif
    for (int r = 0; r < FormatRowCount; ++r)
        ticks.emplace_back(m_boldChecks[r], &last.bold[std::size_t(r)]);
    return ticks;
}

void TestScreen::restoreChoices() {
    // A value the file does not hold, or one the screen does not offer, leaves its default.
    LastTest last = LastTestStore(m_folder.configurationFolder()).load();
    for (const auto& [box, tick] : keptTicks(last)) {
        if (*tick)
            box->setChecked(**tick);
    }
    if (last.versions && *last.versions <= MaxScreenVersions)
        m_versionsList->setCurrentIndex(*last.versions - 1);
}

void TestScreen::rememberChoices() {
    LastTest chosen;
    for (const auto& [box, tick] : keptTicks(chosen))
        *tick = box->isChecked();
    chosen.versions = std::int16_t(versionCount());
    // Kept for the next start when the folder can be written; the document is made either way.
    (void)LastTestStore(m_folder.configurationFolder()).update(chosen);
}

void TestScreen::sayWhatTheDocumentCannotHold(const std::vector<SectionedTest>& all, int versions) {
    // The document is made all the same; what it cannot be as asked is said first, once.
    QStringList said;
    if (versions > 1 && !all.empty()) {
        const long long different = DifferentVersionsUpTo(all.front(), versions);
        if (different < versions)
            said << QStringLiteral("Esta prueba solo admite %1 versiones distintas: de la %2 en "
                                   "adelante se repiten.")
                        .arg(different)
                        .arg(fromUtf8(VersionLetter(int(different))));
    }
    if (m_answerKeyCheck->isChecked() && m_withoutAnswersCheck->isChecked())
        said << QStringLiteral("Con «Sin respuestas» no hay clave: el documento va sin ella.");
    if (!said.isEmpty())
        ShowNotice(this, said.join(QStringLiteral("\n\n")));
}

void TestScreen::buildTest() {
    const bool parts = !m_drawn.Parts.empty();
    if (parts ? !m_random : !m_assembly)
        return;
    // A new draw replaces the rows: the user's corrections would go without a word.
    if (m_view->edited() &&
        !AskYesNo(this, QStringLiteral("Se perderán los cambios de la prueba. ¿Sortear otra?")))
        return;
    std::vector<BuildReport> reports;
    {
        const BusyCursor busy; // every question file of the test is read
        if (parts) {
            // The same draw as the exam maker's of these parts.
            SectionedTest test = BuildTestSections(*m_random, m_folder, m_drawn.Parts);
            for (std::size_t k = 0; k < test.size(); ++k) {
                TestSection& section = test[k];
                SectionRequest& part = m_drawn.Parts[k];
                reports.push_back(BuildReport{part.group, section.listedFiles, part.questionCount,
                                              section.questions.size(), section.fileWarnings,
                                              section.cutFiles, section.tooManyAnswersFiles,
                                              section.severalRightFiles});
                // Said once, as for one group: the next "Inicio" asks for what the group has,
                // which draws the same.
                part.questionCount = std::int16_t(
                    std::min<std::size_t>(std::size_t(part.questionCount), section.listedFiles));
            }
            m_view->showTest(std::move(test));
        } else {
            m_view->showTest(m_assembly->BuildTest());
            reports.push_back(BuildReport{{},
                                          m_assembly->files().size(),
                                          m_askedCount,
                                          std::size_t(m_view->rowCount()),
                                          m_assembly->fileWarnings(),
                                          m_assembly->cutFiles(),
                                          m_assembly->tooManyAnswersFiles(),
                                          m_assembly->severalRightFiles()});
            // Said once: the next "Inicio" asks for what the group has.
            m_askedCount = m_drawn.QuestionCount;
        }
        m_built = true;
        setFocusOrder();
    }
    updateTitle();
    sayWhatTheBuildLeftOut(reports);
}

namespace {

// A list of file names for a message, one a line, the first few of a long list.
QString fileLines(const std::vector<QString>& lines) {
    constexpr std::size_t named = 10;
    QStringList shown;
    for (std::size_t k = 0; k < lines.size() && k < named; ++k)
        shown << lines[k];
    if (lines.size() > named)
        shown << QStringLiteral("y %1 más").arg(lines.size() - named);
    return shown.join(QLatin1Char('\n'));
}

QString shownFile(const std::string& name) {
    return QStringLiteral("«%1»").arg(fromUtf8(DecodeText(name)));
}

} // namespace

void TestScreen::sayWhatTheBuildLeftOut(const std::vector<BuildReport>& reports) {
    // Each thing the build could not do as asked, in one message; in a test of parts, each
    // file with its group.
    QStringList said;
    for (const BuildReport& report : reports) {
        if (report.built >= std::size_t(std::max(report.asked, 0)))
            continue;
        const QString group = fromUtf8(DecodeText(report.group));
        const QString whose = report.group.empty() ? QStringLiteral("El grupo")
                                                   : QStringLiteral("El grupo «%1»").arg(group);
        if (report.files == 0)
            said << whose + QStringLiteral(" no tiene preguntas: su parte sale sin ellas.");
        else if (report.files == 1 && report.built == 1)
            said << whose + QStringLiteral(" solo tiene 1 pregunta: se ha puesto esa.");
        else
            said << whose + QStringLiteral(" tiene %1 preguntas: se han puesto las %2.")
                                .arg(report.files)
                                .arg(report.built);
    }

    std::vector<QString> unreadable, noQuestion, noAnswers, cut, tooManyAnswers, severalRight;
    for (const BuildReport& report : reports) {
        const auto named = [&report](const std::string& file) {
            return shownFile(report.group.empty() ? file : report.group + '/' + file);
        };
        const auto addNames = [&named](std::vector<QString>& to, const QuestionFileList& files) {
            for (const std::string& file : files)
                to.push_back(named(file));
        };
        addNames(cut, report.cutFiles);
        addNames(tooManyAnswers, report.tooManyAnswersFiles);
        addNames(severalRight, report.severalRightFiles);
        for (const QuestionFileWarning& warning : report.fileWarnings) {
            switch (warning.problem) {
            case QuestionFileProblem::Unreadable: {
                const std::string reason = warning.cause == std::errc::invalid_argument
                                               ? std::string("no es un fichero regular")
                                           : warning.cause ? SpanishReason(warning.cause)
                                                           : std::string("error de lectura");
                unreadable.push_back(
                    QStringLiteral("%1: %2").arg(named(warning.file), fromUtf8(reason)));
                break;
            }
            case QuestionFileProblem::NoQuestionLine:
                noQuestion.push_back(named(warning.file));
                break;
            case QuestionFileProblem::NoAnswers:
                noAnswers.push_back(named(warning.file));
                break;
            }
        }
    }
    const auto add = [&said](const QString& heading, const std::vector<QString>& lines) {
        if (!lines.empty())
            said << heading + QLatin1Char('\n') + fileLines(lines);
    };
    add(QStringLiteral("Estos archivos no se pueden leer y no están en la prueba:"), unreadable);
    add(QStringLiteral("Estos archivos no tienen línea de pregunta (la tercera) y salen vacíos:"),
        noQuestion);
    add(QStringLiteral("Estas preguntas no tienen respuestas:"), noAnswers);
    add(QStringLiteral("Estos archivos son demasiado largos; se muestra solo su principio:"), cut);
    add(QStringLiteral("Estas preguntas tienen más de 26 respuestas; se muestran las 26 "
                       "primeras:"),
        tooManyAnswers);
    add(QStringLiteral("Estas preguntas tienen más de una respuesta marcada con «*»; la correcta "
                       "es la primera de ellas:"),
        severalRight);
    if (!said.isEmpty())
        ShowNotice(this, said.join(QStringLiteral("\n\n")));
}

void TestScreen::showRowsAbove() {
    m_view->scrollRows(-1);
}

void TestScreen::showRowsBelow() {
    m_view->scrollRows(1);
}

void TestScreen::updateScrollButtons() {
    m_scrollUp->setEnabled(m_view->canScrollUp());
    m_scrollDown->setEnabled(m_view->canScrollDown());
}

void TestScreen::closeEvent(QCloseEvent* event) {
    // The close box, Alt+F4 or the system menu ask as the exit button does.
    if (askToLeave())
        event->accept();
    else
        event->ignore();
}
