#include "screens/group_selection_screen.h"

#include "bank/question_bank.h"
#include "bank/test_selection.h"
#include "screens/busy_cursor.h"
#include "screens/font_list.h"
#include "screens/free_text_combo.h"
#include "screens/message_boxes.h"
#include "screens/pictures.h"
#include "screens/screen_look.h"
#include "settings/last_test_store.h"

#include "quorvane_version.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "text/text_encoding.h"

using namespace screens;

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The item data that hold a group's folder name as the file system spells it, and the number
// of its question files at the load.
constexpr int FolderNameRole = Qt::UserRole;
constexpr int QuestionCountRole = Qt::UserRole + 1;

// The height of the parts' band, in twips: everything from "ACEPTAR" down stands this much
// lower.
constexpr int partsBand = 1650;

QString questionsText(int count) {
    return count == 1 ? QStringLiteral("1 pregunta") : QStringLiteral("%1 preguntas").arg(count);
}

// With the system's own separators throughout (on Windows a folder given with "/" would
// otherwise show both kinds).
QString pathText(const std::filesystem::path& path) {
    return fromUtf8(Utf8FromPath(std::filesystem::path(path).make_preferred()));
}

QLabel* heading(const char* text, QRect place, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(place);
    label->setFont(ArialFont(12, true));
    SetTextColour(label, QColor(192, 0, 0));
    return label;
}

} // namespace

GroupSelectionScreen::GroupSelectionScreen(ProgramFolder folder, TestSelection& selection,
                                           ScreenServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_folder(std::move(folder)), m_selection(selection), m_services(std::move(services)) {
    setObjectName(QStringLiteral("groupSelectionScreen"));
    setWindowTitle(QStringLiteral("Quorvane " QUORVANE_VERSION));
    setWindowIcon(ProgramIcon());
    // The parts of a test of several groups lie between the counts and "ACEPTAR"; the row of
    // the bank, the import and the guide below them.
    setFixedSize(Px(5745), Px(7440 + partsBand));
    SetWindowColour(this, QColor(255, 255, 255));

    m_groupHeading =
        heading("Selección del grupo de preguntas", TwipsRect(240, 360, 4215, 375), this);
    m_groupHeading->setObjectName(QStringLiteral("groupHeading"));
    m_countHeading = heading("Número de preguntas", TwipsRect(360, 4080, 4215, 375), this);
    m_countHeading->setObjectName(QStringLiteral("countHeading"));

    // Created in the focus order: "ACEPTAR", the groups, the counts.
    m_acceptButton = new QPushButton(QStringLiteral("&ACEPTAR"), this);
    m_acceptButton->setObjectName(QStringLiteral("acceptButton"));
    m_acceptButton->setGeometry(TwipsRect(360, 5160 + partsBand, 5055, 975));
    m_acceptButton->setFont(ArialFont(27.75, true));
    SetFaceColour(m_acceptButton, QColor(0, 255, 0));
    m_acceptButton->setAutoDefault(true);
    connect(m_acceptButton, &QPushButton::clicked, this, &GroupSelectionScreen::acceptSelection);

    m_groupList = new QListWidget(this);
    m_groupList->setObjectName(QStringLiteral("groupList"));
    m_groupList->setGeometry(TwipsRect(360, 840, 5055, 3030));
    m_groupList->setFont(ArialFont(14.25, true));
    m_groupList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_groupList->setSortingEnabled(false);
    // A darker orange than the window's, so that the white names read at 4.5:1.
    SetFieldColour(m_groupList, QColor(192, 80, 0));
    SetTextColour(m_groupList, QColor(255, 255, 255));
    m_groupList->setAccessibleName(QStringLiteral("Selección del grupo de preguntas"));
    connect(m_groupList, &QListWidget::currentRowChanged, this, &GroupSelectionScreen::chooseGroup);

    m_countBox = new QComboBox(this);
    m_countBox->setObjectName(QStringLiteral("countBox"));
    MakeFreeTextCombo(m_countBox);
    m_countBox->setGeometry(TwipsRect(360, 4560, 2895, 525));
    m_countBox->setFont(ArialFont(18));
    m_countBox->setAccessibleName(QStringLiteral("Número de preguntas"));
    m_countBox->setAccessibleDescription(m_countBox->accessibleName());
    m_countHeading->setBuddy(m_countBox);
    SetTextColour(m_countBox, QColor(128, 0, 128));
    // Only the choice of an entry counts; typing raises nothing.
    connect(m_countBox, &QComboBox::activated, this, &GroupSelectionScreen::chooseCount);
    // A typed count is taken by "ACEPTAR" or when the field is left.
    connect(m_countBox->lineEdit(), &QLineEdit::textEdited, this, [this] { m_countTyped = true; });
    m_countBox->installEventFilter(this);

    m_addPartButton = new QPushButton(QStringLiteral("Aña&dir al examen"), this);
    m_addPartButton->setObjectName(QStringLiteral("addPartButton"));
    m_addPartButton->setGeometry(TwipsRect(3315, 4560, 2100, 525));
    m_addPartButton->setFont(ArialFont(9.75, true));
    m_addPartButton->setToolTip(
        QStringLiteral("Añadir al examen el grupo elegido con este número de preguntas, como una "
                       "parte con su título"));
    m_addPartButton->setAccessibleName(QStringLiteral("Añadir al examen"));
    m_addPartButton->setAccessibleDescription(m_addPartButton->toolTip());
    m_addPartButton->setAutoDefault(true);
    connect(m_addPartButton, &QPushButton::clicked, this, &GroupSelectionScreen::addPart);

    m_partsHeading = heading("Partes del examen", TwipsRect(360, 5190, 4215, 375), this);
    m_partsHeading->setObjectName(QStringLiteral("partsHeading"));
    m_partList = new QListWidget(this);
    m_partList->setObjectName(QStringLiteral("partList"));
    m_partList->setGeometry(TwipsRect(360, 5610, 3855, 1080));
    m_partList->setFont(ArialFont(12, true));
    m_partList->setSelectionMode(QAbstractItemView::SingleSelection);
    SetFieldColour(m_partList, QColor(192, 80, 0));
    SetTextColour(m_partList, QColor(255, 255, 255));
    m_partList->setAccessibleName(QStringLiteral("Partes del examen"));
    m_partList->setToolTip(
        QStringLiteral("Sin partes, el examen es del grupo elegido; con ellas, de cada grupo "
                       "el número de preguntas que dice, en este orden (Supr quita la parte)"));
    m_partList->installEventFilter(this);
    connect(m_partList, &QListWidget::currentRowChanged, this,
            &GroupSelectionScreen::updatePartButtons);
    m_partsHeading->setBuddy(m_partList);
    const auto partButton = [this](const QString& text, const char* name, const QString& tip,
                                   int top) {
        auto* pushButton = new QPushButton(text, this);
        pushButton->setObjectName(QString::fromLatin1(name));
        pushButton->setGeometry(TwipsRect(4275, top, 1140, 360));
        pushButton->setFont(ArialFont(9.75, true));
        pushButton->setToolTip(tip);
        pushButton->setAccessibleName(tip);
        return pushButton;
    };
    m_partUpButton = partButton(QStringLiteral("S&ubir"), "partUpButton",
                                QStringLiteral("Subir la parte elegida"), 5610);
    m_partDownButton = partButton(QStringLiteral("Ba&jar"), "partDownButton",
                                  QStringLiteral("Bajar la parte elegida"), 5970);
    m_removePartButton = partButton(QStringLiteral("&Quitar"), "removePartButton",
                                    QStringLiteral("Quitar la parte elegida del examen"), 6330);
    connect(m_partUpButton, &QPushButton::clicked, this, [this] { movePart(-1); });
    connect(m_partDownButton, &QPushButton::clicked, this, [this] { movePart(1); });
    connect(m_removePartButton, &QPushButton::clicked, this, &GroupSelectionScreen::removePart);
    updatePartButtons();

    auto smallButton = [this](const QString& text, const char* name, const QString& tip,
                              QRect place) {
        auto* pushButton = new QPushButton(text, this);
        pushButton->setObjectName(QString::fromLatin1(name));
        pushButton->setGeometry(place);
        pushButton->setFont(ArialFont(9.75, true));
        pushButton->setToolTip(tip);
        pushButton->setAccessibleName(tip);
        return pushButton;
    };
    m_bankButton =
        smallButton(QStringLiteral("&Banco de preguntas"), "bankButton",
                    QStringLiteral("Banco de preguntas: ver, escribir y ordenar las preguntas"),
                    TwipsRect(360, 6270 + partsBand, 2415, 450));
    m_importButton = smallButton(QStringLiteral("I&mportar…"), "importButton",
                                 QStringLiteral("Importar preguntas de GIFT, Aiken o Moodle XML"),
                                 TwipsRect(2835, 6270 + partsBand, 2580, 450));
    m_markingButton = smallButton(QStringLiteral("&Corregir hojas de respuestas…"), "markingButton",
                                  QStringLiteral("Corregir las hojas de respuestas escaneadas"),
                                  TwipsRect(360, 6780 + partsBand, 4335, 450));
    m_helpButton = smallButton(QStringLiteral("?"), "helpButton", QStringLiteral("Ayuda (F1)"),
                               TwipsRect(4755, 6780 + partsBand, 660, 450));
    connect(m_markingButton, &QPushButton::clicked, this, &GroupSelectionScreen::markingRequested);
    connect(m_bankButton, &QPushButton::clicked, this, &GroupSelectionScreen::bankRequested);
    connect(m_importButton, &QPushButton::clicked, this, &GroupSelectionScreen::importRequested);
    connect(m_helpButton, &QPushButton::clicked, this, &GroupSelectionScreen::helpRequested);
#ifndef QUORVANE_WITH_IMPORT
    // A build without the interchange library (no libxml2) has nothing to import with.
    m_importButton->hide();
#endif
#ifndef QUORVANE_WITH_MARKING
    // Nor one without the marking library anything to mark with.
    m_markingButton->hide();
#endif

    setTabOrder(m_acceptButton, m_groupList);
    setTabOrder(m_groupList, m_countBox);
    setTabOrder(m_countBox, m_addPartButton);
    setTabOrder(m_addPartButton, m_partList);
    setTabOrder(m_partList, m_partUpButton);
    setTabOrder(m_partUpButton, m_partDownButton);
    setTabOrder(m_partDownButton, m_removePartButton);
    setTabOrder(m_removePartButton, m_bankButton);
    setTabOrder(m_bankButton, m_importButton);
    setTabOrder(m_importButton, m_markingButton);
    setTabOrder(m_markingButton, m_helpButton);
    m_acceptButton->setFocus();
}

void GroupSelectionScreen::load() {
    // Step 1: place the window before it is first shown.
    if (m_services.centreOnScreen)
        m_services.centreOnScreen(*this, 0);

    // A bank of many groups, or one on a slow share, takes a while to list.
    const BusyCursor busy;

    // Steps 2 and 3: the groups, and the first one chosen; the last test's group instead when
    // it is still there.
    const LastTest last = LastTestStore(m_folder.configurationFolder()).load();
    listGroups(last.group.value_or(std::string()), true);

    // Steps 4 and 5: the counts in file order, and the first one shown.
    const QuestionCountList counts = ReadQuestionCountList(m_folder);
    for (const std::string& entry : counts.entries)
        m_countBox->addItem(fromUtf8(entry));
    if (m_countBox->count() > 0)
        m_countBox->setCurrentIndex(0);
    WidenDropDownToEntries(m_countBox);

    // Step 6: the default count; an entry that is not a number leaves QuestionCount as it is.
    if (counts.defaultCount)
        m_selection.QuestionCount = *counts.defaultCount;
    if (last.questionCount)
        showCount(*last.questionCount);
    m_countTyped = false;

    // The parts the run already holds, else the last test's.
    if (last.parts)
        restoreParts(*last.parts);
    listParts(0);
}

void GroupSelectionScreen::showCount(std::int16_t count) {
    // The entry of that number when the list has one, else the number as if typed.
    m_selection.QuestionCount = count;
    const int entry = m_countBox->findText(QString::number(count));
    if (entry >= 0)
        m_countBox->setCurrentIndex(entry);
    else
        SetFreeText(m_countBox, QString::number(count));
}

void GroupSelectionScreen::reloadGroups() {
    const QListWidgetItem* item = m_groupList->currentItem();
    listGroups(item ? item->data(FolderNameRole).toByteArray().toStdString() : std::string(),
               false);
}

void GroupSelectionScreen::listGroups(const std::string& chosen, bool announce) {
    const BusyCursor busy;
    int chosenRow = 0;
    {
        // Filling the list chooses nothing; the choice below does, once.
        const QSignalBlocker block(m_groupList);
        m_groupList->clear();
        // Step 2: the groups, in the order of the listing. None when the bank is missing. Each
        // entry keeps the folder's real name; it shows the name decoded as text files are, so
        // that a name in Windows-1252 bytes reads right and still reaches its folder.
        // Each group shows its number of questions, "Historia (34)".
        for (const std::string& group : ListGroups(m_folder)) {
            const int questions = int(ListQuestionFiles(m_folder, group).size());
            auto* item = new QListWidgetItem(
                QStringLiteral("%1 (%2)").arg(fromUtf8(DecodeText(group))).arg(questions));
            item->setData(FolderNameRole, QByteArray::fromStdString(group));
            item->setData(QuestionCountRole, questions);
            m_groupList->addItem(item);
        }
        chosenRow = std::max(0, rowOfGroup(chosen));
    }
    if (m_groupList->count() == 0)
        return;
    if (announce) {
        // The load's choice counts as the user's: chooseGroup runs, with its cue.
        m_groupList->setCurrentRow(chosenRow);
        return;
    }
    // Listed again after a change of the bank: the same choice, silently.
    const QSignalBlocker block(m_groupList);
    m_groupList->setCurrentRow(chosenRow);
    m_selection.SelectedGroup =
        m_groupList->item(chosenRow)->data(FolderNameRole).toByteArray().toStdString();
}

int GroupSelectionScreen::rowOfGroup(const std::string& name) const {
    // By the folder's name, else by the name shown (as the last test's groups are kept).
    if (name.empty())
        return -1;
    int shown = -1;
    for (int row = 0; row < m_groupList->count(); ++row) {
        const std::string folder =
            m_groupList->item(row)->data(FolderNameRole).toByteArray().toStdString();
        if (folder == name)
            return row;
        if (shown < 0 && DecodeText(folder) == name)
            shown = row;
    }
    return shown;
}

void GroupSelectionScreen::restoreParts(const std::vector<LastPart>& kept) {
    // Only into a run without parts; a group that is gone leaves its part out, and a group
    // kept twice is a part once.
    if (!m_selection.Parts.empty())
        return;
    for (const LastPart& part : kept) {
        const int row = rowOfGroup(part.group);
        if (row < 0)
            continue;
        const std::string group =
            m_groupList->item(row)->data(FolderNameRole).toByteArray().toStdString();
        const bool listed =
            std::any_of(m_selection.Parts.begin(), m_selection.Parts.end(),
                        [&group](const SectionRequest& request) { return request.group == group; });
        if (!listed)
            m_selection.Parts.push_back(SectionRequest{group, part.questionCount});
    }
}

void GroupSelectionScreen::chooseGroup(int index) {
    if (index < 0)
        return;
    if (m_services.soundCue)
        m_services.soundCue("LIST.WAV");
    m_selection.SelectedGroup =
        m_groupList->item(index)->data(FolderNameRole).toByteArray().toStdString();
}

void GroupSelectionScreen::chooseCount(int index) {
    const std::optional<std::int16_t> count =
        CountFromChosenEntry(m_countBox->itemText(index).toStdString());
    // A number outside the 16-bit range does not fit QuestionCount; the count stays as it was.
    if (count)
        m_selection.QuestionCount = *count;
    m_countTyped = false;
}

bool GroupSelectionScreen::takeTypedCount() {
    if (!m_countTyped)
        return true;
    if (const std::optional<std::int16_t> count =
            CountFromTypedEntry(m_countBox->currentText().toStdString())) {
        m_selection.QuestionCount = *count;
        m_countTyped = false;
        return true;
    }
    // Anything else is said, once, and the field keeps the focus for the user to mend it.
    if (!m_refusingCount) {
        m_refusingCount = true;
        ShowNotice(this, QStringLiteral("Escribe un número de preguntas entre 1 y 32767"));
        m_refusingCount = false;
        m_countBox->setFocus(Qt::OtherFocusReason);
        m_countBox->lineEdit()->selectAll();
    }
    return false;
}

bool GroupSelectionScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_partList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removePart();
        return true;
    }
    if (watched == m_countBox && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening the list or going to another window does not leave the field.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // After the focus has moved: a press of "ACEPTAR" that took it speaks first.
            QTimer::singleShot(0, this, [this] {
                if (!m_countBox->hasFocus())
                    takeTypedCount();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool GroupSelectionScreen::bankHasTheChosenGroupsQuestions() {
    const std::filesystem::path bank = m_folder.questionBank();
    if (m_groupList->count() == 0) {
        std::error_code error;
        const QString text =
            std::filesystem::is_directory(bank, error)
                ? QStringLiteral("No hay ningún grupo de preguntas en la carpeta «%1».\n\nCrea en "
                                 "ella una carpeta por grupo, con un archivo de texto por "
                                 "pregunta.")
                : QStringLiteral("No se encuentra la carpeta de las preguntas, «%1».\n\nCréala "
                                 "y pon en ella una carpeta por grupo, con un archivo de texto "
                                 "por pregunta.");
        ShowNotice(this, text.arg(pathText(bank)));
        return false;
    }
    const QListWidgetItem* item = m_groupList->currentItem();
    if (!item)
        return true;
    return groupHasQuestions(item->data(FolderNameRole).toByteArray().toStdString(), false);
}

bool GroupSelectionScreen::groupHasQuestions(const std::string& group, bool asPart) {
    // Listed again: the files may have come or gone since the load.
    if (!ListQuestionFiles(m_folder, group).empty())
        return true;
    std::error_code error;
    if (asPart && !std::filesystem::is_directory(m_folder.groupFolder(group), error)) {
        // Renamed or removed in the bank since it was added.
        ShowNotice(this, QStringLiteral("El grupo «%1» ya no está en el banco de preguntas: "
                                        "quita su parte del examen.")
                             .arg(fromUtf8(DecodeText(group))));
        return false;
    }
    ShowNotice(this, QStringLiteral("El grupo «%1» no tiene preguntas.\n\nPon en la carpeta "
                                    "«%2» un archivo de texto por pregunta.")
                         .arg(fromUtf8(DecodeText(group)), pathText(m_folder.groupFolder(group))));
    return false;
}

bool GroupSelectionScreen::chosenGroupAndCountCanBeDrawn() {
    if (!takeTypedCount())
        return false;
    // A count of none (an empty entry chosen, or one below 1) would give an empty test.
    if (m_selection.QuestionCount < 1) {
        ShowNotice(this, QStringLiteral("Escribe un número de preguntas entre 1 y 32767"));
        m_countBox->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return bankHasTheChosenGroupsQuestions();
}

void GroupSelectionScreen::addPart() {
    if (!chosenGroupAndCountCanBeDrawn())
        return;
    const QListWidgetItem* item = m_groupList->currentItem();
    if (!item)
        return;
    const std::string group = item->data(FolderNameRole).toByteArray().toStdString();
    // A part of more questions than its group has would take them all: said now, and the part
    // asks for what there is (which draws the same).
    const std::size_t files = ListQuestionFiles(m_folder, group).size();
    std::int16_t count = m_selection.QuestionCount;
    if (files < std::size_t(count)) {
        count = std::int16_t(files);
        const QString name = fromUtf8(DecodeText(group));
        ShowNotice(this, files == 1
                             ? QStringLiteral("El grupo «%1» solo tiene 1 pregunta: la parte "
                                              "lleva esa.")
                                   .arg(name)
                             : QStringLiteral("El grupo «%1» solo tiene %2 preguntas: la parte "
                                              "lleva las %2.")
                                   .arg(name)
                                   .arg(files));
    }
    // Each group is a part once: added again, it takes the new count in its place.
    std::vector<SectionRequest>& parts = m_selection.Parts;
    const auto same =
        std::find_if(parts.begin(), parts.end(),
                     [&group](const SectionRequest& part) { return part.group == group; });
    int current = int(same - parts.begin());
    if (same != parts.end())
        same->questionCount = count;
    else
        parts.push_back(SectionRequest{group, count});
    listParts(current);
}

void GroupSelectionScreen::movePart(int step) {
    const int from = m_partList->currentRow();
    const int to = from + step;
    std::vector<SectionRequest>& parts = m_selection.Parts;
    if (from < 0 || to < 0 || to >= int(parts.size()))
        return;
    std::swap(parts[std::size_t(from)], parts[std::size_t(to)]);
    listParts(to);
}

void GroupSelectionScreen::removePart() {
    const int row = m_partList->currentRow();
    std::vector<SectionRequest>& parts = m_selection.Parts;
    if (row < 0 || row >= int(parts.size()))
        return;
    parts.erase(parts.begin() + row);
    // The next part takes the place, or the one before when the last went.
    listParts(std::min(row, int(parts.size()) - 1));
    if (parts.empty())
        m_groupList->setFocus(Qt::OtherFocusReason);
}

void GroupSelectionScreen::listParts(int current) {
    const QSignalBlocker block(m_partList);
    m_partList->clear();
    for (const SectionRequest& part : m_selection.Parts) {
        auto* item = new QListWidgetItem(QStringLiteral("%1: %2").arg(
            fromUtf8(DecodeText(part.group)), questionsText(part.questionCount)));
        item->setData(FolderNameRole, QByteArray::fromStdString(part.group));
        m_partList->addItem(item);
    }
    if (current >= 0 && current < m_partList->count())
        m_partList->setCurrentRow(current);
    updatePartButtons();
}

void GroupSelectionScreen::updatePartButtons() {
    const int row = m_partList->currentRow();
    const int parts = m_partList->count();
    m_partUpButton->setEnabled(row > 0);
    m_partDownButton->setEnabled(row >= 0 && row + 1 < parts);
    m_removePartButton->setEnabled(row >= 0);
}

void GroupSelectionScreen::acceptSelection() {
    if (!m_selection.Parts.empty()) {
        // A test of parts: every part's group still there and with questions; the count box
        // only serves the next part.
        for (std::size_t k = 0; k < m_selection.Parts.size(); ++k) {
            if (!groupHasQuestions(m_selection.Parts[k].group, true)) {
                m_partList->setCurrentRow(int(k));
                m_partList->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        rememberSelection();
        if (m_services.soundCue)
            m_services.soundCue("CONTINUAR.WAV");
        emit acceptRequested();
        return;
    }
    if (!chosenGroupAndCountCanBeDrawn())
        return;
    rememberSelection();
    if (m_services.soundCue)
        m_services.soundCue("CONTINUAR.WAV");
    emit acceptRequested();
}

void GroupSelectionScreen::rememberSelection() {
    LastTest chosen;
    if (!m_selection.SelectedGroup.empty())
        chosen.group = DecodeText(m_selection.SelectedGroup);
    if (m_selection.QuestionCount >= 1)
        chosen.questionCount = m_selection.QuestionCount;
    // No parts are kept as none, so that the next start has none either.
    chosen.parts.emplace();
    for (const SectionRequest& part : m_selection.Parts)
        chosen.parts->push_back(LastPart{DecodeText(part.group), part.questionCount});
    // Kept for the next start when the folder can be written; the test goes on either way.
    (void)LastTestStore(m_folder.configurationFolder()).update(chosen);
}

void GroupSelectionScreen::closeEvent(QCloseEvent* event) {
    // Closing this screen ends the run, whatever other window is open: it asks first, as the
    // test screen's exit button does.
    if (!AskYesNo(this, QStringLiteral("¿Quieres salir del programa?"))) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_services.endProgram)
        m_services.endProgram();
}
