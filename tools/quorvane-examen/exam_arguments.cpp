#include "exam_arguments.h"

#include "bank/program_folder.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

constexpr std::string_view HelpText =
    "Uso: quorvane-examen [opciones] --salida FICHERO.docx\n"
    "\n"
    "Hace un examen tipo test con las preguntas de un grupo y lo guarda como documento\n"
    "de Word (.docx), igual que el botón de Word del programa, sin abrir ninguna ventana.\n"
    "\n"
    "Opciones:\n"
    "  --carpeta DIR           carpeta del programa, la que tiene «Preguntas» y\n"
    "                          «datos configuracion»; si no se da, la de este ejecutable\n"
    "                          cuando tiene «Preguntas», y si no, la carpeta «Quorvane»\n"
    "                          de Documentos, que se crea la primera vez con las\n"
    "                          preguntas de ejemplo\n"
    "  --grupo NOMBRE          grupo de preguntas; si no se da, el primero\n"
    "  --preguntas N           número de preguntas, de 0 a 32767; si no se da, el primero\n"
    "                          de «numeropreguntas.txt». Si el grupo tiene menos, se usan\n"
    "                          todas las que tiene\n"
    "  --dos-columnas          el texto en dos columnas\n"
    "  --linea-entre-columnas  una línea entre las columnas (solo con --dos-columnas)\n"
    "  --reducir-margenes      márgenes reducidos\n"
    "  --sin-respuestas        sin las respuestas: espacio en blanco tras cada pregunta\n"
    "  --negrita FILAS         filas en negrita, separadas por comas: 1, 2 y 3 los\n"
    "                          títulos, 4 las preguntas, 5 las respuestas (p. ej. 1,4)\n"
    "  --semilla N             semilla del sorteo, de 0 a 4294967295, para repetir el\n"
    "                          mismo examen; si no se da, se toma del reloj\n"
    "  --salida FICHERO.docx   documento que se escribe (obligatoria); si ya existe,\n"
    "                          se sustituye entero o se deja como estaba; con «-», el\n"
    "                          documento sale por la salida estándar\n"
    "  -h, --help              muestra esta ayuda\n"
    "  --version               muestra la versión\n"
    "\n"
    "Los títulos, las fuentes y los tamaños son los guardados en «datos configuracion»;\n"
    "lo que falte se toma como título vacío, fuente Times New Roman y tamaño 12.\n"
    "\n"
    "Estado de salida: 0 si el examen se ha escrito (con un aviso por cada cosa que no\n"
    "ha podido ser como se pedía: menos preguntas, un grupo vacío); 2 si un argumento no\n"
    "es válido, el grupo no existe o no se puede escribir la salida.\n";

constexpr std::string_view VersionText = "quorvane-examen 1.00\n";

// Built by appending: GCC 12 warns falsely about "literal" + std::string&&.
ArgumentError error(std::string_view first, std::string_view value = {},
                    std::string_view rest = {}) {
    std::string message(first);
    message += value;
    message += rest;
    return ArgumentError{std::move(message)};
}

/// Whole decimal digits only, in [0, max]; no sign, blank or other character.
template <typename Number> std::optional<Number> decimal(std::string_view text, Number max) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    unsigned long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() ||
        value > static_cast<unsigned long long>(max))
        return std::nullopt;
    return static_cast<Number>(value);
}

std::optional<std::array<bool, FormatRowCount>> boldRows(std::string_view text) {
    std::array<bool, FormatRowCount> rows{};
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::optional<int> row = decimal<int>(text.substr(start, comma - start), 5);
        if (!row || *row < 1)
            return std::nullopt;
        rows[static_cast<std::size_t>(*row - 1)] = true;
        if (comma == text.size())
            return rows;
        start = comma + 1;
    }
}

} // namespace

std::string_view ExamHelpText() {
    return HelpText;
}

std::string_view ExamVersionText() {
    return VersionText;
}

ParsedArguments ParseExamArguments(std::span<const std::string_view> arguments) {
    for (std::string_view argument : arguments)
        if (argument == "--help" || argument == "-h")
            return HelpRequested{};
    for (std::string_view argument : arguments)
        if (argument == "--version")
            return VersionRequested{};

    ExamArguments parsed;
    bool haveOutput = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view name = arguments[i];
        std::optional<std::string_view> inlineValue;
        if (name.starts_with("--")) {
            if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
                inlineValue = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
        }
        // The value of an option that takes one: after "=", else the next argument.
        const auto value = [&]() -> std::optional<std::string_view> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };

        if (name == "--dos-columnas" || name == "--linea-entre-columnas" ||
            name == "--reducir-margenes" || name == "--sin-respuestas") {
            if (inlineValue)
                return error("la opción ", name, " no lleva valor");
            if (name == "--dos-columnas")
                parsed.layout.TwoColumns = true;
            else if (name == "--linea-entre-columnas")
                parsed.layout.LineBetweenColumns = true;
            else if (name == "--reducir-margenes")
                parsed.layout.NarrowMargins = true;
            else
                parsed.layout.WithoutAnswers = true;
            continue;
        }

        if (name != "--carpeta" && name != "--grupo" && name != "--preguntas" &&
            name != "--negrita" && name != "--semilla" && name != "--salida") {
            if (name.starts_with("-"))
                return error("opción desconocida: ", name, " (véase --help)");
            return error("argumento de más: ", name, " (véase --help)");
        }
        const std::optional<std::string_view> given = value();
        if (!given)
            return error("falta el valor de la opción ", name);

        if (name == "--carpeta") {
            if (given->empty())
                return error("--carpeta necesita una carpeta");
            parsed.programFolder = PathFromUtf8(*given);
        } else if (name == "--grupo") {
            parsed.group = std::string(*given);
        } else if (name == "--preguntas") {
            const std::optional<std::int16_t> count =
                decimal<std::int16_t>(*given, std::numeric_limits<std::int16_t>::max());
            if (!count)
                return error("--preguntas necesita un número entero de 0 a 32767, no «", *given,
                             "»");
            parsed.questionCount = count;
        } else if (name == "--negrita") {
            const std::optional<std::array<bool, FormatRowCount>> rows = boldRows(*given);
            if (!rows)
                return error("--negrita necesita números de fila del 1 al 5 separados por comas, "
                             "no «",
                             *given, "»");
            parsed.bold = *rows;
        } else if (name == "--semilla") {
            const std::optional<std::uint32_t> seed =
                decimal<std::uint32_t>(*given, std::numeric_limits<std::uint32_t>::max());
            if (!seed)
                return error("--semilla necesita un número entero de 0 a 4294967295, no «", *given,
                             "»");
            parsed.seed = seed;
        } else {
            if (given->empty())
                return error("--salida necesita un nombre de fichero");
            parsed.output = PathFromUtf8(*given);
            haveOutput = true;
        }
    }
    if (!haveOutput)
        return error("falta --salida FICHERO.docx (véase --help)");
    return parsed;
}
