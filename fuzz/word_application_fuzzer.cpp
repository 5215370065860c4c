// The embedded word processor driven by random member names, values and argument lists,
// through object references that may outlive the application. No member may crash; once the
// application is released every member of its objects fails; the documents it hands over keep
// Word's limits and make a .docx that opens.
#include "docx_check.h"
#include "fuzz_support.h"

#include "document/wordprocessor/docx_writer.h"
#include "document/wordprocessor/word_application.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <optional>

using automation::ObjectPtr;
using automation::Value;
using namespace wordprocessor;

namespace {

constexpr std::array<const char*, 21> Members = {"Documents",      "Add",
                                                 "Visible",        "Selection",
                                                 "ActiveDocument", "PageSetup",
                                                 "TextColumns",    "SetCount",
                                                 "LineBetween",    "LeftMargin",
                                                 "RightMargin",    "TopMargin",
                                                 "BottomMargin",   "ParagraphFormat",
                                                 "SpaceAfter",     "LeftIndent",
                                                 "Font",           "Bold",
                                                 "Name",           "Size",
                                                 "TypeText"};

std::string memberName(FuzzedDataProvider& input) {
    if (input.ConsumeIntegralInRange(0, 7) == 0)
        return input.ConsumeRandomLengthString(24);
    std::string name = Members[input.ConsumeIntegralInRange<std::size_t>(0, Members.size() - 1)];
    // Word matches names without regard to case.
    for (char& c : name)
        if (input.ConsumeIntegralInRange(0, 3) == 0 && c >= 'A' && c <= 'z')
            c = static_cast<char>(c ^ 0x20);
    return name;
}

Value value(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return input.ConsumeIntegral<std::int16_t>();
    case 1:
        return input.ConsumeBool();
    case 2: {
        // A number as text, with the separators and blanks Word reads.
        static constexpr char Digits[] = "0123456789.,  \t-+e";
        std::string text;
        const int n = input.ConsumeIntegralInRange(0, 12);
        for (int i = 0; i < n; ++i)
            text += Digits[input.ConsumeIntegralInRange<std::size_t>(0, sizeof Digits - 2)];
        return text;
    }
    default:
        return input.ConsumeRandomLengthString(64);
    }
}

void checkLimits(const Document& document) {
    const PageSetup& page = document.page;
    for (int margin :
         {page.leftMarginTwips, page.rightMarginTwips, page.topMarginTwips, page.bottomMarginTwips})
        FUZZ_CHECK(margin >= 0 && margin <= 31680, "a margin beyond 0 to 1584 pt");
    FUZZ_CHECK(page.widthTwips - page.leftMarginTwips - page.rightMarginTwips >= 720 &&
                   page.heightTwips - page.topMarginTwips - page.bottomMarginTwips >= 720,
               "margins that leave less than 36 pt for text");
    FUZZ_CHECK(page.columnCount >= 1 && page.columnCount <= 45, "a column count beyond 1 to 45");
    FUZZ_CHECK(!document.paragraphs.empty(), "a document without a paragraph");
    for (const Paragraph& paragraph : document.paragraphs) {
        FUZZ_CHECK(paragraph.spaceAfterTwips >= 0 && paragraph.spaceAfterTwips <= 31680,
                   "space after beyond 0 to 1584 pt");
        FUZZ_CHECK(paragraph.leftIndentTwips >= -31680 && paragraph.leftIndentTwips <= 31680,
                   "an indent beyond -1584 to 1584 pt");
        for (const Run& run : paragraph.runs) {
            FUZZ_CHECK(run.text.find('\r') == std::string::npos, "a CR inside a run");
            FUZZ_CHECK(!run.format.fontName.empty(), "an empty font name");
            FUZZ_CHECK(run.format.halfPoints >= 2 && run.format.halfPoints <= 3276,
                       "a font size beyond 1 to 1638 pt");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    int releases = 0;
    std::vector<Document> handedOver;
    ObjectPtr application =
        CreateWordApplication([&](const std::vector<Document>& documents, bool) {
            ++releases;
            handedOver = documents;
        });
    FUZZ_CHECK(application != nullptr, "no application");

    // Every object read so far; index 0 is the application until it is released.
    std::vector<ObjectPtr> objects{application};
    application.reset();
    bool released = false;
    for (int step = 0; step < 256 && input.remaining_bytes() > 0; ++step) {
        const std::size_t which = input.ConsumeIntegralInRange<std::size_t>(0, objects.size() - 1);
        // A copy only while a member runs: holding the application here would keep it alive.
        auto object = [&] { return objects[which]; };
        switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0: {
            const ObjectPtr got = object()->getProperty(memberName(input));
            FUZZ_CHECK(!(released && got), "an object read after the application went");
            if (got && objects.size() < 64)
                objects.push_back(got);
            break;
        }
        case 1: {
            const std::string name = memberName(input);
            const Value given = value(input);
            const bool done = object()->putProperty(name, given);
            FUZZ_CHECK(!(released && done), "a property set after the application went");
            break;
        }
        case 2: {
            std::vector<Value> arguments;
            const int count = input.ConsumeIntegralInRange(0, 3);
            for (int i = 0; i < count; ++i)
                arguments.push_back(value(input));
            const std::string name = memberName(input);
            const bool done = object()->callMethod(name, arguments);
            FUZZ_CHECK(!(released && done), "a method called after the application went");
            break;
        }
        default:
            // Drops one reference; dropping the application's releases it.
            if (which == 0 && !released) {
                objects[0] = objects.size() > 1 ? objects[1] : nullptr;
                if (objects[0] == nullptr)
                    objects.clear();
                released = true;
                FUZZ_CHECK(releases == 1, "the application was not released with its reference");
            } else if (objects.size() > 1) {
                objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(which));
            }
            break;
        }
        if (objects.empty())
            break;
    }
    objects.clear();
    FUZZ_CHECK(releases == 1, "the application was released more or less than once");

    for (const Document& document : handedOver) {
        checkLimits(document);
        const std::optional<std::string> bytes = DocxBytes(document);
        FUZZ_CHECK(bytes.has_value(), "DocxBytes failed");
        fuzzsupport::CheckDocx(*bytes, document);
    }
    return 0;
}
