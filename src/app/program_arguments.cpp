#include "app/program_arguments.h"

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
    options.path("--carpeta", parsed.programFolder, "--carpeta necesita una carpeta");
    if (OptionProblem wrong = options.scan(arguments))
        return ProgramArgumentError{std::move(*wrong)};
    return parsed;
}

std::string_view ProgramHelpText() {
    return HelpText;
}
