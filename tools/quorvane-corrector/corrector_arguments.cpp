#include "corrector_arguments.h"

#include "bank/program_folder.h"
#include "common/option_scanner.h"

#include <algorithm>
#include <charconv>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view HelpText =
    "Uso: quorvane-corrector ESCANEO... --salida notas.xlsx|notas.csv [opciones]\n"
    "\n"
    "Corrige las hojas de respuestas de un examen hecho con quorvane-examen --hojas: lee\n"
    "los escaneos y las fotos de las hojas, puntúa cada hoja y escribe la lista de notas.\n"
    "\n"
    "ESCANEO es un PDF (el de una fotocopiadora, de muchas páginas), una imagen JPEG, PNG\n"
    "o TIFF, o una carpeta con ellos; en cualquier orden, a 150 dpi o más, en color, en\n"
    "gris o en blanco y negro, torcidos, del revés o fotografiados con el móvil.\n"
    "\n"
    "Opciones:\n"
    "  --salida FICHERO        lista de notas (obligatoria): .xlsx (una hoja de cálculo\n"
    "                          con las notas, las preguntas y los avisos) o .csv (para\n"
    "                          una hoja de cálculo en español: «;» y coma decimal)\n"
    "  --revision FICHERO.pdf  cada hoja tal como se escaneó, con las respuestas\n"
    "                          marcadas: verde la acertada, rojo la fallada, naranja la\n"
    "                          dudosa y en azul discontinuo la correcta que no se marcó\n"
    "  --examen REGISTRO       el registro del examen (NOMBRE.quorvane.json); si no se da,\n"
    "                          se busca por el código QR de las hojas en «Exámenes» de la\n"
    "                          carpeta del programa\n"
    "  --alumnos LISTA.csv     la lista de la clase (número; apellidos y nombre): pone el\n"
    "                          nombre a cada número, avisa de los números que no están y\n"
    "                          lista como «no presentado» a quien no tiene hoja\n"
    "  --descuento N           lo que resta cada fallo: 0 si no se da; un número (0.25,\n"
    "                          0,25 o 1/3) o 1/(n-1), que resta 1/(n-1) en una pregunta\n"
    "                          de n respuestas\n"
    "  --multiple blanco|error una pregunta con dos marcas o más cuenta en blanco (si no\n"
    "                          se da) o como fallo; siempre se avisa\n"
    "  --minimo-cero           la nota no baja de 0\n"
    "  --decisiones NOTAS.csv  una lista de notas de antes en la que se han decidido las\n"
    "                          respuestas dudosas («?») escribiendo la letra; se corrige\n"
    "                          otra vez con esas respuestas\n"
    "  --carpeta DIR           carpeta del programa, la de «Exámenes»\n"
    "  --hilos N               páginas que se leen a la vez; si no se da, tantas como\n"
    "                          procesadores\n"
    "  -h, --help              muestra esta ayuda\n"
    "  --version               muestra la versión\n"
    "\n"
    "La nota es sobre 10, con dos decimales: cada acierto suma 1 y cada fallo resta el\n"
    "descuento. Para anular una marca, se rellena la casilla «anular» de su fila: la\n"
    "pregunta cuenta en blanco. Una página que no se puede leer no para la corrección:\n"
    "se dice por qué. Las salidas se escriben nuevas o se sustituyen enteras.\n"
    "\n"
    "Estado de salida: 0 si todas las páginas se han leído sin dudas; 1 si algo espera\n"
    "al profesor (respuestas dudosas, páginas sin leer, hojas repetidas o incompletas,\n"
    "números repetidos o que no están en la lista); 2 si hay un error (un argumento, el\n"
    "registro, la lista o una salida).\n";

constexpr std::string_view VersionText = "quorvane-corrector 1.00\n";

std::string lowerExtension(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return extension;
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec))
        return fs::equivalent(a, b, ec);
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

OptionProblem takePath(std::string_view value, std::string_view option,
                       std::optional<fs::path>& into) {
    if (value.empty())
        return std::string(option) + " necesita un nombre de fichero";
    into = PathFromUtf8(value);
    return std::nullopt;
}

} // namespace

std::string_view CorrectorHelpText() {
    return HelpText;
}

std::string_view CorrectorVersionText() {
    return VersionText;
}

ParsedCorrectorArguments ParseCorrectorArguments(std::span<const std::string_view> arguments) {
    if (OptionScanner::Asks(arguments, {"--help", "-h"}))
        return CorrectorHelpRequested{};
    if (OptionScanner::Asks(arguments, {"--version"}))
        return CorrectorVersionRequested{};

    CorrectorArguments parsed;
    std::optional<fs::path> output;
    OptionScanner scanner(" (véase --help)");
    scanner.value("--salida", [&](std::string_view v) { return takePath(v, "--salida", output); });
    scanner.value("--revision",
                  [&](std::string_view v) { return takePath(v, "--revision", parsed.review); });
    scanner.value("--examen",
                  [&](std::string_view v) { return takePath(v, "--examen", parsed.record); });
    scanner.value("--alumnos",
                  [&](std::string_view v) { return takePath(v, "--alumnos", parsed.classList); });
    scanner.value("--decisiones", [&](std::string_view v) {
        return takePath(v, "--decisiones", parsed.decisions);
    });
    scanner.value("--carpeta", [&](std::string_view v) -> OptionProblem {
        if (v.empty())
            return "--carpeta necesita una carpeta";
        parsed.programFolder = PathFromUtf8(v);
        return std::nullopt;
    });
    scanner.value("--descuento", [&](std::string_view v) -> OptionProblem {
        const std::optional<ScoringRules> rules = ParsePenalty(v, parsed.rules);
        if (!rules)
            return "--descuento necesita un número de 0 a 10 (0.25, 0,25, 1/3) o 1/(n-1), no «" +
                   std::string(v) + "»";
        parsed.rules = *rules;
        return std::nullopt;
    });
    scanner.value("--multiple", [&](std::string_view v) -> OptionProblem {
        if (v != "blanco" && v != "error")
            return "--multiple necesita blanco o error, no «" + std::string(v) + "»";
        parsed.rules.multipleWrong = v == "error";
        return std::nullopt;
    });
    scanner.flag("--minimo-cero", parsed.rules.floorAtZero);
    scanner.value("--hilos", [&](std::string_view v) -> OptionProblem {
        unsigned n = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (v.empty() || ec != std::errc() || end != v.data() + v.size() || n < 1 || n > 256)
            return "--hilos necesita un número de 1 a 256, no «" + std::string(v) + "»";
        parsed.threads = n;
        return std::nullopt;
    });
    scanner.bareArguments([&](std::string_view scan) -> OptionProblem {
        if (scan.empty())
            return "un nombre de escaneo vacío";
        parsed.scans.push_back(PathFromUtf8(scan));
        return std::nullopt;
    });
    if (OptionProblem wrong = scanner.scan(arguments))
        return CorrectorArgumentError{std::move(*wrong)};

    if (parsed.scans.empty())
        return CorrectorArgumentError{"faltan los escaneos que se corrigen (véase --help)"};
    if (!output)
        return CorrectorArgumentError{"falta --salida notas.xlsx o notas.csv (véase --help)"};
    parsed.output = *output;
    const std::string extension = lowerExtension(parsed.output);
    if (extension != ".xlsx" && extension != ".csv")
        return CorrectorArgumentError{"--salida ha de terminar en .xlsx o en .csv, no «" +
                                      Utf8FromPath(parsed.output.filename()) + "»"};
    parsed.outputCsv = extension == ".csv";
    if (parsed.review && lowerExtension(*parsed.review) != ".pdf")
        return CorrectorArgumentError{"--revision ha de terminar en .pdf, no «" +
                                      Utf8FromPath(parsed.review->filename()) + "»"};
    if (parsed.review && sameFile(*parsed.review, parsed.output))
        return CorrectorArgumentError{"--salida y --revision no pueden ser el mismo fichero"};

    // An output never goes over what is read: a scan, the record, the class list.
    std::vector<fs::path> read(parsed.scans);
    if (parsed.record)
        read.push_back(*parsed.record);
    if (parsed.classList)
        read.push_back(*parsed.classList);
    for (const fs::path& input : read) {
        for (const fs::path* out : {&parsed.output, parsed.review ? &*parsed.review : nullptr}) {
            if (!out)
                continue;
            if (sameFile(*out, input))
                return CorrectorArgumentError{"«" + Utf8FromPath(*out) +
                                              "» es uno de los ficheros que se leen; las salidas "
                                              "no se escriben encima de ellos"};
        }
    }
    return parsed;
}
