#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

/// One student of a class list.
struct ClassStudent {
    std::string number; ///< as written in the list, without surrounding spaces
    std::string name;   ///< surname and name, as written ("Núñez Ruiz, Ana")

    bool operator==(const ClassStudent&) const = default;
};

/// A class list read, or why it could not be.
struct ClassListReading {
    std::vector<ClassStudent> students; ///< in the list's order
    std::string error;                  ///< in Spanish, with the line at fault; empty when read
};

/// The most bytes of a class list file.
inline constexpr std::size_t MaxClassListBytes = 16u << 20;
/// The most characters (bytes of UTF-8) of a student's number.
inline constexpr std::size_t MaxStudentNumberBytes = 32;

/// Reads a class list as a spreadsheet exports it: a student per line, the number in the first
/// column and the surname and name in the second. UTF-8 (with or without its byte-order mark)
/// or Windows-1252, by the rule of DecodeText; CR LF, LF or CR line ends. The columns are split
/// at ';' when the first line has one, else at ','; a field in double quotes may hold the
/// separator, and "" in it is one quote. With ';' further columns are ignored; with ',' the
/// fields after the number are the name, joined back with ", " ("12,Ruiz,Ana" is "Ruiz, Ana").
/// Blank lines and lines of empty fields are passed over, and so is a first line whose first
/// field has no digit (a heading such as "Número;Apellidos y nombre").
/// Refused with the line's number: a line without a number or without a name, a number longer
/// than MaxStudentNumberBytes or holding a control character, a number that is there twice;
/// and a list without any student.
ClassListReading ReadClassList(std::string_view bytes);

/// Reads the class list in a file (at most MaxClassListBytes), as ReadClassList.
ClassListReading ReadClassListFile(const std::filesystem::path& path);
