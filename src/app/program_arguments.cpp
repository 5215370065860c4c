#include "app/program_arguments.h"

#include "bank/program_folder.h"
#include "common/option_scanner.h"

namespace {

constexpr std::string_view HelpText =
    "Uso: quorvane [--carpeta DIR]\n"
    "\n"
    "Prepara exámenes tipo test: sortea las preguntas de un grupo, baraja sus respuestas\n"
    "y las escribe en un documento nuevo del procesador de textos.\n"
    "\n"
    "Opciones:\n"
    "  --carpeta DIR  carpeta del programa, la que tiene «Preguntas» y\n"
    "                 «datos configuracion»; si no se da, la de este ejecutable cuando\n"
    "                 tiene «Preguntas», y si no, la carpeta «Quorvane» de Documentos,\n"
    "                 que se crea la primera vez con las preguntas de ejemplo\n"
    "  -h, --help     muestra esta ayuda\n";

} // namespace

ParsedProgramArguments ParseProgramArguments(std::span<const std::string_view> arguments) {
    if (OptionScanner::Asks(arguments, {"--help", "-h"}))
        return ProgramHelpRequested{};
    ProgramArguments parsed;
    OptionScanner options;
    options.value("--carpeta", [&](std::string_view folder) -> OptionProblem {
        if (folder.empty())
            return "--carpeta necesita una carpeta";
        parsed.programFolder = PathFromUtf8(folder);
        return std::nullopt;
    });
    if (OptionProblem wrong = options.scan(arguments))
        return ProgramArgumentError{std::move(*wrong)};
    return parsed;
}

std::string_view ProgramHelpText() {
    return HelpText;
}
