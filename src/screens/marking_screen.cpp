#include "screens/marking_screen.h"

#include "marking/exam_record.h"
#include "marking/grade_list.h"
#include "marking/marking_batch.h"
#include "marking/review_pdf.h"
#include "marking/row_cut_out.h"
#include "marking/scoring.h"
#include "screens/busy_cursor.h"
#include "screens/message_boxes.h"
#include "screens/pictures.h"
#include "screens/screen_look.h"
#include "screens/window_controls.h"
#include "text/safe_file.h"
#include "text/spanish_reasons.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

using namespace screens;
namespace fs = std::filesystem;

namespace {

constexpr int PathRole = Qt::UserRole;

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString markText(double mark) {
    return fromUtf8(SpanishNumber(mark));
}

} // namespace

MarkingScreen::MarkingScreen(ProgramFolder folder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_folder(std::move(folder)) {
    setObjectName(QStringLiteral("markingScreen"));
    setWindowTitle(QStringLiteral("Corregir — Quorvane"));
    setWindowIcon(ProgramIcon());
    SetWindowColour(this, QColor(255, 255, 255));
    setAcceptDrops(true);
    resize(1000, 640);

    m_examBox = new QComboBox(this);
    m_examBox->setObjectName(QStringLiteral("examBox"));
    m_examBox->setAccessibleName(QStringLiteral("Examen"));
    m_examBox->setFont(ArialFont(10));
    m_penaltyBox = new QComboBox(this);
    m_penaltyBox->setObjectName(QStringLiteral("penaltyBox"));
    m_penaltyBox->setAccessibleName(QStringLiteral("Descuento por respuesta errónea"));
    m_penaltyBox->setEditable(true);
    m_penaltyBox->addItems({QStringLiteral("0"), QStringLiteral("1/(n-1)"), QStringLiteral("0,25"),
                            QStringLiteral("0,33")});
    m_penaltyBox->setToolTip(QStringLiteral("Lo que resta cada respuesta errónea: un número, o "
                                            "1/(n-1) para n respuestas"));

    m_scanList = new QListWidget(this);
    m_scanList->setObjectName(QStringLiteral("scanList"));
    m_scanList->setAccessibleName(QStringLiteral("Escaneos que corregir"));
    m_scanList->setFont(ArialFont(10));
    m_addFilesButton = ActionButton(QStringLiteral("Añadir &ficheros…"), "addFilesButton",
                                    QStringLiteral("Añadir escaneos: PDF, JPEG, PNG o TIFF"), this);
    m_addFolderButton = ActionButton(QStringLiteral("Añadir ca&rpeta…"), "addFolderButton",
                                     QStringLiteral("Añadir una carpeta de escaneos"), this);
    m_removeScanButton =
        ActionButton(QStringLiteral("Quitar"), "removeScanButton",
                     QStringLiteral("Quitar de la lista el escaneo elegido"), this);
    m_markButton = ActionButton(QStringLiteral("&Corregir"), "markButton",
                                QStringLiteral("Leer los escaneos y poner las notas"), this);
    m_markButton->setFont(ArialFont(12, true));
    SetFaceColour(m_markButton, QColor(0, 255, 0));
    m_cancelButton = ActionButton(QStringLiteral("Cancelar"), "cancelButton",
                                  QStringLiteral("Parar la corrección"), this);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(QStringLiteral("Páginas leídas"));
    m_progress->setFormat(QStringLiteral("%v de %m páginas"));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summaryLabel"));
    m_summary->setWordWrap(true);
    m_summary->setFont(ArialFont(10));

    m_grades = new QTableWidget(0, 9, this);
    m_grades->setObjectName(QStringLiteral("gradeTable"));
    m_grades->setAccessibleName(QStringLiteral("Notas"));
    m_grades->setHorizontalHeaderLabels(
        {QStringLiteral("Hoja"), QStringLiteral("Número"), QStringLiteral("Nombre"),
         QStringLiteral("Versión"), QStringLiteral("Aciertos"), QStringLiteral("Fallos"),
         QStringLiteral("En blanco"), QStringLiteral("Dudosas"), QStringLiteral("Nota")});
    m_grades->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grades->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grades->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grades->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_grades->setFont(ArialFont(10));

    m_doubts = new QListWidget(this);
    m_doubts->setObjectName(QStringLiteral("doubtList"));
    m_doubts->setAccessibleName(QStringLiteral("Respuestas dudosas de la hoja"));
    m_doubts->setFont(ArialFont(10));
    m_rowPicture = new QLabel(this);
    m_rowPicture->setObjectName(QStringLiteral("rowPicture"));
    m_rowPicture->setAlignment(Qt::AlignCenter);
    m_rowPicture->setFrameShape(QFrame::StyledPanel);
    m_rowPicture->setMinimumSize(320, 64);
    m_rowPicture->setWordWrap(true);
    m_rowPicture->setFont(ArialFont(10));
    m_answerBox = new QComboBox(this);
    m_answerBox->setObjectName(QStringLiteral("answerBox"));
    m_answerBox->setAccessibleName(QStringLiteral("Respuesta que vale"));
    m_settleButton = ActionButton(QStringLiteral("&Decidir"), "settleButton",
                                  QStringLiteral("Dar por marcada la respuesta elegida"), this);
    m_saveGradesButton =
        ActionButton(QStringLiteral("Guardar &notas…"), "saveGradesButton",
                     QStringLiteral("Guardar la lista de notas (XLSX o CSV)"), this);
    m_saveSheetsButton =
        ActionButton(QStringLiteral("Guardar &hojas corregidas…"), "saveSheetsButton",
                     QStringLiteral("Guardar las hojas corregidas en un PDF"), this);

    auto* left = new QVBoxLayout;
    left->addWidget(SectionHeading(QStringLiteral("Examen"), this));
    left->addWidget(m_examBox);
    left->addWidget(new QLabel(QStringLiteral("Descuento por error:"), this));
    left->addWidget(m_penaltyBox);
    left->addWidget(SectionHeading(QStringLiteral("Escaneos"), this));
    left->addWidget(m_scanList, 1);
    auto* scanButtons = new QHBoxLayout;
    scanButtons->addWidget(m_addFilesButton);
    scanButtons->addWidget(m_addFolderButton);
    scanButtons->addWidget(m_removeScanButton);
    left->addLayout(scanButtons);
    auto* markRow = new QHBoxLayout;
    markRow->addWidget(m_markButton);
    markRow->addWidget(m_cancelButton);
    left->addLayout(markRow);
    left->addWidget(m_progress);

    auto* right = new QVBoxLayout;
    right->addWidget(SectionHeading(QStringLiteral("Notas"), this));
    right->addWidget(m_summary);
    right->addWidget(m_grades, 3);
    right->addWidget(new QLabel(QStringLiteral("Dudas de la hoja elegida:"), this));
    // Beside the doubts, the chosen one's row as the student marked it.
    auto* doubtRow = new QHBoxLayout;
    doubtRow->addWidget(m_doubts, 2);
    doubtRow->addWidget(m_rowPicture, 3);
    right->addLayout(doubtRow, 1);
    auto* settleRow = new QHBoxLayout;
    settleRow->addWidget(m_answerBox);
    settleRow->addWidget(m_settleButton);
    settleRow->addStretch(1);
    settleRow->addWidget(m_saveGradesButton);
    settleRow->addWidget(m_saveSheetsButton);
    right->addLayout(settleRow);

    auto* columns = new QHBoxLayout(this);
    columns->addLayout(left, 2);
    columns->addLayout(right, 5);

    connect(m_addFilesButton, &QPushButton::clicked, this, &MarkingScreen::chooseFiles);
    connect(m_addFolderButton, &QPushButton::clicked, this, &MarkingScreen::chooseFolder);
    connect(m_removeScanButton, &QPushButton::clicked, this, &MarkingScreen::removeScan);
    connect(m_markButton, &QPushButton::clicked, this, &MarkingScreen::markScans);
    connect(m_cancelButton, &QPushButton::clicked, this, &MarkingScreen::cancelMarking);
    connect(m_grades, &QTableWidget::currentCellChanged, this, [this](int row) { showSheet(row); });
    connect(m_settleButton, &QPushButton::clicked, this, &MarkingScreen::settleChosen);
    connect(m_doubts, &QListWidget::currentRowChanged, this, [this] { showRowPicture(); });
    connect(m_saveGradesButton, &QPushButton::clicked, this, &MarkingScreen::saveGradeListAs);
    connect(m_saveSheetsButton, &QPushButton::clicked, this, &MarkingScreen::saveCorrectedSheetsAs);
    connect(m_scanList, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(this, &MarkingScreen::progressed, this, [this](int done, int total) {
        m_progress->setMaximum(std::max(total, 1));
        m_progress->setValue(done);
    });
    listExams();
    updateButtons();
}

MarkingScreen::~MarkingScreen() {
    m_cancel = true;
    if (m_worker && m_worker->joinable())
        m_worker->join();
}

void MarkingScreen::listExams() {
    m_examBox->clear();
    m_examBox->addItem(QStringLiteral("El que diga el código de cada hoja"), QString());
    struct Exam {
        fs::file_time_type time;
        fs::path path;
        QString title;
    };
    std::vector<Exam> exams;
    std::error_code ec;
    for (fs::directory_iterator it(m_folder.examsFolder(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path path = it->path();
        if (path.filename().string().ends_with(".quorvane.json")) {
            const ExamRecordReading read = ReadExamRecordFile(path);
            if (!read.record)
                continue;
            QString title = fromUtf8(read.record->title).section(QLatin1Char('\n'), 0, 0);
            if (title.isEmpty())
                title = TextFromPath(path.filename());
            std::error_code timeError;
            exams.push_back(Exam{fs::last_write_time(path, timeError), path, title});
        }
    }
    std::sort(exams.begin(), exams.end(),
              [](const Exam& a, const Exam& b) { return a.time > b.time; });
    for (const Exam& exam : exams)
        m_examBox->addItem(
            QStringLiteral("%1 (%2)").arg(exam.title, TextFromPath(exam.path.filename())),
            TextFromPath(exam.path));
}

void MarkingScreen::addScans(const QStringList& paths) {
    for (const QString& path : paths) {
        if (path.isEmpty() || !m_scanList->findItems(path, Qt::MatchExactly).isEmpty())
            continue;
        auto* item = new QListWidgetItem(path);
        item->setData(PathRole, path);
        m_scanList->addItem(item);
    }
    updateButtons();
}

void MarkingScreen::chooseFiles() {
    addScans(QFileDialog::getOpenFileNames(
        this, QStringLiteral("Escaneos de las hojas"), QString(),
        QStringLiteral(
            "Escaneos (*.pdf *.jpg *.jpeg *.png *.tif *.tiff);;Todos los ficheros (*)")));
}

void MarkingScreen::chooseFolder() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Carpeta de escaneos"));
    if (!folder.isEmpty())
        addScans({folder});
}

void MarkingScreen::removeScan() {
    delete m_scanList->currentItem();
    updateButtons();
}

void MarkingScreen::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MarkingScreen::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    addScans(paths);
    event->acceptProposedAction();
}

void MarkingScreen::markScans() {
    if (m_worker || m_scanList->count() == 0)
        return;
    MarkingRequest request;
    for (int r = 0; r < m_scanList->count(); ++r)
        request.scans.push_back(PathFromText(m_scanList->item(r)->data(PathRole).toString()));
    const QString record = m_examBox->currentData().toString();
    if (!record.isEmpty())
        request.record = PathFromText(record);
    request.examsFolder = m_folder.examsFolder();
    const std::optional<ScoringRules> rules =
        ParsePenalty(m_penaltyBox->currentText().trimmed().toStdString());
    if (!rules) {
        ShowNotice(this, QStringLiteral("El descuento ha de ser un número de 0 a 10 (0,25) o "
                                        "1/(n-1)."));
        m_penaltyBox->setFocus();
        return;
    }
    request.rules = *rules;
    m_cancel = false;
    m_progress->setValue(0);
    m_summary->setText(QStringLiteral("Leyendo los escaneos…"));
    // The pages are read on the other cores; this window keeps answering and can cancel.
    m_worker = std::make_unique<std::thread>([this, request = std::move(request)] {
        auto result = std::make_unique<MarkingResult>(
            MarkScans(request, [this](std::size_t done, std::size_t total) {
                emit progressed(int(done), int(total));
                return !m_cancel.load();
            }));
        QMetaObject::invokeMethod(
            this,
            [this, result = result.release()] {
                m_pending.reset(result);
                takeResult();
            },
            Qt::QueuedConnection);
    });
    updateButtons();
}

void MarkingScreen::cancelMarking() {
    m_cancel = true;
}

void MarkingScreen::takeResult() {
    if (m_worker && m_worker->joinable())
        m_worker->join();
    m_worker.reset();
    m_result = std::move(m_pending);
    showResult();
    updateButtons();
    emit finished();
}

void MarkingScreen::showResult() {
    m_grades->setRowCount(0);
    m_doubts->clear();
    if (!m_result)
        return;
    if (!m_result->error.empty()) {
        m_summary->setText(
            QStringLiteral("No se ha podido corregir: %1.").arg(fromUtf8(m_result->error)));
        return;
    }
    int review = 0;
    for (std::size_t i = 0; i < m_result->sheets.size(); ++i) {
        const MarkedSheet& sheet = m_result->sheets[i];
        const int row = m_grades->rowCount();
        m_grades->insertRow(row);
        const QStringList cells = {sheet.absent ? QStringLiteral("no presentado")
                                                : fromUtf8(sheet.sheet),
                                   fromUtf8(sheet.number),
                                   fromUtf8(sheet.name),
                                   fromUtf8(sheet.version),
                                   QString::number(sheet.score.right),
                                   QString::number(sheet.score.wrong),
                                   QString::number(sheet.score.blank),
                                   QString::number(sheet.score.doubtful),
                                   sheet.absent ? QString() : markText(sheet.score.mark)};
        QStringList warnings;
        for (const std::string& warning : sheet.warnings)
            warnings << fromUtf8(warning);
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (sheet.needsReview()) {
                item->setBackground(QColor(255, 220, 170));
                item->setToolTip(warnings.join(QLatin1Char('\n')));
            }
            m_grades->setItem(row, column, item);
        }
        if (sheet.needsReview())
            ++review;
    }
    QString summary = QStringLiteral("%1 hojas corregidas").arg(m_result->sheets.size());
    if (review > 0)
        summary += QStringLiteral("; %1 esperan que las mires (en naranja)").arg(review);
    if (!m_result->notes.empty())
        summary += QStringLiteral("; %1 avisos").arg(m_result->notes.size());
    if (m_result->cancelled)
        summary += QStringLiteral("; corrección cancelada: faltan páginas");
    QStringList notes;
    for (const MarkingNote& note : m_result->notes)
        notes << QStringLiteral("%1: %2").arg(fromUtf8(note.scan), fromUtf8(note.message));
    m_summary->setText(summary + QStringLiteral("."));
    m_summary->setToolTip(notes.join(QLatin1Char('\n')));
    if (m_grades->rowCount() > 0)
        m_grades->setCurrentCell(0, 0);
}

void MarkingScreen::showSheet(int row) {
    m_doubts->clear();
    m_answerBox->clear();
    if (!m_result || row < 0 || row >= int(m_result->sheets.size()))
        return;
    const MarkedSheet& sheet = m_result->sheets[std::size_t(row)];
    for (const ScoredQuestion& question : sheet.score.questions) {
        if (question.outcome != Outcome::Doubtful && !question.decided)
            continue;
        auto* item = new QListWidgetItem(
            question.decided ? QStringLiteral("Pregunta %1: decidida, %2")
                                   .arg(question.number)
                                   .arg(question.answer == ' ' ? QStringLiteral("en blanco")
                                                               : QString(QChar(question.answer)))
                             : QStringLiteral("Pregunta %1: dudosa").arg(question.number));
        item->setData(PathRole, question.number);
        m_doubts->addItem(item);
    }
    if (sheet.record) {
        if (const RecordVersion* version = sheet.record->version(sheet.version)) {
            std::string letters;
            for (const RecordQuestion& question : version->questions)
                if (question.letters.size() > letters.size())
                    letters = question.letters;
            for (char letter : letters)
                m_answerBox->addItem(QString(QChar(letter)), int(letter));
        }
    }
    m_answerBox->addItem(QStringLiteral("En blanco"), int(' '));
    if (m_doubts->count() > 0)
        m_doubts->setCurrentRow(0);
    updateButtons();
}

void MarkingScreen::showRowPicture() {
    m_rowPicture->clear();
    m_rowPicture->setAccessibleName(QString());
    const QListWidgetItem* doubt = m_doubts->currentItem();
    const int row = m_grades->currentRow();
    if (!doubt || !m_result || row < 0 || row >= int(m_result->sheets.size()))
        return;
    const int question = doubt->data(PathRole).toInt();
    RowCutOut cut;
    {
        const BusyCursor busy; // the scan is loaded again
        cut = CutOutQuestionRow(*m_result, m_result->sheets[std::size_t(row)], question);
    }
    if (cut.empty()) {
        m_rowPicture->setText(QStringLiteral("Sin recorte de la hoja: %1.").arg(fromUtf8(cut.why)));
        return;
    }
    // The scan's grey, with the circles the reader found marked or doubtful outlined as the
    // corrected sheets outline them.
    QImage image =
        QImage(cut.grey.data(), cut.width, cut.height, cut.width, QImage::Format_Grayscale8)
            .convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const CutOutCircle& circle : cut.circles) {
            if (circle.call == MarkCall::Empty)
                continue;
            painter.setPen(QPen(
                circle.call == MarkCall::Doubtful ? QColor(255, 140, 0) : QColor(0, 90, 255), 2));
            const double r = circle.radius * 1.35;
            painter.drawEllipse(QPointF(circle.x, circle.y), r, r);
        }
    }
    QPixmap picture = QPixmap::fromImage(image);
    const int room = std::max(m_rowPicture->width(), m_rowPicture->minimumWidth());
    if (picture.width() > room)
        picture = picture.scaledToWidth(room, Qt::SmoothTransformation);
    m_rowPicture->setPixmap(picture);
    m_rowPicture->setAccessibleName(
        QStringLiteral("Recorte de la hoja escaneada: la fila de la pregunta %1").arg(question));
}

bool MarkingScreen::settleAnswer(int sheetIndex, int question, char answer) {
    if (!m_result || sheetIndex < 0 || sheetIndex >= int(m_result->sheets.size()))
        return false;
    MarkedSheet& sheet = m_result->sheets[std::size_t(sheetIndex)];
    if (!sheet.record || question < 1 || question > int(sheet.answers.size()))
        return false;
    const RecordVersion* version = sheet.record->version(sheet.version);
    if (!version)
        return false;
    const std::optional<ScoringRules> rules =
        ParsePenalty(m_penaltyBox->currentText().trimmed().toStdString());
    sheet.answers[std::size_t(question - 1)] = answer;
    sheet.score = ScoreSheet(*version, sheet.answers, rules.value_or(ScoringRules{}));
    // The teacher's answer stands as decided.
    for (ScoredQuestion& scored : sheet.score.questions)
        if (scored.number == question)
            scored.decided = true;
    const int row = sheetIndex;
    showResult();
    m_grades->setCurrentCell(row, 0);
    return true;
}

void MarkingScreen::settleChosen() {
    const QListWidgetItem* doubt = m_doubts->currentItem();
    if (!doubt)
        return;
    settleAnswer(m_grades->currentRow(), doubt->data(PathRole).toInt(),
                 char(m_answerBox->currentData().toInt()));
}

bool MarkingScreen::overwritesAScan(const QString& path) const {
    const QFileInfo target(path);
    if (!target.exists())
        return false;
    const QString written = target.canonicalFilePath();
    for (int r = 0; r < m_scanList->count(); ++r) {
        const QFileInfo scan(m_scanList->item(r)->data(PathRole).toString());
        if (!scan.exists())
            continue;
        const QString input = scan.canonicalFilePath();
        // A file of a scanned folder is an input too: the batch read every file in it.
        if (written == input || (scan.isDir() && written.startsWith(input + QLatin1Char('/'))))
            return true;
    }
    return false;
}

QString MarkingScreen::saveGradeList(const QString& path) {
    if (!m_result || !m_result->error.empty())
        return QStringLiteral("no hay notas que guardar");
    if (overwritesAScan(path))
        return QStringLiteral("«%1» es uno de los escaneos").arg(path);
    const BusyCursor busy;
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        const ReplaceResult written =
            ReplaceFileSafely(PathFromText(path), GradeListCsv(*m_result));
        return written.replaced ? QString()
                                : fromUtf8(SpanishReason(written.problem, written.cause));
    }
    return fromUtf8(WriteGradeWorkbook(*m_result, PathFromText(path)));
}

QString MarkingScreen::saveCorrectedSheets(const QString& path) {
    if (!m_result || !m_result->error.empty())
        return QStringLiteral("no hay hojas corregidas que guardar");
    if (overwritesAScan(path))
        return QStringLiteral("«%1» es uno de los escaneos").arg(path);
    const BusyCursor busy;
    return fromUtf8(WriteReviewPdf(*m_result, PathFromText(path)));
}

void MarkingScreen::saveGradeListAs() {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Guardar las notas"), QStringLiteral("notas.xlsx"),
        QStringLiteral("Libro de cálculo (*.xlsx);;CSV (*.csv)"));
    if (path.isEmpty())
        return;
    const QString error = saveGradeList(path);
    if (!error.isEmpty())
        ShowNotice(this, QStringLiteral("No se han guardado las notas: %1.").arg(error));
}

void MarkingScreen::saveCorrectedSheetsAs() {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Guardar las hojas corregidas"),
                                     QStringLiteral("revision.pdf"), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    const QString error = saveCorrectedSheets(path);
    if (!error.isEmpty())
        ShowNotice(this, QStringLiteral("No se han guardado las hojas: %1.").arg(error));
}

void MarkingScreen::updateButtons() {
    const bool marking = m_worker != nullptr;
    const bool done = m_result && m_result->error.empty();
    m_markButton->setEnabled(!marking && m_scanList->count() > 0);
    m_cancelButton->setEnabled(marking);
    m_addFilesButton->setEnabled(!marking);
    m_addFolderButton->setEnabled(!marking);
    m_removeScanButton->setEnabled(!marking && m_scanList->currentItem());
    m_settleButton->setEnabled(done && m_doubts->currentItem());
    m_saveGradesButton->setEnabled(!marking && done);
    m_saveSheetsButton->setEnabled(!marking && done);
}

void MarkingScreen::closeEvent(QCloseEvent* event) {
    if (m_worker) {
        if (!AskYesNo(this, QStringLiteral("La corrección no ha terminado. ¿Cancelarla?"))) {
            event->ignore();
            return;
        }
        m_cancel = true;
        m_worker->join();
        m_worker.reset();
    }
    event->accept();
}
