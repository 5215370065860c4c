#pragma once

#include "marking/scoring.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// What the command line of quorvane-corrector asks for.
struct CorrectorArguments {
    std::vector<std::filesystem::path> scans;           ///< files and folders, at least one
    std::optional<std::filesystem::path> record;        ///< --examen
    std::filesystem::path output;                       ///< --salida, .xlsx or .csv
    bool outputCsv = false;                             ///< by the extension of --salida
    std::optional<std::filesystem::path> review;        ///< --revision, .pdf
    std::optional<std::filesystem::path> classList;     ///< --alumnos
    std::optional<std::filesystem::path> decisions;     ///< --decisiones
    std::optional<std::filesystem::path> programFolder; ///< --carpeta
    ScoringRules rules;                                 ///< --descuento, --multiple, --minimo-cero
    unsigned threads = 0;                               ///< --hilos; 0: every core
};

struct CorrectorHelpRequested {};
struct CorrectorVersionRequested {};
struct CorrectorArgumentError {
    std::string message;
};

using ParsedCorrectorArguments = std::variant<CorrectorArguments, CorrectorHelpRequested,
                                              CorrectorVersionRequested, CorrectorArgumentError>;

/// Reads the arguments after the program name: the scans as bare arguments, and the options
/// of --help. `--salida` is required and ends in ".xlsx" or ".csv", `--revision` in ".pdf"
/// (any case); no output may be one of the files read (a scan, the record, the class list),
/// and --salida and --revision may not be the same file.
ParsedCorrectorArguments ParseCorrectorArguments(std::span<const std::string_view> arguments);

/// The text of `--help`, in Spanish, ending with a line end.
std::string_view CorrectorHelpText();

/// "quorvane-corrector 1.00" and a line end.
std::string_view CorrectorVersionText();
