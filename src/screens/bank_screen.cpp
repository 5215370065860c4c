#include "screens/bank_screen.h"

#include "bank/question_bank.h"
#include "editing/bank_editing.h"
#include "screens/busy_cursor.h"
#include "screens/message_boxes.h"
#include "screens/pictures.h"
#include "screens/screen_look.h"
#include "screens/window_controls.h"
#include "text/text_encoding.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace screens;

namespace {

// The item data that holds a name (group folder or question file) as the file system spells it.
constexpr int NameRole = Qt::UserRole;

enum AnswerColumn { RightColumn = 0, PinnedColumn = 1, TextColumn = 2 };

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string toUtf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// A name as the file system spells it, shown decoded as text files are (a Windows-1252 name
// reads right), in «» when blanks at its ends would make it look like another.
QString shownName(const std::string& name) {
    return fromUtf8(VisibleGroupName(DecodeText(name)));
}
QLineEdit* field(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* lineEdit = new QLineEdit(parent);
    lineEdit->setObjectName(QString::fromLatin1(name));
    lineEdit->setAccessibleName(accessibleName);
    lineEdit->setFont(ArialFont(11));
    return lineEdit;
}

QTableWidgetItem* checkItem(bool checked, const QString& accessibleName) {
    auto* item = new QTableWidgetItem();
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::AccessibleTextRole, accessibleName);
    return item;
}

} // namespace

BankScreen::BankScreen(ProgramFolder folder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_folder(std::move(folder)) {
    setObjectName(QStringLiteral("bankScreen"));
    setWindowTitle(QStringLiteral("Banco de preguntas — Quorvane"));
    setWindowIcon(ProgramIcon());
    SetWindowColour(this, QColor(255, 255, 255));
    resize(1100, 640);

    // Groups.
    auto* groupColumn = new QVBoxLayout;
    auto* groupHeading = SectionHeading(QStringLiteral("&Grupos"), this);
    groupColumn->addWidget(groupHeading);
    m_groupList = new QListWidget(this);
    m_groupList->setObjectName(QStringLiteral("groupList"));
    m_groupList->setAccessibleName(QStringLiteral("Grupos"));
    m_groupList->setFont(ArialFont(11, true));
    groupHeading->setBuddy(m_groupList);
    groupColumn->addWidget(m_groupList, 1);
    m_groupNameField = field("groupNameField", QStringLiteral("Nombre del grupo"), this);
    m_groupNameField->setPlaceholderText(QStringLiteral("Nombre del grupo"));
    groupColumn->addWidget(m_groupNameField);
    auto* groupButtons = new QHBoxLayout;
    m_newGroupButton = ActionButton(QStringLiteral("Nuevo grupo"), "newGroupButton",
                                    QStringLiteral("Crear un grupo con el nombre escrito"), this);
    m_renameGroupButton =
        ActionButton(QStringLiteral("Cambiar nombre"), "renameGroupButton",
                     QStringLiteral("Dar al grupo elegido el nombre escrito"), this);
    groupButtons->addWidget(m_newGroupButton);
    groupButtons->addWidget(m_renameGroupButton);
    groupColumn->addLayout(groupButtons);

    // Questions of the group.
    auto* questionColumn = new QVBoxLayout;
    auto* questionHeading = SectionHeading(QStringLiteral("&Preguntas del grupo"), this);
    questionColumn->addWidget(questionHeading);
    m_filterField = field("filterField", QStringLiteral("Buscar en las preguntas"), this);
    m_filterField->setPlaceholderText(QStringLiteral("Buscar…"));
    m_filterField->setClearButtonEnabled(true);
    questionColumn->addWidget(m_filterField);
    m_questionList = new QListWidget(this);
    m_questionList->setObjectName(QStringLiteral("questionList"));
    m_questionList->setAccessibleName(QStringLiteral("Preguntas del grupo"));
    m_questionList->setFont(ArialFont(10));
    m_questionList->setWordWrap(false);
    questionHeading->setBuddy(m_questionList);
    questionColumn->addWidget(m_questionList, 1);
    auto* questionButtons = new QGridLayout;
    m_newQuestionButton =
        ActionButton(QStringLiteral("Nueva"), "newQuestionButton",
                     QStringLiteral("Escribir una pregunta nueva en el grupo"), this);
    m_copyQuestionButton =
        ActionButton(QStringLiteral("Copiar"), "copyQuestionButton",
                     QStringLiteral("Hacer una copia de la pregunta elegida"), this);
    m_trashQuestionButton =
        ActionButton(QStringLiteral("A la papelera"), "trashQuestionButton",
                     QStringLiteral("Llevar la pregunta elegida a la papelera"), this);
    m_moveGroupBox = new QComboBox(this);
    m_moveGroupBox->setObjectName(QStringLiteral("moveGroupBox"));
    m_moveGroupBox->setAccessibleName(QStringLiteral("Grupo al que pasar la pregunta"));
    m_moveGroupBox->setFont(ArialFont(10));
    m_moveQuestionButton =
        ActionButton(QStringLiteral("Pasar al grupo"), "moveQuestionButton",
                     QStringLiteral("Pasar la pregunta elegida al grupo de al lado"), this);
    questionButtons->addWidget(m_newQuestionButton, 0, 0);
    questionButtons->addWidget(m_copyQuestionButton, 0, 1);
    questionButtons->addWidget(m_trashQuestionButton, 0, 2);
    questionButtons->addWidget(m_moveQuestionButton, 1, 0);
    questionButtons->addWidget(m_moveGroupBox, 1, 1, 1, 2);
    questionColumn->addLayout(questionButtons);

    // The question shown.
    auto* editColumn = new QVBoxLayout;
    editColumn->addWidget(SectionHeading(QStringLiteral("Pregunta"), this));
    m_fileLabel = new QLabel(this);
    m_fileLabel->setObjectName(QStringLiteral("fileLabel"));
    m_fileLabel->setFont(ArialFont(9));
    editColumn->addWidget(m_fileLabel);
    auto* lines = new QGridLayout;
    auto addLine = [&](int row, const QString& text, QLineEdit* lineEdit) {
        auto* label = new QLabel(text, this);
        label->setFont(ArialFont(10, true));
        label->setBuddy(lineEdit);
        lines->addWidget(label, row, 0);
        lines->addWidget(lineEdit, row, 1);
    };
    m_firstLineField = field("firstLineField", QStringLiteral("Línea 1 (no se imprime)"), this);
    m_secondLineField = field("secondLineField", QStringLiteral("Línea 2 (no se imprime)"), this);
    m_questionField = field("questionField", QStringLiteral("Texto de la pregunta"), this);
    addLine(0, QStringLiteral("Línea &1:"), m_firstLineField);
    addLine(1, QStringLiteral("Línea &2:"), m_secondLineField);
    addLine(2, QStringLiteral("Pre&gunta:"), m_questionField);
    editColumn->addLayout(lines);
    auto* answersHeading = new QLabel(
        QStringLiteral("&Respuestas (marca la correcta; las fijas no se barajan):"), this);
    answersHeading->setFont(ArialFont(10, true));
    editColumn->addWidget(answersHeading);
    m_answerTable = new QTableWidget(0, 3, this);
    m_answerTable->setObjectName(QStringLiteral("answerTable"));
    m_answerTable->setAccessibleName(QStringLiteral("Respuestas"));
    m_answerTable->setHorizontalHeaderLabels(
        {QStringLiteral("Correcta"), QStringLiteral("Fija"), QStringLiteral("Respuesta")});
    m_answerTable->horizontalHeader()->setSectionResizeMode(TextColumn, QHeaderView::Stretch);
    m_answerTable->horizontalHeader()->setSectionResizeMode(RightColumn,
                                                            QHeaderView::ResizeToContents);
    m_answerTable->horizontalHeader()->setSectionResizeMode(PinnedColumn,
                                                            QHeaderView::ResizeToContents);
    m_answerTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_answerTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_answerTable->setFont(ArialFont(10));
    answersHeading->setBuddy(m_answerTable);
    editColumn->addWidget(m_answerTable, 1);
    auto* answerButtons = new QHBoxLayout;
    m_addAnswerButton = ActionButton(QStringLiteral("Añadir respuesta"), "addAnswerButton",
                                     QStringLiteral("Añadir una respuesta al final"), this);
    m_removeAnswerButton = ActionButton(QStringLiteral("Quitar"), "removeAnswerButton",
                                        QStringLiteral("Quitar la respuesta elegida"), this);
    m_answerUpButton = ActionButton(QStringLiteral("Subir"), "answerUpButton",
                                    QStringLiteral("Subir la respuesta elegida"), this);
    m_answerDownButton = ActionButton(QStringLiteral("Bajar"), "answerDownButton",
                                      QStringLiteral("Bajar la respuesta elegida"), this);
    for (QPushButton* b :
         {m_addAnswerButton, m_removeAnswerButton, m_answerUpButton, m_answerDownButton})
        answerButtons->addWidget(b);
    editColumn->addLayout(answerButtons);
    auto* saveRow = new QHBoxLayout;
    m_saveButton = ActionButton(QStringLiteral("G&uardar"), "saveButton",
                                QStringLiteral("Guardar la pregunta en su fichero"), this);
    m_saveButton->setFont(ArialFont(12, true));
    SetFaceColour(m_saveButton, QColor(0, 255, 0));
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setFont(ArialFont(10));
    m_statusLabel->setWordWrap(true);
    saveRow->addWidget(m_saveButton);
    saveRow->addWidget(m_statusLabel, 1);
    editColumn->addLayout(saveRow);

    auto* columns = new QHBoxLayout(this);
    columns->addLayout(groupColumn, 2);
    columns->addLayout(questionColumn, 3);
    columns->addLayout(editColumn, 4);

    connect(m_groupList, &QListWidget::currentRowChanged, this, &BankScreen::chooseGroup);
    connect(m_questionList, &QListWidget::currentRowChanged, this, &BankScreen::chooseQuestion);
    connect(m_filterField, &QLineEdit::textChanged, this, &BankScreen::filterQuestions);
    connect(m_newGroupButton, &QPushButton::clicked, this, &BankScreen::newGroup);
    connect(m_renameGroupButton, &QPushButton::clicked, this, &BankScreen::renameGroup);
    connect(m_newQuestionButton, &QPushButton::clicked, this, &BankScreen::newQuestion);
    connect(m_copyQuestionButton, &QPushButton::clicked, this, &BankScreen::copyQuestion);
    connect(m_trashQuestionButton, &QPushButton::clicked, this, &BankScreen::trashQuestion);
    connect(m_moveQuestionButton, &QPushButton::clicked, this, &BankScreen::moveQuestion);
    connect(m_addAnswerButton, &QPushButton::clicked, this, &BankScreen::addAnswer);
    connect(m_removeAnswerButton, &QPushButton::clicked, this, &BankScreen::removeAnswer);
    connect(m_answerUpButton, &QPushButton::clicked, this, [this] { moveAnswer(-1); });
    connect(m_answerDownButton, &QPushButton::clicked, this, [this] { moveAnswer(1); });
    connect(m_saveButton, &QPushButton::clicked, this, &BankScreen::saveQuestion);
    connect(m_answerTable, &QTableWidget::cellChanged, this, &BankScreen::answerChanged);
    connect(m_answerTable, &QTableWidget::currentCellChanged, this, [this] { updateButtons(); });
    for (QLineEdit* lineEdit : {m_firstLineField, m_secondLineField, m_questionField})
        connect(lineEdit, &QLineEdit::textEdited, this, &BankScreen::markUnsaved);

    clearQuestion();
}

void BankScreen::load() {
    listGroups({});
}

void BankScreen::reload() {
    listGroups(m_editing ? m_shownGroup : chosenGroup());
}

std::string BankScreen::chosenGroup() const {
    const QListWidgetItem* item = m_groupList->currentItem();
    return item ? item->data(NameRole).toByteArray().toStdString() : std::string();
}

std::string BankScreen::chosenFile() const {
    const QListWidgetItem* item = m_questionList->currentItem();
    return item ? item->data(NameRole).toByteArray().toStdString() : std::string();
}

void BankScreen::listGroups(const std::string& chosen) {
    const BusyCursor busy;
    const QSignalBlocker blockGroups(m_groupList);
    m_groupList->clear();
    m_moveGroupBox->clear();
    int chosenRow = 0;
    for (const std::string& group : ListGroups(m_folder)) {
        const auto size = ListQuestionFiles(m_folder, group).size();
        auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(shownName(group)).arg(size));
        item->setData(NameRole, QByteArray::fromStdString(group));
        if (group == chosen)
            chosenRow = m_groupList->count();
        m_groupList->addItem(item);
        m_moveGroupBox->addItem(shownName(group), QByteArray::fromStdString(group));
    }
    if (m_groupList->count() > 0)
        m_groupList->setCurrentRow(chosenRow);
    chooseGroup(m_groupList->currentRow());
}

void BankScreen::chooseGroup(int row) {
    const std::string group =
        row >= 0 ? m_groupList->item(row)->data(NameRole).toByteArray().toStdString()
                 : std::string();
    if (m_editing && group != m_shownGroup && !settleUnsavedChanges()) {
        // Stay with the question shown: its group goes back to being the chosen one.
        const QSignalBlocker block(m_groupList);
        for (int r = 0; r < m_groupList->count(); ++r)
            if (m_groupList->item(r)->data(NameRole).toByteArray().toStdString() == m_shownGroup)
                m_groupList->setCurrentRow(r);
        return;
    }
    m_groupNameField->setText(group.empty() ? QString() : fromUtf8(DecodeText(group)));
    // A question is passed to another group: the first other one is offered.
    for (int i = 0; i < m_moveGroupBox->count(); ++i)
        if (m_moveGroupBox->itemData(i).toByteArray().toStdString() != group) {
            m_moveGroupBox->setCurrentIndex(i);
            break;
        }
    listQuestions({});
}

void BankScreen::listQuestions(const std::string& chosen) {
    const BusyCursor busy;
    const std::string group = chosenGroup();
    {
        const QSignalBlocker block(m_questionList);
        m_questionList->clear();
        if (!group.empty()) {
            for (const std::string& file : ListQuestionFiles(m_folder, group)) {
                const QuestionFileContent content =
                    ReadQuestionFile(m_folder.groupFolder(group) / PathFromUtf8(file));
                QString line = fromUtf8(content.questionText).simplified();
                if (line.isEmpty())
                    line = QStringLiteral("(sin texto) %1").arg(shownName(file));
                auto* item = new QListWidgetItem(line);
                item->setData(NameRole, QByteArray::fromStdString(file));
                item->setToolTip(shownName(file));
                m_questionList->addItem(item);
            }
        }
    }
    filterQuestions(m_filterField->text());
    int chosenRow = -1;
    for (int r = 0; r < m_questionList->count(); ++r)
        if (m_questionList->item(r)->data(NameRole).toByteArray().toStdString() == chosen)
            chosenRow = r;
    if (chosenRow >= 0) {
        const QSignalBlocker block(m_questionList);
        m_questionList->setCurrentRow(chosenRow);
    } else if (!m_editing || m_shownGroup != group) {
        clearQuestion();
    }
    updateButtons();
}

void BankScreen::filterQuestions(const QString& text) {
    const QString wanted = text.simplified();
    for (int r = 0; r < m_questionList->count(); ++r) {
        QListWidgetItem* item = m_questionList->item(r);
        item->setHidden(!wanted.isEmpty() && !item->text().contains(wanted, Qt::CaseInsensitive) &&
                        !item->toolTip().contains(wanted, Qt::CaseInsensitive));
    }
}

void BankScreen::chooseQuestion(int row) {
    if (row < 0)
        return;
    const std::string file = m_questionList->item(row)->data(NameRole).toByteArray().toStdString();
    if (m_editing && file == m_shownFile && chosenGroup() == m_shownGroup)
        return;
    if (!settleUnsavedChanges()) {
        const QSignalBlocker block(m_questionList);
        m_questionList->setCurrentRow(-1);
        for (int r = 0; r < m_questionList->count(); ++r)
            if (m_questionList->item(r)->data(NameRole).toByteArray().toStdString() == m_shownFile)
                m_questionList->setCurrentRow(r);
        return;
    }
    const std::string group = chosenGroup();
    const EditableQuestionRead read =
        ReadEditableQuestion(m_folder.groupFolder(group) / PathFromUtf8(file));
    if (!read.question) {
        clearQuestion();
        ShowNotice(this, fromUtf8(read.error));
        return;
    }
    m_shownGroup = group;
    m_shownFile = file;
    showQuestion(*read.question);
}

void BankScreen::showQuestion(const EditableQuestion& question) {
    m_question = question;
    m_editing = true;
    m_unsaved = false;
    m_filling = true;
    m_fileLabel->setText(
        m_shownFile.empty()
            ? QStringLiteral("Pregunta nueva del grupo %1").arg(shownName(m_shownGroup))
            : QStringLiteral("%1 / %2").arg(shownName(m_shownGroup), shownName(m_shownFile)));
    m_firstLineField->setText(fromUtf8(question.firstLine));
    m_secondLineField->setText(fromUtf8(question.secondLine));
    m_questionField->setText(fromUtf8(question.question));
    m_answerTable->setRowCount(0);
    const int right = question.rightAnswer();
    for (std::size_t i = 0; i < question.answers.size(); ++i) {
        const int row = m_answerTable->rowCount();
        m_answerTable->insertRow(row);
        const QString letter = QString(QChar(u'a' + qMin(int(i), 25)));
        m_answerTable->setItem(
            row, RightColumn,
            checkItem(int(i) == right, QStringLiteral("Correcta %1").arg(letter)));
        m_answerTable->setItem(
            row, PinnedColumn,
            checkItem(question.answers[i].pinned, QStringLiteral("Fija %1").arg(letter)));
        m_answerTable->setItem(row, TextColumn,
                               new QTableWidgetItem(fromUtf8(question.answers[i].text)));
    }
    m_filling = false;
    say({});
    updateButtons();
}

EditableQuestion BankScreen::questionFromFields() const {
    EditableQuestion question = m_question;
    question.firstLine = toUtf8(m_firstLineField->text());
    question.secondLine = toUtf8(m_secondLineField->text());
    question.question = toUtf8(m_questionField->text());
    question.answers.clear();
    for (int row = 0; row < m_answerTable->rowCount(); ++row) {
        const QTableWidgetItem* text = m_answerTable->item(row, TextColumn);
        question.answers.push_back(
            EditableAnswer{text ? toUtf8(text->text()) : std::string(),
                           m_answerTable->item(row, RightColumn)->checkState() == Qt::Checked,
                           m_answerTable->item(row, PinnedColumn)->checkState() == Qt::Checked});
    }
    // A right answer moved away from the first place keeps its mark when it comes back.
    if (question.rightAnswer() != 0)
        question.rightMarked = true;
    return question;
}

void BankScreen::answerChanged(int row, int column) {
    if (m_filling)
        return;
    if (column == RightColumn &&
        m_answerTable->item(row, RightColumn)->checkState() == Qt::Checked) {
        // One right answer: marking one clears the others.
        m_filling = true;
        for (int r = 0; r < m_answerTable->rowCount(); ++r)
            if (r != row)
                m_answerTable->item(r, RightColumn)->setCheckState(Qt::Unchecked);
        m_filling = false;
    }
    markUnsaved();
}

void BankScreen::markUnsaved() {
    if (m_filling || !m_editing)
        return;
    m_unsaved = true;
    say(QStringLiteral("Cambios sin guardar."));
    updateButtons();
}

void BankScreen::saveQuestion() {
    if (!m_editing)
        return;
    const EditableQuestion question = questionFromFields();
    if (question.question.empty() || question.answers.size() < 2) {
        ShowNotice(this,
                   QStringLiteral("Una pregunta necesita su texto y al menos dos respuestas."));
        return;
    }
    if (question.answers.size() > std::size_t(MaxStoredAnswers)) {
        ShowNotice(this, QStringLiteral("Una pregunta tiene como mucho 26 respuestas."));
        return;
    }
    EditResult saved;
    if (m_shownFile.empty())
        saved = CreateQuestionFile(m_folder, m_shownGroup, question);
    else
        saved = SaveEditableQuestion(m_folder.groupFolder(m_shownGroup) / PathFromUtf8(m_shownFile),
                                     question);
    if (!saved.done) {
        ShowNotice(
            this,
            QStringLiteral("No se ha guardado la pregunta: %1.").arg(fromUtf8(saved.message())));
        return;
    }
    const bool made = m_shownFile.empty();
    m_shownFile = Utf8FromPath(saved.path.filename());
    m_question = question;
    m_unsaved = false;
    if (made) {
        listGroups(m_shownGroup);
        listQuestions(m_shownFile);
        emit bankChanged();
    } else {
        const QSignalBlocker block(m_questionList);
        if (QListWidgetItem* item = m_questionList->currentItem())
            item->setText(fromUtf8(question.question).simplified());
    }
    showQuestion(question);
    say(QStringLiteral("Guardada %1.").arg(shownName(m_shownFile)));
}

void BankScreen::newQuestion() {
    const std::string group = chosenGroup();
    if (group.empty() || !settleUnsavedChanges())
        return;
    {
        const QSignalBlocker block(m_questionList);
        m_questionList->setCurrentRow(-1);
    }
    m_shownGroup = group;
    m_shownFile.clear();
    showQuestion(NewEditableQuestion());
    m_unsaved = true;
    say(QStringLiteral("Pregunta nueva: escríbela y pulsa Guardar."));
    m_questionField->setFocus();
    updateButtons();
}

void BankScreen::copyQuestion() {
    const std::string file = chosenFile();
    if (file.empty() || !settleUnsavedChanges())
        return;
    const EditResult copied = CopyQuestionFile(m_folder, chosenGroup(), file);
    if (!copied.done) {
        ShowNotice(
            this,
            QStringLiteral("No se ha copiado la pregunta: %1.").arg(fromUtf8(copied.message())));
        return;
    }
    const std::string group = chosenGroup();
    m_editing = false;
    listGroups(group);
    listQuestions(Utf8FromPath(copied.path.filename()));
    chooseQuestion(m_questionList->currentRow());
    say(QStringLiteral("Copiada como %1.").arg(shownName(Utf8FromPath(copied.path.filename()))));
    emit bankChanged();
}

void BankScreen::moveQuestion() {
    const std::string file = chosenFile();
    const std::string toGroup = m_moveGroupBox->currentData().toByteArray().toStdString();
    if (file.empty() || toGroup.empty() || !settleUnsavedChanges())
        return;
    const std::string group = chosenGroup();
    if (toGroup == group) {
        say(QStringLiteral("La pregunta ya está en ese grupo."));
        return;
    }
    const EditResult moved = MoveQuestionFile(m_folder, group, file, toGroup);
    if (!moved.done) {
        ShowNotice(
            this,
            QStringLiteral("No se ha pasado la pregunta: %1.").arg(fromUtf8(moved.message())));
        return;
    }
    m_editing = false;
    listGroups(group);
    say(QStringLiteral("Pasada al grupo %1 como %2.")
            .arg(shownName(toGroup), shownName(Utf8FromPath(moved.path.filename()))));
    emit bankChanged();
}

void BankScreen::trashQuestion() {
    const std::string file = chosenFile();
    if (file.empty())
        return;
    const std::string group = chosenGroup();
    if (!AskYesNo(this,
                  QStringLiteral("¿Llevar la pregunta %1 a la papelera?").arg(shownName(file))))
        return;
    const TrashResult trashed = TrashQuestionFile(m_folder, group, file);
    if (!trashed.result.done) {
        ShowNotice(this, QStringLiteral("No se ha llevado la pregunta a la papelera: %1.")
                             .arg(fromUtf8(trashed.result.message())));
        return;
    }
    m_editing = false;
    m_unsaved = false;
    listGroups(group);
    say(trashed.place == TrashPlace::DesktopTrash
            ? QStringLiteral("%1 está en la papelera.").arg(shownName(file))
            : QStringLiteral("%1 está en la carpeta Papelera del programa.").arg(shownName(file)));
    emit bankChanged();
}

void BankScreen::newGroup() {
    const std::string name = toUtf8(m_groupNameField->text());
    if (!settleUnsavedChanges())
        return;
    const EditResult made = CreateGroup(m_folder, name);
    if (!made.done) {
        ShowNotice(this,
                   QStringLiteral("No se ha creado el grupo: %1.").arg(fromUtf8(made.message())));
        m_groupNameField->setFocus();
        return;
    }
    m_editing = false;
    listGroups(name);
    say(QStringLiteral("Grupo %1 creado.").arg(shownName(name)));
    emit bankChanged();
}

void BankScreen::renameGroup() {
    const std::string from = chosenGroup();
    const std::string to = toUtf8(m_groupNameField->text());
    if (from.empty() || !settleUnsavedChanges())
        return;
    const EditResult renamed = RenameGroup(m_folder, from, to);
    if (!renamed.done) {
        ShowNotice(
            this,
            QStringLiteral("No se ha cambiado el nombre: %1.").arg(fromUtf8(renamed.message())));
        m_groupNameField->setFocus();
        return;
    }
    m_editing = false;
    listGroups(to);
    say(QStringLiteral("El grupo se llama ahora %1.").arg(shownName(to)));
    emit bankChanged();
}

void BankScreen::addAnswer() {
    if (!m_editing || m_answerTable->rowCount() >= MaxStoredAnswers)
        return;
    m_filling = true;
    const int row = m_answerTable->rowCount();
    m_answerTable->insertRow(row);
    m_answerTable->setItem(row, RightColumn, checkItem(row == 0, QStringLiteral("Correcta")));
    m_answerTable->setItem(row, PinnedColumn, checkItem(false, QStringLiteral("Fija")));
    m_answerTable->setItem(row, TextColumn, new QTableWidgetItem());
    m_filling = false;
    m_answerTable->setCurrentCell(row, TextColumn);
    m_answerTable->editItem(m_answerTable->item(row, TextColumn));
    markUnsaved();
}

void BankScreen::removeAnswer() {
    const int row = m_answerTable->currentRow();
    if (!m_editing || row < 0)
        return;
    const bool wasRight = m_answerTable->item(row, RightColumn)->checkState() == Qt::Checked;
    m_filling = true;
    m_answerTable->removeRow(row);
    // The question keeps a right answer: the first one takes over.
    if (wasRight && m_answerTable->rowCount() > 0)
        m_answerTable->item(0, RightColumn)->setCheckState(Qt::Checked);
    m_filling = false;
    markUnsaved();
}

void BankScreen::moveAnswer(int step) {
    const int row = m_answerTable->currentRow();
    const int other = row + step;
    if (!m_editing || row < 0 || other < 0 || other >= m_answerTable->rowCount())
        return;
    m_filling = true;
    for (int column = 0; column < m_answerTable->columnCount(); ++column) {
        QTableWidgetItem* a = m_answerTable->takeItem(row, column);
        QTableWidgetItem* b = m_answerTable->takeItem(other, column);
        m_answerTable->setItem(row, column, b);
        m_answerTable->setItem(other, column, a);
    }
    m_filling = false;
    m_answerTable->setCurrentCell(other, m_answerTable->currentColumn());
    markUnsaved();
}

void BankScreen::clearQuestion() {
    m_editing = false;
    m_unsaved = false;
    m_shownFile.clear();
    m_filling = true;
    m_fileLabel->setText(QStringLiteral("Elige una pregunta de la lista, o pulsa Nueva."));
    m_firstLineField->clear();
    m_secondLineField->clear();
    m_questionField->clear();
    m_answerTable->setRowCount(0);
    m_filling = false;
    updateButtons();
}

void BankScreen::updateButtons() {
    const bool group = !chosenGroup().empty();
    const bool file = !chosenFile().empty();
    const bool answer = m_editing && m_answerTable->currentRow() >= 0;
    m_renameGroupButton->setEnabled(group);
    m_newQuestionButton->setEnabled(group);
    m_copyQuestionButton->setEnabled(file);
    m_trashQuestionButton->setEnabled(file);
    m_moveQuestionButton->setEnabled(file && m_moveGroupBox->count() > 1);
    for (QLineEdit* lineEdit : {m_firstLineField, m_secondLineField, m_questionField})
        lineEdit->setEnabled(m_editing);
    m_answerTable->setEnabled(m_editing);
    m_addAnswerButton->setEnabled(m_editing && m_answerTable->rowCount() < MaxStoredAnswers);
    m_removeAnswerButton->setEnabled(answer);
    m_answerUpButton->setEnabled(answer && m_answerTable->currentRow() > 0);
    m_answerDownButton->setEnabled(answer &&
                                   m_answerTable->currentRow() + 1 < m_answerTable->rowCount());
    m_saveButton->setEnabled(m_editing && m_unsaved);
}

void BankScreen::say(const QString& text) {
    m_statusLabel->setText(text);
}

bool BankScreen::settleUnsavedChanges() {
    if (!m_editing || !m_unsaved)
        return true;
    const QString name = m_shownFile.empty()
                             ? QStringLiteral("la pregunta nueva")
                             : QStringLiteral("la pregunta %1").arg(shownName(m_shownFile));
    switch (AskAboutUnsavedChanges(
        this, QStringLiteral("Hay cambios sin guardar en %1. ¿Guardarlos?").arg(name))) {
    case UnsavedChoice::Save:
        saveQuestion();
        return !m_unsaved;
    case UnsavedChoice::Discard:
        m_unsaved = false;
        m_editing = false;
        return true;
    case UnsavedChoice::Stay:
        break;
    }
    return false;
}

void BankScreen::closeEvent(QCloseEvent* event) {
    if (settleUnsavedChanges())
        event->accept();
    else
        event->ignore();
}
