#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

/// What the command line of the program asks for: the program folder (--carpeta), or none
/// for the usual one (ProgramFolder::locate).
struct ProgramArguments {
    std::optional<std::filesystem::path> programFolder;
};

/// `--help` was asked for.
struct ProgramHelpRequested {};

/// A one-line message in Spanish for an argument that cannot be taken.
struct ProgramArgumentError {
    std::string message;
};

using ParsedProgramArguments =
    std::variant<ProgramArguments, ProgramHelpRequested, ProgramArgumentError>;

/// Reads the arguments after the program name, those Qt took for itself already removed:
/// `--carpeta DIR` or `--carpeta=DIR` (a later one replaces an earlier one); `-h` or `--help`
/// anywhere wins over the rest.
/// Anything else, and --carpeta without a folder, is an error.
ParsedProgramArguments ParseProgramArguments(std::span<const std::string_view> arguments);

/// The text of --help, in Spanish.
std::string_view ProgramHelpText();
