#include "marking/sheet_pdf.h"

#include "marking/exam_record.h"
#include "marking/sheet_code.h"

#include <gtest/gtest.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double Dpi = 300;

// Two versions, 120 questions of 4 answers in A (two pages) and 3, 26 and 5 in B; then a
// personal sheet.
ExamRecord recordOnPaper(const PaperSize& paper) {
    ExamRecord record;
    record.exam = "00c0ffee12345678";
    record.paper = paper;
    RecordVersion a{"A", {}};
    for (int q = 1; q <= 120; ++q)
        a.questions.push_back({q, "G/" + std::to_string(q) + ".txt", "abcd", 'a'});
    const RecordVersion b{"B",
                          {{1, "G/1.txt", "abc", 'c'},
                           {2, "G/2.txt", "abcdefghijklmnopqrstuvwxyz", 'z'},
                           {3, "G/3.txt", "abcde", 'e'}}};
    record.versions = {a, b};
    for (SheetPage& page : LaySheetPages({paper, 8, false}, std::vector<int>(120, 4), "A"))
        record.pages.push_back(std::move(page));
    for (SheetPage& page : LaySheetPages({paper, 8, false}, std::vector<int>{3, 26, 5}, "B"))
        record.pages.push_back(std::move(page));
    for (SheetPage& page : LaySheetPages({paper, 8, true}, std::vector<int>{3, 26, 5}, "B",
                                         std::string("0042"), std::string("Núñez Ruiz, Ana")))
        record.pages.push_back(std::move(page));
    return record;
}

const std::vector<std::string> Titles = {"Historia de España", "2º de Bachillerato", "Tema 4"};

// poppler reads the bytes where they are: they must outlive the document.
std::unique_ptr<poppler::document> open(const std::string& bytes) {
    return std::unique_ptr<poppler::document>(
        poppler::document::load_from_raw_data(bytes.data(), int(bytes.size())));
}

std::string pageText(const poppler::page& page) {
    const poppler::byte_array bytes = page.text().to_utf8();
    return std::string(bytes.begin(), bytes.end());
}

// A page rendered in grey at Dpi, with the grey level at a point given in millimetres.
struct Rendered {
    poppler::image image;

    int at(double xMm, double yMm) const {
        const int x = int(std::lround(xMm / 25.4 * Dpi));
        const int y = int(std::lround(yMm / 25.4 * Dpi));
        return static_cast<unsigned char>(image.const_data()[y * image.bytes_per_row() + x]);
    }
    // The darkest point of a small square around a point: a thin line is found even when it
    // falls between pixels.
    int darkestNear(double xMm, double yMm) const {
        int darkest = 255;
        for (double dx = -0.15; dx <= 0.15; dx += 0.05)
            for (double dy = -0.15; dy <= 0.15; dy += 0.05)
                darkest = std::min(darkest, at(xMm + dx, yMm + dy));
        return darkest;
    }
};

Rendered render(const poppler::document& document, int page) {
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_image_format(poppler::image::format_gray8);
    std::unique_ptr<poppler::page> p(document.create_page(page));
    return {renderer.render_page(p.get(), Dpi, Dpi)};
}

std::string codeOn(const Rendered& rendered) {
    const ZXing::ImageView view(reinterpret_cast<const std::uint8_t*>(rendered.image.const_data()),
                                rendered.image.width(), rendered.image.height(),
                                ZXing::ImageFormat::Lum, rendered.image.bytes_per_row());
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    const ZXing::ByteArray& bytes = result.bytes();
    return std::string(bytes.begin(), bytes.end());
}

class SheetPdfOnPaper : public testing::TestWithParam<PaperSize> {};

TEST_P(SheetPdfOnPaper, OpensWithAPageOfThePaperForEveryRecordPage) {
    const ExamRecord record = recordOnPaper(GetParam());
    const SheetPdf pdf = DrawSheetPdf(record, Titles);
    ASSERT_EQ(pdf.error, "");
    const auto document = open(pdf.bytes);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pages(), int(record.pages.size()));
    ASSERT_EQ(record.pages.size(), 4u) << "version A takes two pages";
    for (int p = 0; p < document->pages(); ++p) {
        std::unique_ptr<poppler::page> page(document->create_page(p));
        const poppler::rectf box = page->page_rect();
        EXPECT_NEAR(box.width(), GetParam().width / 25.4 * 72, 0.5);
        EXPECT_NEAR(box.height(), GetParam().height / 25.4 * 72, 0.5);
    }
}

TEST_P(SheetPdfOnPaper, DrawsTheMarksCirclesAndCodeWhereTheRecordSays) {
    const ExamRecord record = recordOnPaper(GetParam());
    const SheetPdf pdf = DrawSheetPdf(record, Titles);
    const auto document = open(pdf.bytes);
    ASSERT_TRUE(document);
    for (int p = 0; p < document->pages(); ++p) {
        const SheetPage& page = record.pages[std::size_t(p)];
        const Rendered rendered = render(*document, p);
        EXPECT_EQ(codeOn(rendered), SheetCodeText({record.exam, page.version, page.page,
                                                   page.pageCount, page.student}))
            << "page " << p;
        for (const SheetSquare& mark : page.marks) {
            EXPECT_LT(rendered.at(mark.x, mark.y), 40) << "mark at " << mark.x << "," << mark.y;
            EXPECT_GT(rendered.at(mark.x + mark.side, mark.y), 215) << "beside the mark";
        }
        for (const AnswerCircle& c : page.circles) {
            EXPECT_LT(rendered.darkestNear(c.x + c.radius, c.y), 140)
                << "ring of " << c.question << c.letter << " page " << p;
            EXPECT_GT(rendered.at(c.x, c.y - c.radius * 0.62), 215)
                << "inside of " << c.question << c.letter << " page " << p;
        }
        for (const DigitCircle& c : page.digits)
            EXPECT_LT(rendered.darkestNear(c.x - c.radius, c.y), 140)
                << "digit " << c.digit << "=" << c.value;
        for (const QuestionRow& r : page.rows) {
            EXPECT_LT(rendered.darkestNear(r.voidBox.x, r.voidBox.y - r.voidBox.side / 2), 140)
                << "void box of " << r.question;
            EXPECT_GT(rendered.at(r.voidBox.x, r.voidBox.y), 215) << "void box of " << r.question;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Papers, SheetPdfOnPaper, testing::Values(PaperA4, PaperLetter),
                         [](const testing::TestParamInfo<PaperSize>& info) {
                             return info.param == PaperA4 ? "A4" : "Letter";
                         });

TEST(DrawSheetPdf, PrintsTheTitlesVersionNameBoxInstructionsAndPages) {
    const ExamRecord record = recordOnPaper(PaperA4);
    const SheetPdf pdf = DrawSheetPdf(record, Titles);
    const auto document = open(pdf.bytes);
    ASSERT_TRUE(document);
    std::unique_ptr<poppler::page> first(document->create_page(0));
    const std::string text = pageText(*first);
    for (const char* piece : {"Historia de España", "2º de Bachillerato", "Tema 4", "Versión",
                              "Apellidos y nombre", "Número de alumno", "anular", "rellene",
                              "Página 1 de 2", "sigue en la página siguiente", "00c0ffee12345678"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " in\n" << text;
    std::unique_ptr<poppler::page> second(document->create_page(1));
    const std::string later = pageText(*second);
    EXPECT_NE(later.find("Página 2 de 2"), std::string::npos) << later;
    EXPECT_EQ(later.find("Número de alumno"), std::string::npos) << "the grid is on page 1 only";
    EXPECT_EQ(later.find("rellene"), std::string::npos) << "the instructions are on page 1 only";
    std::unique_ptr<poppler::page> personal(document->create_page(3));
    const std::string named = pageText(*personal);
    EXPECT_NE(named.find("Núñez Ruiz, Ana"), std::string::npos) << named;
    EXPECT_NE(named.find("Nº 0042"), std::string::npos) << named;
    EXPECT_EQ(named.find("Número de alumno"), std::string::npos) << "no grid on a personal sheet";
}

TEST(SheetInstructions, SayHowToMarkAndHowToVoidAndTheNumberOnlyWithAGrid) {
    EXPECT_NE(SheetInstructions(false).find("rellenando su círculo"), std::string::npos);
    EXPECT_NE(SheetInstructions(false).find("«anular»"), std::string::npos);
    EXPECT_EQ(SheetInstructions(false).find("Escriba su número"), std::string::npos);
    EXPECT_NE(SheetInstructions(true).find("Escriba su número"), std::string::npos);
}

} // namespace
