#include "screens/group_selection_screen.h"

#include "bank/question_bank.h"
#include "bank/test_selection.h"
#include "screens/free_text_combo.h"
#include "screens/pictures.h"
#include "screens/screen_look.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace screens;

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QLabel* heading(const char* text, QRect place, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(place);
    label->setFont(ArialFont(12, true));
    SetTextColour(label, QColor(192, 0, 0));
    return label;
}

} // namespace

Form1::Form1(ProgramFolder folder, TestSelection& selection, ScreenServices services,
             QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_folder(std::move(folder)), m_selection(selection), m_services(std::move(services)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvane 1.0"));
    setWindowIcon(ProgramIcon());
    setFixedSize(Px(5745), Px(6450));
    SetWindowColour(this, QColor(255, 255, 255));

    Label2[0] = heading("Selección del grupo de preguntas", TwipsRect(240, 360, 4215, 375), this);
    Label2[0]->setObjectName(QStringLiteral("Label2_0"));
    Label2[1] = heading("Número de preguntas", TwipsRect(360, 4080, 4215, 375), this);
    Label2[1]->setObjectName(QStringLiteral("Label2_1"));

    // Created in the focus order: "ACEPTAR", the groups, the counts.
    Command1 = new QPushButton(QStringLiteral("ACEPTAR"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(TwipsRect(360, 5160, 5055, 975));
    Command1->setFont(ArialFont(27.75, true));
    SetFaceColour(Command1, QColor(0, 255, 0));
    Command1->setAutoDefault(true);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(TwipsRect(360, 840, 5055, 3030));
    List1->setFont(ArialFont(14.25, true));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setSortingEnabled(false);
    SetFieldColour(List1, QColor(255, 128, 0));
    SetTextColour(List1, QColor(255, 255, 255));
    connect(List1, &QListWidget::currentRowChanged, this, &Form1::List1_Click);

    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    MakeFreeTextCombo(Combo2);
    Combo2->setGeometry(TwipsRect(360, 4560, 5055, 525));
    Combo2->setFont(ArialFont(18));
    SetTextColour(Combo2, QColor(128, 0, 128));
    SetFreeText(Combo2, QStringLiteral("Combo2"));
    // Only the choice of an entry counts; typing raises nothing.
    connect(Combo2, &QComboBox::activated, this, &Form1::Combo2_Click);

    setTabOrder(Command1, List1);
    setTabOrder(List1, Combo2);
    Command1->setFocus();
}

void Form1::Form_Load() {
    // Step 1: place the window before it is first shown.
    if (m_services.centreOnScreen)
        m_services.centreOnScreen(*this, 0);

    // Step 2: the groups, in the order of the listing. None when the bank is missing.
    for (const std::string& group : ListGroups(m_folder))
        List1->addItem(fromUtf8(group));

    // Step 3: choosing the first entry runs List1_Click at once; with no groups it is skipped.
    if (List1->count() > 0)
        List1->setCurrentRow(0);

    // Steps 4 and 5: the counts in file order, and the first one shown.
    const QuestionCountList counts = ReadQuestionCountList(m_folder);
    for (const std::string& entry : counts.entries)
        Combo2->addItem(fromUtf8(entry));
    if (Combo2->count() > 0)
        Combo2->setCurrentIndex(0);

    // Step 6: the default count; an entry that is not a number leaves QuestionCount as it is.
    if (counts.defaultCount)
        m_selection.QuestionCount = *counts.defaultCount;
}

void Form1::List1_Click(int index) {
    if (index < 0)
        return;
    if (m_services.soundCue)
        m_services.soundCue("LIST.WAV");
    m_selection.SelectedGroup = List1->item(index)->text().toStdString();
}

void Form1::Combo2_Click(int index) {
    const std::optional<std::int16_t> count =
        CountFromChosenEntry(Combo2->itemText(index).toStdString());
    // A number outside the 16-bit range does not fit QuestionCount; the count stays as it was.
    if (count)
        m_selection.QuestionCount = *count;
}

void Form1::Command1_Click() {
    if (m_services.soundCue)
        m_services.soundCue("CONTINUAR.WAV");
    emit acceptRequested();
}

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    Form_Unload();
}

void Form1::Form_Unload() {
    if (m_services.endProgram)
        m_services.endProgram();
}
