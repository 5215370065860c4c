#include "screens/import_screen.h"

#include "bank/question_bank.h"
#include "editing/bank_editing.h"
#include "interchange/import_report.h"
#include "interchange/question_interchange.h"
#include "screens/message_boxes.h"
#include "screens/pictures.h"
#include "screens/screen_look.h"
#include "screens/window_controls.h"
#include "text/text_encoding.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

using namespace screens;

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

ImportScreen::ImportScreen(ProgramFolder folder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_folder(std::move(folder)) {
    setObjectName(QStringLiteral("importScreen"));
    setWindowTitle(QStringLiteral("Importar preguntas — Quorvane"));
    setWindowIcon(ProgramIcon());
    SetWindowColour(this, QColor(255, 255, 255));
    resize(720, 460);

    auto* heading =
        SectionHeading(QStringLiteral("Importar preguntas de GIFT, Aiken o Moodle XML"), this);

    m_sourceField = new QLineEdit(this);
    m_sourceField->setObjectName(QStringLiteral("sourceField"));
    m_sourceField->setAccessibleName(QStringLiteral("Fichero de preguntas"));
    m_chooseButton = new QPushButton(QStringLiteral("&Elegir…"), this);
    m_chooseButton->setObjectName(QStringLiteral("chooseButton"));
    m_chooseButton->setToolTip(QStringLiteral("Elegir el fichero de preguntas"));
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(m_sourceField, 1);
    sourceRow->addWidget(m_chooseButton);

    m_formatBox = new QComboBox(this);
    m_formatBox->setObjectName(QStringLiteral("formatBox"));
    m_formatBox->setAccessibleName(QStringLiteral("Formato del fichero"));
    m_formatBox->addItem(QStringLiteral("Reconocerlo por el fichero"), -1);
    for (SourceFormat format : {SourceFormat::Gift, SourceFormat::Aiken, SourceFormat::Moodle})
        m_formatBox->addItem(fromUtf8(std::string(SourceFormatTitle(format))), int(format));

    m_groupBox = new QComboBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    m_groupBox->setAccessibleName(QStringLiteral("Grupo al que importar"));
    m_groupBox->setEditable(true);
    m_groupBox->setInsertPolicy(QComboBox::NoInsert);
    m_groupBox->setToolTip(QStringLiteral("Un grupo del banco, o el nombre de uno nuevo"));

    auto* form = new QFormLayout;
    // The field is a row of its own: its label names the line field as its buddy, for Alt+F.
    auto* sourceLabel = new QLabel(QStringLiteral("&Fichero:"), this);
    sourceLabel->setBuddy(m_sourceField);
    form->addRow(sourceLabel, sourceRow);
    form->addRow(QStringLiteral("F&ormato:"), m_formatBox);
    form->addRow(QStringLiteral("&Grupo:"), m_groupBox);

    m_importButton = new QPushButton(QStringLiteral("&Importar"), this);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_importButton->setToolTip(QStringLiteral("Importar las preguntas del fichero en el grupo"));
    m_importButton->setFont(ArialFont(12, true));
    SetFaceColour(m_importButton, QColor(0, 255, 0));

    m_cancelButton = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setToolTip(QStringLiteral("Parar la importación; las preguntas ya escritas "
                                              "se quedan en el grupo"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("importProgress"));
    m_progress->setAccessibleName(QStringLiteral("Preguntas importadas"));
    m_progress->setFormat(QStringLiteral("%v de %m preguntas"));
    m_progress->setValue(0);
    auto* importRow = new QHBoxLayout;
    importRow->addWidget(m_importButton);
    importRow->addWidget(m_cancelButton);
    importRow->addWidget(m_progress, 1);

    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("importReport"));
    m_report->setAccessibleName(QStringLiteral("Informe de la importación"));
    m_report->setReadOnly(true);
    m_report->setFont(ArialFont(10));

    auto* column = new QVBoxLayout(this);
    column->addWidget(heading);
    column->addLayout(form);
    column->addLayout(importRow);
    column->addWidget(m_report, 1);

    connect(m_chooseButton, &QPushButton::clicked, this, &ImportScreen::chooseSource);
    connect(m_importButton, &QPushButton::clicked, this, &ImportScreen::importSource);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_cancel = true; });
    connect(this, &ImportScreen::progressed, this, [this](int written, int total) {
        m_progress->setRange(0, std::max(total, 1));
        m_progress->setValue(written);
    });
    listGroups();
    updateButtons();
}

ImportScreen::~ImportScreen() {
    // A window taken away mid-import stops it: the questions written so far stay.
    if (m_worker) {
        m_cancel = true;
        m_worker->join();
    }
}

void ImportScreen::closeEvent(QCloseEvent* event) {
    if (m_worker) {
        if (!AskYesNo(this, QStringLiteral("La importación no ha terminado. ¿Cancelarla? Las "
                                           "preguntas ya escritas se quedan en el grupo."))) {
            event->ignore();
            return;
        }
        m_cancel = true;
        m_worker->join();
        m_worker.reset();
        updateButtons();
    }
    event->accept();
}

void ImportScreen::updateButtons() {
    const bool importing = m_worker != nullptr;
    m_importButton->setEnabled(!importing);
    m_chooseButton->setEnabled(!importing);
    m_cancelButton->setEnabled(importing);
}

void ImportScreen::listGroups() {
    const QString typed = m_groupBox->currentText();
    m_groupBox->clear();
    for (const std::string& group : ListGroups(m_folder))
        m_groupBox->addItem(fromUtf8(DecodeText(group)), QByteArray::fromStdString(group));
    m_groupBox->setCurrentText(typed);
}

void ImportScreen::chooseSource() {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Fichero de preguntas"), m_sourceField->text(),
        QStringLiteral("Preguntas (*.gift *.txt *.xml *.aiken);;Todos los ficheros (*)"));
    if (!file.isEmpty())
        m_sourceField->setText(file);
}

void ImportScreen::importSource() {
    const QString source = m_sourceField->text().trimmed();
    if (source.isEmpty()) {
        ShowNotice(this, QStringLiteral("Elige el fichero de preguntas que quieres importar."));
        m_sourceField->setFocus();
        return;
    }
    // A group of the list keeps its folder's own name; a typed one is a new group's name.
    const QString typed = m_groupBox->currentText();
    const int listed = m_groupBox->findText(typed);
    const std::string group = listed >= 0 ? m_groupBox->itemData(listed).toByteArray().toStdString()
                                          : typed.toUtf8().toStdString();
    if (listed < 0) {
        if (const auto problem = NewGroupNameProblem(group)) {
            ShowNotice(this,
                       QStringLiteral("No se puede crear el grupo: %1.").arg(fromUtf8(*problem)));
            m_groupBox->setFocus();
            return;
        }
    }
    const int chosenFormat = m_formatBox->currentData().toInt();
    const std::optional<SourceFormat> format =
        chosenFormat < 0 ? std::nullopt : std::optional(SourceFormat(chosenFormat));

    if (m_worker)
        return;
    m_cancel = false;
    m_progress->setRange(0, 0); // busy until the source is read
    m_report->setPlainText(QStringLiteral("Leyendo «%1»…").arg(source));
    // The source is read and its questions written on a thread of their own; the report comes
    // back to this window's thread.
    m_worker = std::make_unique<std::thread>(
        [this, path = PathFromText(source), format, group, typed] {
            auto imported = std::make_unique<ImportReport>(ImportSource(
                m_folder, path, format, group, [this](std::size_t written, std::size_t total) {
                    emit progressed(int(written), int(total));
                    return !m_cancel.load();
                }));
            QMetaObject::invokeMethod(
                this,
                [this, report = imported.release(), typed] {
                    takeReport(std::unique_ptr<ImportReport>(report), typed);
                },
                Qt::QueuedConnection);
        });
    updateButtons();
}

void ImportScreen::takeReport(std::unique_ptr<ImportReport> imported, const QString& typed) {
    if (m_worker && m_worker->joinable())
        m_worker->join();
    m_worker.reset();
    if (imported->unknownFormat)
        imported->error += "; elige el formato en la lista";
    QString text = fromUtf8(imported->report);
    if (!imported->error.empty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) +
                (imported->cancelled ? QStringLiteral("Parada: %1.")
                                     : QStringLiteral("No se ha terminado: %1."))
                    .arg(fromUtf8(imported->error));
    m_report->setPlainText(text);
    if (m_progress->maximum() == 0)
        m_progress->setRange(0, 1);
    updateButtons();
    if (!imported->written.empty()) {
        listGroups();
        m_groupBox->setCurrentText(typed);
        emit bankChanged();
    }
    emit finished();
}
