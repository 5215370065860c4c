#include "app/program_arguments.h"

#include "bank/program_folder.h"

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

ProgramArgumentError error(std::string_view first, std::string_view value = {}) {
    std::string message(first);
    message += value;
    return ProgramArgumentError{std::move(message)};
}

} // namespace

ParsedProgramArguments ParseProgramArguments(std::span<const std::string_view> arguments) {
    ProgramArguments parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "-h" || argument == "--help")
            return ProgramHelpRequested{};
        std::optional<std::string_view> folder;
        if (argument == "--carpeta") {
            if (i + 1 == arguments.size())
                return error("falta el valor de la opción --carpeta");
            folder = arguments[++i];
        } else if (argument.starts_with("--carpeta=")) {
            folder = argument.substr(std::string_view("--carpeta=").size());
        } else if (argument.starts_with("-")) {
            return error("opción desconocida: ", argument);
        } else {
            return error("argumento de más: ", argument);
        }
        if (folder->empty())
            return error("--carpeta necesita una carpeta");
        parsed.programFolder = PathFromUtf8(*folder);
    }
    return parsed;
}

std::string_view ProgramHelpText() {
    return HelpText;
}
