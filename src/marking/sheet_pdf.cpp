#include "sheet_pdf.h"

#include "exam_record.h"
#include "sheet_code.h"
#include "text/text_encoding.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <qrencode.h>

#include <memory>
#include <vector>

namespace {

constexpr double PointsPerMm = 72 / 25.4;
constexpr double MmPerPoint = 25.4 / 72;
constexpr const char* Sans = "Liberation Sans";
constexpr const char* Mono = "Liberation Mono";
constexpr double LineWidth = 0.25;
constexpr double LetterGrey = 0.5;

enum class Weight { Normal, Bold };
enum class Align { Left, Centre, Right };

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

class Painter {
public:
    explicit Painter(cairo_t* cr) : m_cr(cr) {}

    void font(const char* family, Weight weight, double points) {
        cairo_select_font_face(m_cr, family, CAIRO_FONT_SLANT_NORMAL,
                               weight == Weight::Bold ? CAIRO_FONT_WEIGHT_BOLD
                                                      : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(m_cr, points * MmPerPoint);
    }

    void grey(double level) { cairo_set_source_rgb(m_cr, level, level, level); }

    double width(const std::string& text) {
        cairo_text_extents_t extents;
        cairo_text_extents(m_cr, text.c_str(), &extents);
        return extents.x_advance;
    }

    void text(double x, double baseline, const std::string& text, Align align = Align::Left) {
        const double w = align == Align::Left ? 0 : width(text);
        cairo_move_to(m_cr,
                      align == Align::Centre  ? x - w / 2
                      : align == Align::Right ? x - w
                                              : x,
                      baseline);
        cairo_show_text(m_cr, text.c_str());
    }

    /// `text` as it fits in `room`, cut before a character and ended with "…" when it does not.
    std::string fitted(const std::string& text, double room) {
        if (width(text) <= room)
            return text;
        std::string cut = text;
        while (!cut.empty()) {
            do
                cut.pop_back();
            while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
            // Drop the lead byte of a character whose continuation bytes went.
            if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0xC0)
                cut.pop_back();
            if (width(cut + "…") <= room)
                return cut + "…";
        }
        return {};
    }

    /// The words of `text` in lines no wider than `room`.
    std::vector<std::string> wrapped(const std::string& text, double room) {
        std::vector<std::string> lines;
        std::string line;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find(' ', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string word = text.substr(start, end - start);
            start = end + 1;
            if (word.empty())
                continue;
            const std::string longer = line.empty() ? word : line + " " + word;
            if (!line.empty() && width(longer) > room) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
        }
        if (!line.empty())
            lines.push_back(line);
        return lines;
    }

    void fillSquare(const SheetSquare& s) {
        cairo_rectangle(m_cr, s.x - s.side / 2, s.y - s.side / 2, s.side, s.side);
        cairo_fill(m_cr);
    }

    void strokeBox(double x, double y, double width, double height) {
        cairo_set_line_width(m_cr, LineWidth);
        cairo_rectangle(m_cr, x - width / 2, y - height / 2, width, height);
        cairo_stroke(m_cr);
    }

    // Shapes of one kind are added to one path and stroked at once, which keeps the PDF small
    // and quick to make.
    void addCircle(double x, double y, double radius) {
        cairo_new_sub_path(m_cr);
        cairo_arc(m_cr, x, y, radius, 0, 6.283185307179586);
    }
    void addBox(double x, double y, double width, double height) {
        cairo_rectangle(m_cr, x - width / 2, y - height / 2, width, height);
    }
    void stroke() {
        cairo_set_line_width(m_cr, LineWidth);
        cairo_stroke(m_cr);
    }

    void rectangle(double x, double y, double width, double height) {
        cairo_rectangle(m_cr, x, y, width, height);
    }
    void fill() { cairo_fill(m_cr); }

private:
    cairo_t* m_cr;
};

std::string letterOf(char letter) {
    return std::string(1, letter);
}

bool drawCode(Painter& painter, const SheetSquare& where, const std::string& text) {
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return false;
    const int modules = code->width;
    const double module = where.side / modules;
    const double left = where.x - where.side / 2;
    const double top = where.y - where.side / 2;
    painter.grey(0);
    // One rectangle per run of dark modules in a row keeps the page small.
    for (int row = 0; row < modules; ++row) {
        int column = 0;
        while (column < modules) {
            if (!(code->data[row * modules + column] & 1)) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < modules && (code->data[row * modules + column] & 1))
                ++column;
            painter.rectangle(left + first * module, top + row * module, (column - first) * module,
                              module);
        }
    }
    painter.fill();
    return true;
}

void drawHeader(Painter& painter, const SheetPage& page, const SheetHeader& header,
                std::span<const std::string> titles) {
    painter.grey(0);
    double baseline = header.titleTop + 4.2;
    for (std::size_t k = 0; k < titles.size() && k < 3; ++k) {
        painter.font(Sans, k == 0 ? Weight::Bold : Weight::Normal, k == 0 ? 12 : 10);
        const std::string line = SanitizeUtf8(titles[k]);
        if (!line.empty())
            painter.text(header.left, baseline,
                         painter.fitted(line, header.titleRight - header.left));
        baseline += k == 0 ? 5.6 : 4.8;
    }
    painter.font(Sans, Weight::Normal, 8);
    painter.text(header.versionX, header.versionY - 12.5, "Versión", Align::Centre);
    painter.font(Sans, Weight::Bold, 34);
    painter.text(header.versionX, header.versionY, page.version, Align::Centre);
}

void drawCodeText(Painter& painter, const SheetPage& page, const SheetHeader& header,
                  const std::string& exam) {
    painter.grey(0);
    painter.font(Mono, Weight::Normal, 6);
    painter.text(page.code.x, header.codeTextY, exam, Align::Centre);
    std::string second =
        page.version + " · " + std::to_string(page.page) + "/" + std::to_string(page.pageCount);
    if (page.student)
        second += " · " + SanitizeUtf8(*page.student);
    painter.text(page.code.x, header.codeTextY + 2.4, painter.fitted(second, page.code.side + 8),
                 Align::Centre);
}

void drawNameBox(Painter& painter, const SheetPage& page) {
    const SheetBox& box = page.nameBox;
    painter.grey(0);
    painter.strokeBox(box.x, box.y, box.width, box.height);
    painter.font(Sans, Weight::Normal, 7);
    const double left = box.x - box.width / 2 + 1.5;
    const double right = box.x + box.width / 2 - 2;
    painter.text(left, box.y - box.height / 2 + 3, "Apellidos y nombre");
    if (!page.student)
        return;
    const std::string number = "Nº " + SanitizeUtf8(*page.student);
    painter.font(Sans, Weight::Bold, 11);
    const double numberWidth = painter.width(number);
    painter.text(right, box.y + 3, number, Align::Right);
    if (page.studentName)
        painter.text(
            left + 0.5, box.y + 3,
            painter.fitted(SanitizeUtf8(*page.studentName), right - left - numberWidth - 4));
}

void drawNumberGrid(Painter& painter, const SheetPage& page, const SheetHeader& header) {
    if (page.digitBoxes.empty())
        return;
    painter.grey(0);
    painter.font(Sans, Weight::Normal, 6.5);
    const SheetBox& first = page.digitBoxes.front();
    const SheetBox& last = page.digitBoxes.back();
    painter.text((first.x + last.x) / 2, header.numberLabelY, "Número de alumno", Align::Centre);
    for (const SheetBox& box : page.digitBoxes)
        painter.addBox(box.x, box.y, box.width, box.height);
    painter.stroke();
    painter.grey(0.2);
    for (const DigitCircle& circle : page.digits)
        painter.addCircle(circle.x, circle.y, circle.radius);
    painter.stroke();
    painter.font(Sans, Weight::Normal, 6);
    painter.grey(LetterGrey);
    for (const DigitCircle& circle : page.digits)
        painter.text(circle.x, circle.y + 0.75, std::to_string(circle.value), Align::Centre);
}

void drawInstructions(Painter& painter, const SheetPage& page, const SheetHeader& header) {
    if (header.instructions.width <= 0)
        return;
    painter.grey(0);
    painter.font(Sans, Weight::Normal, 7.5);
    const SheetBox& box = header.instructions;
    double baseline = box.y - box.height / 2 + 2.6;
    for (const std::string& line :
         painter.wrapped(SheetInstructions(!page.digits.empty()), box.width)) {
        if (baseline > box.y + box.height / 2)
            break;
        painter.text(box.x - box.width / 2, baseline, line);
        baseline += 3.2;
    }
}

void drawRows(Painter& painter, const SheetPage& page, const SheetHeader& header) {
    // "anular" above the void boxes of every column: a column starts where a row's left does.
    painter.grey(0);
    painter.font(Sans, Weight::Normal, 5.5);
    double columnLeft = -1;
    for (const QuestionRow& row : page.rows) {
        if (row.left == columnLeft)
            continue;
        columnLeft = row.left;
        painter.text(row.voidBox.x, header.columnLabelY, "anular", Align::Centre);
    }
    painter.font(Sans, Weight::Bold, 8);
    for (const QuestionRow& row : page.rows)
        painter.text(row.left + 7, row.y + 1.1, std::to_string(row.question), Align::Right);
    painter.grey(0.2);
    for (const QuestionRow& row : page.rows)
        painter.addBox(row.voidBox.x, row.voidBox.y, row.voidBox.side, row.voidBox.side);
    for (const AnswerCircle& circle : page.circles)
        painter.addCircle(circle.x, circle.y, circle.radius);
    painter.stroke();
    painter.font(Sans, Weight::Normal, 6);
    painter.grey(LetterGrey);
    for (const AnswerCircle& circle : page.circles)
        painter.text(circle.x, circle.y + 0.75, letterOf(circle.letter), Align::Centre);
}

void drawFooter(Painter& painter, const SheetPage& page, const SheetHeader& header,
                const PaperSize& paper) {
    painter.grey(0);
    painter.font(Sans, Weight::Normal, 7);
    std::string footer = "Hoja de respuestas · Página " + std::to_string(page.page) + " de " +
                         std::to_string(page.pageCount);
    if (page.page < page.pageCount)
        footer += " · sigue en la página siguiente";
    painter.text(paper.width / 2, header.footerY, footer, Align::Centre);
}

} // namespace

std::string SheetInstructions(bool numberGrid) {
    std::string text = "Marque cada respuesta rellenando su círculo por completo con bolígrafo "
                       "negro o azul oscuro, una sola respuesta por pregunta. Para anular lo "
                       "marcado en una pregunta, rellene también su casilla «anular»: la "
                       "pregunta cuenta como no contestada. No use lápiz ni corrector, no "
                       "marque fuera de los círculos y no doble la hoja.";
    if (numberGrid)
        text += " Escriba su número en las casillas de arriba, una cifra en cada una, y rellene "
                "debajo de cada cifra su círculo.";
    return text;
}

SheetPdf DrawSheetPdf(const ExamRecord& record, std::span<const std::string> titles) {
    SheetPdf pdf;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        appendBytes, &pdf.bytes, record.paper.width * PointsPerMm,
        record.paper.height * PointsPerMm);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Hojas de respuestas");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Quorvane");
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, PointsPerMm, PointsPerMm);
    Painter painter(cr);
    for (const SheetPage& page : record.pages) {
        const SheetOptions options{record.paper, static_cast<int>(page.digitBoxes.size()),
                                   page.student.has_value()};
        const SheetHeader header = HeaderOf(options, page.page);
        painter.grey(0);
        for (const SheetSquare& mark : page.marks)
            painter.fillSquare(mark);
        if (!drawCode(painter, page.code,
                      SheetCodeText(
                          {record.exam, page.version, page.page, page.pageCount, page.student}))) {
            pdf.error = "no se puede hacer el código QR de una hoja";
            break;
        }
        drawCodeText(painter, page, header, record.exam);
        drawHeader(painter, page, header, titles);
        drawNameBox(painter, page);
        drawNumberGrid(painter, page, header);
        if (page.page == 1)
            drawInstructions(painter, page, header);
        drawRows(painter, page, header);
        drawFooter(painter, page, header, record.paper);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (pdf.error.empty() && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        pdf.error = std::string("no se puede dibujar el PDF de las hojas: ") +
                    cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    if (!pdf.error.empty())
        pdf.bytes.clear();
    return pdf;
}
