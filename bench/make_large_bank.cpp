// Writes the large program folder that the benchmarks measure, and the same exam as Markdown
// for the comparison with pandoc:
//
//   quorvane_bench_make_bank PROGRAM_FOLDER MARKDOWN_FILE [EXAMS_FOLDER]
//
// PROGRAM_FOLDER/Preguntas/Grande   1,000 question files of 26 answers each
// PROGRAM_FOLDER/Preguntas/Examen   256 of them (the first 256), for the 256-question exam
// PROGRAM_FOLDER/datos configuracion the count list and the five settings files
// MARKDOWN_FILE                     the titles and the 256 questions of "Examen" with their answers
// EXAMS_FOLDER/Preguntas/ExamenN    for N of 16, 256 and 4,096: N question files of 26 answers,
//                                   for the whole-process exams of N questions; the same settings
//
// Question files are Windows-1252 with CR LF, as banks made on Windows are. Every text is
// made from its numbers alone, so two runs write the same bytes.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int LargeGroupFiles = 1000;
constexpr int ExamQuestions = 256;
constexpr int WholeProcessExams[] = {16, 256, 4096};
constexpr int AnswersPerQuestion = 26;

const char* const Titles[3] = {"Examen de prueba de rendimiento", "Curso 2024-2025",
                               "Nombre y apellidos:"};

/// UTF-8 text whose characters all lie below U+0100, as Windows-1252 bytes (those code points
/// are the same in both, apart from 0x80 to 0x9F, which these texts do not use).
std::string Windows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[++i]);
            out.push_back(static_cast<char>(((c & 0x1F) << 6) | (next & 0x3F)));
        } else {
            out.push_back('?');
        }
    }
    return out;
}

std::string QuestionText(int q) {
    return "¿Cuál de las siguientes afirmaciones sobre la situación número " + std::to_string(q) +
           " es la más adecuada según lo que se explicó en clase?";
}

std::string AnswerText(int q, int a) {
    static const char* const Endings[] = {
        "una opción razonable que conviene leer con atención",
        "la explicación más común, aunque no siempre es válida",
        "un caso particular que sólo ocurre en condiciones extremas",
        "ninguna de las anteriores, según el enunciado",
    };
    return "Respuesta " + std::to_string(a + 1) + " de la pregunta " + std::to_string(q) + ": " +
           Endings[(q + a) % 4];
}

/// Identifier, blank line, question, 26 answers; CR LF after every line.
std::string QuestionFileBytes(int q) {
    std::string text(1, 'P');
    text += std::to_string(q);
    text += "\r\n\r\n" + QuestionText(q) + "\r\n";
    for (int a = 0; a < AnswersPerQuestion; ++a)
        text += AnswerText(q, a) + "\r\n";
    return Windows1252(text);
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "No se puede escribir " << path << '\n';
        return false;
    }
    return true;
}

std::string FileName(int q) {
    char name[32];
    std::snprintf(name, sizeof name, "pregunta%04d.txt", q);
    return name;
}

std::string Markdown() {
    std::string md;
    for (const char* title : Titles)
        md += std::string(title) + "\n\n";
    for (int q = 1; q <= ExamQuestions; ++q) {
        md += std::to_string(q) + ". " + QuestionText(q) + "\n\n";
        for (int a = 0; a < AnswersPerQuestion; ++a)
            md += std::string("    ") + static_cast<char>('a' + a) + ") " + AnswerText(q, a) + "\n";
        md += "\n";
    }
    return md;
}

} // namespace

/// The settings files of a program folder: the count list, the titles, the formats.
bool WriteSettings(const std::filesystem::path& configuration) {
    bool ok = WriteFile(configuration / "numeropreguntas.txt", "256\r\n10\r\n20\r\n");
    for (int r = 0; r < 3; ++r)
        ok = ok && WriteFile(configuration / ("titulo" + std::to_string(r + 1) + ".txt"),
                             Windows1252(std::string(Titles[r]) + "\r\nArial\r\n14\r\n"));
    ok = ok && WriteFile(configuration / "preguntas.txt", "Times New Roman\r\n12\r\n");
    ok = ok && WriteFile(configuration / "respuestas.txt", "Times New Roman\r\n11\r\n");
    return ok;
}

bool MakeFolders(std::initializer_list<std::filesystem::path> folders) {
    std::error_code error;
    for (const auto& folder : folders) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            std::cerr << "No se puede crear " << folder << ": " << error.message() << '\n';
            return false;
        }
    }
    return true;
}

/// The program folder of the whole-process exams: a group of exactly N files for each size.
bool WriteExamsFolder(const std::filesystem::path& root) {
    const std::filesystem::path configuration = root / "datos configuracion";
    bool ok = MakeFolders({configuration}) && WriteSettings(configuration);
    for (int size : WholeProcessExams) {
        const std::filesystem::path group = root / "Preguntas" / ("Examen" + std::to_string(size));
        ok = ok && MakeFolders({group});
        for (int q = 1; ok && q <= size; ++q)
            ok = WriteFile(group / FileName(q), QuestionFileBytes(q));
    }
    return ok;
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "Uso: quorvane_bench_make_bank CARPETA_DEL_PROGRAMA FICHERO.md "
                     "[CARPETA_DE_EXAMENES]\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path large = root / "Preguntas" / "Grande";
    const std::filesystem::path exam = root / "Preguntas" / "Examen";
    const std::filesystem::path configuration = root / "datos configuracion";
    if (!MakeFolders({large, exam, configuration}))
        return 1;

    bool ok = true;
    for (int q = 1; q <= LargeGroupFiles; ++q) {
        const std::string bytes = QuestionFileBytes(q);
        ok = ok && WriteFile(large / FileName(q), bytes);
        if (q <= ExamQuestions)
            ok = ok && WriteFile(exam / FileName(q), bytes);
    }
    ok = ok && WriteSettings(configuration);
    ok = ok && WriteFile(argv[2], Markdown());
    if (argc == 4)
        ok = ok && WriteExamsFolder(argv[3]);
    return ok ? 0 : 1;
}
