#include "exam_arguments.h"

#include "bank/program_folder.h"
#include "bank/test_versions.h"
#include "common/option_scanner.h"
#include "common/tool_output.h"

#include "quorvane_version.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace {

constexpr std::string_view HelpText =
    "Uso: quorvane-examen [opciones] --salida FICHERO.docx|FICHERO.pdf\n"
    "\n"
    "Hace un examen tipo test con las preguntas de un grupo y lo guarda como documento\n"
    "de Word (.docx), igual que el botón de Word del programa, sin abrir ninguna ventana,\n"
    "o como PDF.\n"
    "\n"
    "Opciones:\n"
    "  --carpeta DIR           carpeta del programa, la que tiene «Preguntas» y\n"
    "                          «datos configuracion»; si no se da, la de este ejecutable\n"
    "                          cuando tiene «Preguntas», y si no, la carpeta «Quorvane»\n"
    "                          de Documentos, que se crea la primera vez con las\n"
    "                          preguntas de ejemplo\n"
    "  --grupo NOMBRE          grupo de preguntas; si no se da, el primero\n"
    "  --grupo NOMBRE:N        una parte del examen con N preguntas del grupo, bajo su\n"
    "                          nombre; se repite para cada grupo, en el orden en que\n"
    "                          salen (p. ej. --grupo Historia:5 --grupo Geografía:3), y\n"
    "                          la numeración sigue de una parte a otra\n"
    "  --preguntas N           número de preguntas, de 0 a 32767; si no se da, el primero\n"
    "                          de «numeropreguntas.txt». Si el grupo tiene menos, se usan\n"
    "                          todas las que tiene\n"
    "  --dos-columnas          el texto en dos columnas\n"
    "  --linea-entre-columnas  una línea entre las columnas (solo con --dos-columnas)\n"
    "  --reducir-margenes      márgenes reducidos\n"
    "  --sin-respuestas        sin las respuestas: espacio en blanco tras cada pregunta\n"
    "  --una-cara              para imprimir por una cara: cada versión (y la clave)\n"
    "                          empieza en la página siguiente; sin ella, en la siguiente\n"
    "                          impar, con una página en blanco si hace falta, para que al\n"
    "                          imprimir por las dos caras cada versión empiece en una hoja\n"
    "  --negrita FILAS         filas en negrita, separadas por comas: 1, 2 y 3 los\n"
    "                          títulos, 4 las preguntas, 5 las respuestas (p. ej. 1,4)\n"
    "  --semilla N             semilla del sorteo, de 0 a 4294967295, para repetir el\n"
    "                          mismo examen; si no se da, se toma del reloj\n"
    "  --versiones N           N versiones del examen, de 1 a 26 (A, B, C...), cada una en\n"
    "                          una página impar nueva, con las preguntas y las respuestas\n"
    "                          en otro orden; la A es la del sorteo. Cada página dice su\n"
    "                          versión y su número dentro de ella («Versión B · Página 2\n"
    "                          de 5»)\n"
    "  --clave                 al final, una página con la clave: la letra de la\n"
    "                          respuesta correcta de cada pregunta en cada versión; no\n"
    "                          hay clave con --sin-respuestas\n"
    "  --salida FICHERO.docx   documento que se escribe (obligatoria); si ya existe,\n"
    "                          se sustituye entero o se deja como estaba; con «-», el\n"
    "                          documento sale por la salida estándar\n"
    "  --salida FICHERO.pdf    el examen en PDF, hecho con LibreOffice (que ha de estar\n"
    "                          instalado)\n"
    "  --hojas                 además, hojas de respuestas para corregir con\n"
    "                          quorvane-corrector: NOMBRE-hojas.pdf y el registro del\n"
    "                          examen NOMBRE.quorvane.json junto a la salida (nunca\n"
    "                          encima de un fichero que ya exista) y una copia del\n"
    "                          registro en «Exámenes» de la carpeta del programa\n"
    "  --papel a4|carta        papel de las hojas de respuestas; A4 si no se da\n"
    "  --cifras-alumno N       cifras del número de alumno en las hojas, de 0 a 10;\n"
    "                          8 si no se da\n"
    "  --alumnos CLASE.csv     una hoja con nombre y número para cada alumno de la\n"
    "                          lista (número; apellidos y nombre), con las versiones\n"
    "                          por turno\n"
    "  -h, --help              muestra esta ayuda\n"
    "  --version               muestra la versión\n"
    "\n"
    "Los títulos, las fuentes y los tamaños son los guardados en «datos configuracion»;\n"
    "lo que falte se toma como título vacío, fuente Times New Roman y tamaño 12.\n"
    "En cada fichero, la primera respuesta es la correcta, salvo que una empiece por\n"
    "«*»: esa es la correcta, esté donde esté (una por fichero). Una respuesta que\n"
    "empieza por «!» no se mueve de su sitio al barajar: «!Todas las anteriores» como\n"
    "última respuesta sigue la última; «!*» (o «*!») fija la correcta. Las marcas no\n"
    "se imprimen.\n"
    "\n"
    "Estado de salida: 0 si el examen se ha escrito (con un aviso por cada cosa que no\n"
    "ha podido ser como se pedía: menos preguntas, un grupo vacío); 2 si un argumento no\n"
    "es válido, el grupo no existe o no se puede escribir la salida.\n";

constexpr std::string_view VersionText = "quorvane-examen " QUORVANE_VERSION "\n";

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

/// A `--grupo` value: a section when it ends with ":" and digits after a name, else a group.
OptionProblem takeGroup(std::string_view given, ExamArguments& parsed) {
    const std::size_t colon = given.rfind(':');
    const bool isSection = colon != std::string_view::npos && colon > 0 &&
                           colon + 1 < given.size() &&
                           std::all_of(given.begin() + std::ptrdiff_t(colon) + 1, given.end(),
                                       [](char c) { return c >= '0' && c <= '9'; });
    if (!isSection) {
        parsed.group = std::string(given);
        return std::nullopt;
    }
    const std::string_view group = given.substr(0, colon);
    const std::optional<std::int16_t> count =
        decimal<std::int16_t>(given.substr(colon + 1), std::numeric_limits<std::int16_t>::max());
    if (!count || *count < 1)
        return Joined("--grupo NOMBRE:N necesita un número de preguntas de 1 a 32767, no «", given,
                      "»");
    for (const SectionArgument& section : parsed.sections)
        if (section.group == group)
            return Joined("el grupo «", group, "» está en dos --grupo; cada grupo va una vez");
    parsed.sections.push_back(SectionArgument{std::string(group), *count, std::string(given)});
    return std::nullopt;
}

/// The combinations that cannot be taken together, and what --salida writes.
OptionProblem checkCombinations(ExamArguments& parsed, bool sheetOptionGiven) {
    if (sheetOptionGiven && !parsed.answerSheets)
        return Joined("--papel, --cifras-alumno y --alumnos van con --hojas");
    if (parsed.answerSheets && parsed.output == "-")
        return Joined("--hojas necesita --salida con un nombre de fichero: las hojas y el "
                      "registro van a su lado");
    if (!parsed.sections.empty() && parsed.group)
        return Joined("no se pueden mezclar --grupo NOMBRE y --grupo NOMBRE:N; dé a cada grupo su "
                      "número de preguntas");
    if (!parsed.sections.empty() && parsed.questionCount)
        return Joined("--preguntas no va con --grupo NOMBRE:N: cada grupo lleva su número de "
                      "preguntas");
    // A folder is no file name of any kind: writing to it fails with the system's reason.
    std::error_code ec;
    if (parsed.output == "-" || std::filesystem::is_directory(parsed.output, ec))
        return std::nullopt;
    std::string extension = parsed.output.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    if (extension == ".docx")
        parsed.outputKind = OutputKind::Docx;
    else if (extension == ".pdf")
        parsed.outputKind = OutputKind::Pdf;
    else
        return Joined("--salida ha de terminar en .docx o en .pdf, no «",
                      Utf8FromPath(parsed.output.filename()), "»");
    return std::nullopt;
}

} // namespace

std::string_view ExamHelpText() {
    return HelpText;
}

std::string_view ExamVersionText() {
    return VersionText;
}

ParsedArguments ParseExamArguments(std::span<const std::string_view> arguments) {
    if (OptionScanner::Asks(arguments, {"--help", "-h"}))
        return HelpRequested{};
    if (OptionScanner::Asks(arguments, {"--version"}))
        return VersionRequested{};

    ExamArguments parsed;
    bool haveOutput = false;
    OptionScanner options(" (véase --help)");
    options.flag("--clave", parsed.answerKey)
        .flag("--dos-columnas", parsed.layout.TwoColumns)
        .flag("--linea-entre-columnas", parsed.layout.LineBetweenColumns)
        .flag("--reducir-margenes", parsed.layout.NarrowMargins)
        .flag("--sin-respuestas", parsed.layout.WithoutAnswers)
        .flag("--una-cara", parsed.layout.OneSided)
        .flag("--hojas", parsed.answerSheets);
    bool sheetOptionGiven = false;
    options.value("--papel", [&](std::string_view given) -> OptionProblem {
        sheetOptionGiven = true;
        if (given == "a4" || given == "A4")
            parsed.sheetPaper = SheetPaper::A4;
        else if (given == "carta")
            parsed.sheetPaper = SheetPaper::Letter;
        else
            return Joined("--papel ha de ser a4 o carta, no «", given, "»");
        return std::nullopt;
    });
    options.value("--cifras-alumno", [&](std::string_view given) -> OptionProblem {
        sheetOptionGiven = true;
        const std::optional<int> digits = decimal<int>(given, 10);
        if (!digits)
            return Joined("--cifras-alumno necesita un número de 0 a 10, no «", given, "»");
        parsed.studentDigits = *digits;
        return std::nullopt;
    });
    options.value("--alumnos", [&](std::string_view given) -> OptionProblem {
        sheetOptionGiven = true;
        if (given.empty())
            return "--alumnos necesita el fichero de la lista de la clase";
        parsed.classList = PathFromUtf8(given);
        return std::nullopt;
    });
    options.path("--carpeta", parsed.programFolder, "--carpeta necesita una carpeta");
    options.value("--grupo", [&](std::string_view given) -> OptionProblem {
        return takeGroup(given, parsed);
    });
    options.value("--versiones", [&](std::string_view given) -> OptionProblem {
        const std::optional<int> count = decimal<int>(given, MaxTestVersions);
        if (!count || *count < 1)
            return Joined("--versiones necesita un número de 1 a 26, no «", given, "»");
        parsed.versionCount = *count;
        return std::nullopt;
    });
    options.value("--preguntas", [&](std::string_view given) -> OptionProblem {
        const std::optional<std::int16_t> count =
            decimal<std::int16_t>(given, std::numeric_limits<std::int16_t>::max());
        if (!count)
            return Joined("--preguntas necesita un número entero de 0 a 32767, no «", given, "»");
        parsed.questionCount = count;
        return std::nullopt;
    });
    options.value("--negrita", [&](std::string_view given) -> OptionProblem {
        const std::optional<std::array<bool, FormatRowCount>> rows = boldRows(given);
        if (!rows)
            return Joined("--negrita necesita números de fila del 1 al 5 separados por comas, no «",
                          given, "»");
        parsed.bold = *rows;
        return std::nullopt;
    });
    options.value("--semilla", [&](std::string_view given) -> OptionProblem {
        const std::optional<std::uint32_t> seed =
            decimal<std::uint32_t>(given, std::numeric_limits<std::uint32_t>::max());
        if (!seed)
            return Joined("--semilla necesita un número entero de 0 a 4294967295, no «", given,
                          "»");
        parsed.seed = seed;
        return std::nullopt;
    });
    options.value("--salida", [&](std::string_view given) -> OptionProblem {
        if (given.empty())
            return "--salida necesita un nombre de fichero";
        parsed.output = PathFromUtf8(given);
        haveOutput = true;
        return std::nullopt;
    });
    if (OptionProblem wrong = options.scan(arguments))
        return ArgumentError{std::move(*wrong)};
    if (!haveOutput)
        return ArgumentError{Joined("falta --salida FICHERO.docx (véase --help)")};
    if (OptionProblem wrong = checkCombinations(parsed, sheetOptionGiven))
        return ArgumentError{std::move(*wrong)};
    return parsed;
}
