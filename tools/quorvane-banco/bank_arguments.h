#pragma once

#include "interchange/question_interchange.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

/// `importar FICHERO --grupo NOMBRE [--carpeta DIR] [--formato F]`.
struct ImportArguments {
    std::filesystem::path source;
    std::string group;
    std::optional<std::filesystem::path> programFolder; ///< none: ProgramFolder::locate's
    std::optional<SourceFormat> format;                 ///< none: guessed
};

/// `exportar --grupo NOMBRE --formato F --salida FICHERO [--carpeta DIR]`.
struct ExportArguments {
    std::string group;
    SourceFormat format = SourceFormat::Gift;
    std::filesystem::path output;
    std::optional<std::filesystem::path> programFolder;
};

struct BankHelpRequested {};
struct BankVersionRequested {};

/// A one-line message in Spanish for arguments that cannot be taken.
struct BankArgumentError {
    std::string message;
};

using ParsedBankArguments = std::variant<ImportArguments, ExportArguments, BankHelpRequested,
                                         BankVersionRequested, BankArgumentError>;

/// Reads the arguments after the program name: the command ("importar" or "exportar") first,
/// then its options, each with its value as the next argument or after "=" ("--grupo Historia",
/// "--grupo=Historia"); a later option replaces an earlier one. `--help` (or `-h`) anywhere wins
/// over everything, then `--version`. An unknown command or option, a stray argument, a missing
/// or malformed value, or a group name that cannot be a folder is an error.
ParsedBankArguments ParseBankArguments(std::span<const std::string_view> arguments);

/// The text of `--help`, in Spanish, ending with a line end.
std::string_view BankHelpText();
