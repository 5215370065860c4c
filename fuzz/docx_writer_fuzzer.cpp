// The .docx writer fed documents of random texts, fonts, sizes and page values: the zip always
// opens, every part is well-formed XML, and the text that XML can carry is all there.
#include "docx_check.h"
#include "fuzz_support.h"

#include "document/wordprocessor/docx_writer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>

using namespace wordprocessor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Document document;
    // Mostly the values the word processor makes, sometimes anything at all.
    const bool wild = input.ConsumeBool();
    auto length = [&](int low, int high) {
        return wild ? input.ConsumeIntegral<int>() : input.ConsumeIntegralInRange(low, high);
    };
    PageSetup& page = document.page;
    page.widthTwips = length(1440, 31680);
    page.heightTwips = length(1440, 31680);
    page.leftMarginTwips = length(0, 31680);
    page.rightMarginTwips = length(0, 31680);
    page.topMarginTwips = length(0, 31680);
    page.bottomMarginTwips = length(0, 31680);
    page.columnCount = length(1, 45);
    page.lineBetweenColumns = input.ConsumeBool();

    const int paragraphs = input.ConsumeIntegralInRange(1, 12);
    document.paragraphs.clear();
    for (int p = 0; p < paragraphs && (p == 0 || input.remaining_bytes() > 0); ++p) {
        Paragraph paragraph;
        paragraph.spaceAfterTwips = length(0, 31680);
        paragraph.leftIndentTwips = length(-31680, 31680);
        const int runs = input.ConsumeIntegralInRange(0, 6);
        for (int r = 0; r < runs; ++r) {
            Run run;
            run.text = input.ConsumeRandomLengthString(200);
            if (input.ConsumeBool())
                run.format.fontName = input.ConsumeRandomLengthString(40);
            run.format.halfPoints = length(2, 3276);
            run.format.bold = input.ConsumeBool();
            paragraph.runs.push_back(std::move(run));
        }
        document.paragraphs.push_back(std::move(paragraph));
    }

    const std::optional<std::string> bytes = DocxBytes(document);
    FUZZ_CHECK(bytes.has_value(), "DocxBytes failed");
    fuzzsupport::CheckDocx(*bytes, document);
    return 0;
}
