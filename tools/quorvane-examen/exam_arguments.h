#pragma once

#include "document/layout_options.h"
#include "settings/format_row.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// One `--grupo NOMBRE:N`: a section of N questions from the group NOMBRE.
struct SectionArgument {
    std::string group;
    std::int16_t questionCount = 0;
    std::string given; ///< the whole value, "NOMBRE:N", in case it names a group itself
};

/// The paper of the answer sheets.
enum class SheetPaper { A4, Letter };

/// What `--salida` writes.
enum class OutputKind { Docx, Pdf };

/// What the command line of quorvane-examen asks for.
struct ExamArguments {
    std::optional<std::filesystem::path>
        programFolder;                              ///< --carpeta; none: ProgramFolder::locate's
    std::optional<std::string> group;               ///< --grupo; none: the first group
    std::optional<std::int16_t> questionCount;      ///< --preguntas; none: the count list's
    LayoutOptions layout;                           ///< the layout option flags
    std::array<bool, FormatRowCount> bold{};        ///< --negrita, by row index 0 to 4
    std::optional<std::uint32_t> seed;              ///< --semilla; none: the clock
    std::filesystem::path output;                   ///< --salida, always given; "-": stdout
    OutputKind outputKind = OutputKind::Docx;       ///< by the extension of --salida
    std::vector<SectionArgument> sections;          ///< every --grupo NOMBRE:N, in order
    int versionCount = 1;                           ///< --versiones, 1 to 26
    bool answerKey = false;                         ///< --clave
    bool answerSheets = false;                      ///< --hojas
    SheetPaper sheetPaper = SheetPaper::A4;         ///< --papel a4|carta
    int studentDigits = 8;                          ///< --cifras-alumno, 0 to 10
    std::optional<std::filesystem::path> classList; ///< --alumnos
};

/// `--help` was asked for.
struct HelpRequested {};

/// `--version` was asked for.
struct VersionRequested {};

/// A one-line message in Spanish for an argument that cannot be taken.
struct ArgumentError {
    std::string message;
};

using ParsedArguments = std::variant<ExamArguments, HelpRequested, VersionRequested, ArgumentError>;

/// Reads the arguments after the program name. Every option with a value takes it as the next
/// argument or after "=" ("--grupo Historia", "--grupo=Historia"); a later option replaces an
/// earlier one. `--preguntas` takes 0 to 32767, `--semilla` 0 to 4294967295, both in decimal
/// digits; `--negrita` row numbers 1 to 5 separated by commas; `--versiones` 1 to 26. A
/// `--grupo NOMBRE:N` (N digits after the last ":") asks for a section of N questions, 1 to
/// 32767; such options add up, in order, each group once, and mix neither with a plain
/// `--grupo NOMBRE` nor with `--preguntas`. `--salida` is required and ends in ".docx" or
/// ".pdf" (any case), or is "-" (a .docx on standard output). `--hojas` needs a file for
/// `--salida`; `--papel` (a4 or carta), `--cifras-alumno` (0 to 10) and `--alumnos` go only
/// with `--hojas`. An unknown option, a stray argument, a missing or malformed value is an error;
/// `--help` (or
/// `-h`) anywhere wins over everything else, then `--version`.
ParsedArguments ParseExamArguments(std::span<const std::string_view> arguments);

/// The text of `--help`, in Spanish, ending with a line end.
std::string_view ExamHelpText();

/// The text of `--version`, "quorvane-examen 1.00" (QUORVANE_VERSION), ending with a line end.
std::string_view ExamVersionText();
