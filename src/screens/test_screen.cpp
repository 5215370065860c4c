#include "screens/test_screen.h"

#include "bank/question_bank.h"
#include "bank/random_source.h"
#include "bank/test_assembly.h"
#include "bank/test_selection.h"
#include "document/exam_document_composer.h"
#include "document/word_automation.h"
#include "screens/free_text_combo.h"
#include "screens/message_boxes.h"
#include "screens/pictures.h"
#include "screens/question_view.h"
#include "screens/screen_look.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

using namespace screens;

namespace {

constexpr int borderWidth = 1; // pixels of the thin border around the inner area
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

Form2::Form2(ProgramFolder folder, TestSelection& selection, ScreenServices services,
             QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_folder(std::move(folder)),
      m_selection(selection), m_services(std::move(services)),
      m_store(m_folder.configurationFolder()) {
    setObjectName(QStringLiteral("Form2"));
    setWindowIcon(ProgramIcon());
    const QSize inner(Px(11385), Px(8460));
    setFixedSize(inner + QSize(2 * borderWidth, 2 * borderWidth));
    // The thin border is this window's own colour around the inner area.
    SetWindowColour(this, QColor(0, 0, 0));
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("Form2Inside"));
    m_client->setGeometry(QRect(QPoint(borderWidth, borderWidth), inner));
    SetWindowColour(m_client, windowColour);

    // The format rows.
    for (int r = 0; r < FormatRowCount; ++r) {
        const int top = rowTop(r);
        if (r < TitleRowCount)
            Combo2[r] = fieldCombo(QStringLiteral("Combo2_%1").arg(r),
                                   TwipsRect(120, top, 4215, 360), m_client);
        Combo3[r] = fieldCombo(QStringLiteral("Combo3_%1").arg(r), TwipsRect(4440, top, 1575, 360),
                               m_client);
        Combo4[r] = fieldCombo(QStringLiteral("Combo4_%1").arg(r), TwipsRect(6120, top, 975, 360),
                               m_client);
        Command5[r] = faceButton(QStringLiteral("Command5_%1").arg(r), QStringLiteral("GUARDAR"),
                                 TwipsRect(7200, top, 975, 375), QColor(0, 255, 255), m_client);
        Command5[r]->setFont(ArialFont(9));
        connect(Command5[r], &QPushButton::clicked, this, [this, r] { Command5_Click(r); });
        Check1[r] = optionBox(QStringLiteral("Check1_%1").arg(r), "Negrita",
                              TwipsRect(8400, top, 1455, 375), m_client);
    }

    Label2[0] = rowName(QStringLiteral("Label2_0"), "Preguntas", TwipsRect(3000, 1560, 1335, 375),
                        m_client);
    Label2[1] = rowName(QStringLiteral("Label2_1"), "Posibles respuestas",
                        TwipsRect(1920, 2040, 2415, 375), m_client);

    // The layout options.
    Check2[3] = optionBox(QStringLiteral("Check2_3"), "Sin respuestas",
                          TwipsRect(120, 2040, 1695, 375), m_client);
    Check2[0] = optionBox(QStringLiteral("Check2_0"), "Dos columnas",
                          TwipsRect(120, 2520, 1935, 375), m_client);
    Check2[1] = optionBox(QStringLiteral("Check2_1"), "Línea entre columnas",
                          TwipsRect(1800, 2520, 3015, 375), m_client);
    Check2[2] = optionBox(QStringLiteral("Check2_2"), "Reducir márgenes",
                          TwipsRect(4200, 2520, 3015, 375), m_client);
    for (int index = 0; index < int(Check2.size()); ++index) {
        Check2[index]->setFont(ArialFont(9.75));
        // Raised by every change of the tick by the user, never by the program.
        connect(Check2[index], &QCheckBox::clicked, this, [this, index] { Check2_Click(index); });
    }

    // The question view and its buttons.
    m_view = new QuestionView(m_client);

    Command2[0] = pictureButton(QStringLiteral("Command2_0"), QStringLiteral("arrow_up.png"),
                                TwipsRect(10320, 3000, 975, 2415), m_client);
    SetFaceColour(Command2[0], QColor(255, 0, 255));
    Command2[1] = pictureButton(QStringLiteral("Command2_1"), QStringLiteral("arrow_down.png"),
                                TwipsRect(10320, 5400, 975, 2295), m_client);
    SetFaceColour(Command2[1], QColor(0, 0, 255));
    for (int index = 0; index < int(Command2.size()); ++index)
        connect(Command2[index], &QPushButton::clicked, this,
                [this, index] { Command2_Click(index); });

    Command1 = faceButton(QStringLiteral("Command1"), QStringLiteral("Inicio"),
                          TwipsRect(120, 7710, 7095, 705), QColor(0, 255, 0), m_client);
    Command1->setFont(ArialFont(18, true));
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);

    Command6 = pictureButton(QStringLiteral("Command6"), QStringLiteral("word_document.png"),
                             TwipsRect(7320, 7680, 735, 735), m_client);
    connect(Command6, &QPushButton::clicked, this, &Form2::Command6_Click);

    Command3 = pictureButton(QStringLiteral("Command3"), QStringLiteral("exit_cross.png"),
                             TwipsRect(10800, 0, 495, 615), m_client);
    SetFaceColour(Command3, QColor(255, 0, 0));
    connect(Command3, &QPushButton::clicked, this, &Form2::Command3_Click);

    setFocusOrder();
}

Form2::~Form2() = default;

void Form2::setFocusOrder() {
    // The rows of the question view, made after the panel, come right after the surface: the
    // panel's controls are put after the last of them.
    setTabOrder(m_view, m_view->surface());
    const std::vector<QWidget*> order = {
        m_view->lastRowControl(),
        Command1,
        Command2[0],
        Command2[1],
        Command3,
        Command6,
        Command5[0],
        Command5[1],
        Command5[2],
        Check1[0],
        Check1[1],
        Check1[2],
        Combo2[0],
        Combo2[1],
        Combo2[2],
        Combo3[0],
        Combo3[1],
        Combo3[2],
        Combo4[0],
        Combo4[1],
        Combo4[2],
        Combo3[3],
        Combo4[3],
        Command5[3],
        Check1[3],
        Combo3[4],
        Combo4[4],
        Command5[4],
        Check1[4],
        Check2[0],
        Check2[1],
        Check2[2],
        Check2[3],
    };
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void Form2::Form_Load() {
    // 1. Centred across the screen, 200 twips above the middle.
    if (m_services.centreOnScreen)
        m_services.centreOnScreen(*this, 200);

    // 2. A generator seeded from the clock.
    m_random = m_services.createRandomSource
                   ? m_services.createRandomSource()
                   : std::make_unique<EngineRandomSource>(EngineRandomSource::seededFromClock());

    // 3 to 5. No test built yet; the chosen group's files, and the first picks from them.
    if (m_random) {
        const std::string& group = m_selection.SelectedGroup;
        m_assembly =
            std::make_unique<TestAssembly>(*m_random, m_selection, m_folder.groupFolder(group),
                                           ListQuestionFiles(m_folder, group));
        m_assembly->drawFirstPicks();
    }
    // Every separator line ends 75 twips right of the answer lists.
    m_view->setLineEnd(600 + 9375 + 75);

    // 6. Every font the screen offers, in the system's order, in each of the five lists.
    QStringList fonts;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isPrivateFamily(family))
            fonts.append(family);
    }
    for (QComboBox* combo : Combo3) {
        combo->addItems(fonts);
        SetFreeText(combo, QString());
    }

    // 7. The eleven sizes.
    const QStringList sizes = {QStringLiteral("6"),  QStringLiteral("8"),  QStringLiteral("9"),
                               QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"),
                               QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20"),
                               QStringLiteral("22"), QStringLiteral("24")};
    for (QComboBox* combo : Combo4) {
        combo->addItems(sizes);
        SetFreeText(combo, QString());
    }

    // 8. The saved rows: each value shown as saved, also when it is not in its list.
    const std::array<LoadedFormatRow, FormatRowCount> loaded = m_store.loadAll();
    for (int r = 0; r < FormatRowCount; ++r) {
        const LoadedFormatRow& row = loaded[std::size_t(r)];
        if (r < TitleRowCount && row.titleText)
            SetFreeText(Combo2[r], fromUtf8(*row.titleText));
        if (row.fontName)
            SetFreeText(Combo3[r], fromUtf8(*row.fontName));
        if (row.sizeText)
            SetFreeText(Combo4[r], fromUtf8(*row.sizeText));
    }
    for (int r = 0; r < TitleRowCount; ++r) {
        // Appending a choice leaves the shown title alone.
        const QString title = Combo2[r]->currentText();
        for (const std::string& choice : loaded[std::size_t(r)].titleChoices)
            Combo2[r]->addItem(fromUtf8(choice));
        SetFreeText(Combo2[r], title);
    }

    // 9.
    Check2[1]->hide();
}

bool Form2::TestBuilt() const {
    return m_assembly && m_assembly->TestBuilt();
}

void Form2::Check2_Click(int index) {
    if (index == 0) {
        // Hiding keeps the tick; the composer reads it only with two columns.
        Check2[1]->setVisible(Check2[0]->isChecked());
    } else if (index == 3) {
        const bool answersShown = !Check2[3]->isChecked();
        Combo3[AnswersRow]->setVisible(answersShown);
        Combo4[AnswersRow]->setVisible(answersShown);
        Command5[AnswersRow]->setVisible(answersShown);
        Check1[AnswersRow]->setVisible(answersShown);
    }
}

FormatRow Form2::formatRow(int r) const {
    FormatRow row;
    if (r < TitleRowCount) {
        row.titleText = Combo2[r]->currentText().toStdString();
        for (int k = 0; k < Combo2[r]->count(); ++k)
            row.titleChoices.push_back(Combo2[r]->itemText(k).toStdString());
    }
    row.fontName = Combo3[r]->currentText().toStdString();
    row.sizeText = Combo4[r]->currentText().toStdString();
    row.bold = Check1[r]->isChecked();
    return row;
}

FormatRows Form2::formatRows() const {
    FormatRows rows;
    for (int r = 0; r < FormatRowCount; ++r)
        rows[std::size_t(r)] = formatRow(r);
    return rows;
}

LayoutOptions Form2::layoutOptions() const {
    LayoutOptions layout;
    layout.TwoColumns = Check2[0]->isChecked();
    layout.LineBetweenColumns = Check2[1]->isChecked();
    layout.NarrowMargins = Check2[2]->isChecked();
    layout.WithoutAnswers = Check2[3]->isChecked();
    return layout;
}

void Form2::Command5_Click(int index) {
    const SaveResult result = m_store.saveRow(std::int16_t(index), formatRow(index));
    // The fields stay as they are either way; a save that failed is said, with its file.
    if (!result.saved) {
        ShowNotice(this, QStringLiteral("No se han podido guardar los datos de esta fila en el "
                                        "archivo «%1».")
                             .arg(fromUtf8(result.fileName)));
    }
}

void Form2::Command3_Click() {
    if (AskYesNo(this, QStringLiteral("¿Quieres salir del programa?")) && m_services.endProgram)
        m_services.endProgram();
}

void Form2::Command6_Click() {
    if (!TestBuilt()) {
        ShowNotice(this, QStringLiteral("Primero has de de pulsar el botón INICIO"));
        return;
    }
    std::unique_ptr<DocumentOperations> operations = m_services.createDocumentOperations
                                                         ? m_services.createDocumentOperations()
                                                         : std::make_unique<WordAutomation>();
    if (!operations)
        return;
    // The questions as the rows show them now, edited texts included.
    const std::vector<TestQuestion> questions = m_view->shownQuestions();
    ComposeExamDocument(questions, formatRows(), layoutOptions(), *operations);
}

void Form2::Command1_Click() {
    if (!m_assembly)
        return;
    m_view->showTest(m_assembly->BuildTest());
    setFocusOrder();
}

void Form2::Command2_Click(int index) {
    if (index == 0)
        m_view->moveSurfaceTop(QuestionView::ScrollStep);
    else if (index == 1)
        m_view->moveSurfaceTop(-QuestionView::ScrollStep);
}

void Form2::closeEvent(QCloseEvent* event) {
    // The window system's own close (it has no close box) ends the program like the exit
    // button, without its question.
    event->accept();
    if (m_services.endProgram)
        m_services.endProgram();
}
