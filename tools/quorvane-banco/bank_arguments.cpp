#include "bank_arguments.h"

#include "bank/program_folder.h"
#include "common/option_scanner.h"
#include "common/tool_output.h"

namespace {

constexpr std::string_view HelpText =
    "Uso: quorvane-banco importar FICHERO --grupo NOMBRE [--formato F] [--carpeta DIR]\n"
    "     quorvane-banco exportar --grupo NOMBRE --formato F --salida FICHERO [--carpeta DIR]\n"
    "\n"
    "Pasa preguntas de opción múltiple entre el banco de preguntas y los formatos de las\n"
    "plataformas de aprendizaje: GIFT, Aiken y Moodle XML.\n"
    "\n"
    "importar  lee FICHERO y escribe cada pregunta de opción múltiple (y de verdadero o\n"
    "          falso) como un fichero nuevo de «Preguntas/NOMBRE», con la respuesta\n"
    "          correcta la primera; la carpeta del grupo se crea si no existe. Nunca se\n"
    "          sustituye un fichero que ya esté: cada pregunta toma el primer nombre libre.\n"
    "          Las preguntas de otros tipos se omiten y se dice dónde están y por qué.\n"
    "exportar  escribe las preguntas del grupo en FICHERO, con la correcta de cada una\n"
    "          la primera: la que empieza por «*», o si no hay ninguna, la primera del\n"
    "          fichero; las marcas «!» y «*» no se exportan.\n"
    "\n"
    "Opciones:\n"
    "  --grupo NOMBRE      grupo de preguntas (una carpeta de «Preguntas»); obligatoria\n"
    "  --formato F         gift, aiken o moodle; al importar, si no se da, se deduce de la\n"
    "                      extensión (.gift, .xml) y del contenido; al exportar, obligatoria\n"
    "  --salida FICHERO    al exportar, el fichero que se escribe (si ya existe, se sustituye\n"
    "                      entero o se deja como estaba), o «-» para la salida estándar (el\n"
    "                      informe va entonces a la salida de errores); obligatoria\n"
    "  --carpeta DIR       carpeta del programa, la que tiene «Preguntas»; si no se da, la\n"
    "                      de este ejecutable si tiene «Preguntas», y si no, la carpeta\n"
    "                      «Quorvane» de los documentos del usuario, la del programa\n"
    "  --version           muestra la versión\n"
    "  -h, --help          muestra esta ayuda\n"
    "\n"
    "Estado de salida: 0 si se ha importado o exportado alguna pregunta y nada ha fallado;\n"
    "2 si no se ha podido ninguna, si un argumento no es válido o si la escritura se ha\n"
    "detenido a medias (las preguntas escritas hasta entonces se quedan en el grupo).\n";

BankArgumentError error(std::string_view first, std::string_view value = {},
                        std::string_view rest = {}) {
    return BankArgumentError{Joined(first, value, rest)};
}

struct Options {
    std::optional<std::string> group;
    std::optional<SourceFormat> format;
    std::optional<std::filesystem::path> output;
    std::optional<std::filesystem::path> programFolder;
    std::optional<std::filesystem::path> source;
};

/// The options after the command; the one bare argument is the source of "importar".
std::variant<Options, BankArgumentError> readOptions(std::span<const std::string_view> arguments,
                                                     bool takesSource, bool takesOutput) {
    Options options;
    OptionScanner scanner(" (véase --help)");
    scanner.value("--grupo", [&](std::string_view group) -> OptionProblem {
        options.group = std::string(group);
        return std::nullopt;
    });
    scanner.value("--formato", [&](std::string_view format) -> OptionProblem {
        options.format = SourceFormatNamed(format);
        if (!options.format)
            return Joined("--formato necesita gift, aiken o moodle, no «", format, "»");
        return std::nullopt;
    });
    scanner.path("--carpeta", options.programFolder, "--carpeta necesita una carpeta");
    if (takesOutput)
        scanner.path("--salida", options.output, "--salida necesita un nombre de fichero");
    scanner.bareArguments([&](std::string_view source) -> OptionProblem {
        if (!takesSource || options.source)
            return scanner.strayArgument(source);
        if (source.empty())
            return "falta el nombre del fichero que se importa";
        options.source = PathFromUtf8(source);
        return std::nullopt;
    });
    if (OptionProblem wrong = scanner.scan(arguments))
        return BankArgumentError{std::move(*wrong)};
    if (!options.group)
        return error("falta --grupo NOMBRE (véase --help)");
    if (const std::string problem = GroupNameProblem(*options.group); !problem.empty())
        return error(problem);
    return options;
}

} // namespace

std::string_view BankHelpText() {
    return HelpText;
}

ParsedBankArguments ParseBankArguments(std::span<const std::string_view> arguments) {
    if (OptionScanner::Asks(arguments, {"--help", "-h"}))
        return BankHelpRequested{};
    if (OptionScanner::Asks(arguments, {"--version"}))
        return BankVersionRequested{};
    if (arguments.empty() || arguments.front().starts_with("-"))
        return error("falta la orden, importar o exportar, que va la primera (véase --help)");

    const std::string_view command = arguments.front();
    const bool importing = command == "importar";
    if (!importing && command != "exportar")
        return error("orden desconocida: «", command, "»; las órdenes son importar y exportar");
    auto read = readOptions(arguments.subspan(1), importing, !importing);
    if (const auto* failed = std::get_if<BankArgumentError>(&read))
        return *failed;
    Options& options = std::get<Options>(read);

    if (importing) {
        if (!options.source)
            return error("falta el fichero que se importa: importar FICHERO --grupo NOMBRE");
        return ImportArguments{std::move(*options.source), std::move(*options.group),
                               std::move(options.programFolder), options.format};
    }
    if (!options.format)
        return error("falta --formato gift|aiken|moodle (véase --help)");
    if (!options.output)
        return error("falta --salida FICHERO (véase --help)");
    return ExportArguments{std::move(*options.group), *options.format, std::move(*options.output),
                           std::move(options.programFolder)};
}
