#include "sheet_code.h"

#include "exam_record.h"

#include <charconv>

namespace {

constexpr std::string_view Prefix = "QV1;";

std::optional<int> readCount(std::string_view text) {
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || text[0] == '+')
        return std::nullopt;
    return n;
}

} // namespace

std::string SheetCodeText(const SheetCode& code) {
    std::string text(Prefix);
    text += code.exam + ";" + code.version + ";" + std::to_string(code.page) + "/" +
            std::to_string(code.pageCount);
    if (code.student)
        text += ";" + *code.student;
    return text;
}

std::optional<SheetCode> ReadSheetCode(std::string_view text) {
    if (!text.starts_with(Prefix))
        return std::nullopt;
    text.remove_prefix(Prefix.size());
    const std::size_t afterExam = text.find(';');
    if (afterExam == std::string_view::npos)
        return std::nullopt;
    SheetCode code;
    code.exam = std::string(text.substr(0, afterExam));
    text.remove_prefix(afterExam + 1);
    const std::size_t afterVersion = text.find(';');
    if (afterVersion == std::string_view::npos)
        return std::nullopt;
    code.version = std::string(text.substr(0, afterVersion));
    text.remove_prefix(afterVersion + 1);
    const std::size_t afterPage = text.find(';');
    const std::string_view pages = text.substr(0, afterPage);
    const std::size_t slash = pages.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> page = readCount(pages.substr(0, slash));
    const std::optional<int> count = readCount(pages.substr(slash + 1));
    if (!page || !count || *page < 1 || *page > *count)
        return std::nullopt;
    code.page = *page;
    code.pageCount = *count;
    if (afterPage != std::string_view::npos) {
        const std::string_view student = text.substr(afterPage + 1);
        if (student.empty())
            return std::nullopt;
        code.student = std::string(student);
    }
    if (!IsExamId(code.exam) || code.version.size() != 1 || code.version[0] < 'A' ||
        code.version[0] > 'Z')
        return std::nullopt;
    return code;
}
