#pragma once

#include <optional>
#include <string>
#include <string_view>

/// What the QR code of a sheet page says: which exam, version, page and, on a personal sheet,
/// which student. As text: "QV1;<exam>;<version>;<page>/<pages>" and ";<student>" when there is
/// one (the student's number may hold any character, ';' too, since it comes last).
struct SheetCode {
    std::string exam;
    std::string version;
    int page = 1;
    int pageCount = 1;
    std::optional<std::string> student;

    bool operator==(const SheetCode&) const = default;
};

/// The text of a page's QR code.
std::string SheetCodeText(const SheetCode& code);

/// The code a QR text names, or nothing when it is not a sheet's code (another exam tool's QR,
/// a broken read): the exam an identifier, the version a letter A to Z, 1 <= page <= pages,
/// a student's number not empty.
std::optional<SheetCode> ReadSheetCode(std::string_view text);
