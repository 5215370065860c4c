// Runs the built quorvane-banco (and quorvane-examen, for the whole road from a source to a
// document) on program folders made here.

#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"
#include "support/zip_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path Banco = QUORVANE_BANCO_PATH;
const fs::path Examen = QUORVANE_EXAMEN_PATH;
const fs::path Samples = QUORVANE_INTERCHANGE_SAMPLES;

class QuorvaneBanco : public testing::Test {
protected:
    QuorvaneBanco() { fs::create_directories(folder()); }

    fs::path folder() const { return m_scratch.path() / "programa"; }

    FinishedProgram banco(std::vector<std::string> arguments) {
        arguments.push_back("--carpeta");
        arguments.push_back(folder().string());
        return RunProgram(Banco, arguments, m_scratch.path());
    }

    std::vector<std::string> groupFiles(const std::string& group) const {
        return FolderNames(folder() / "Preguntas" / group);
    }

    ScratchFolder m_scratch;
};

TEST_F(QuorvaneBanco, HelpAndVersionExitZero) {
    const FinishedProgram help = banco({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Uso: quorvane-banco importar FICHERO --grupo NOMBRE"),
              std::string::npos);
    EXPECT_NE(help.out.find("Estado de salida"), std::string::npos);
    const FinishedProgram version = banco({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quorvane-banco 1.00\n");
}

struct BadArguments {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

class QuorvaneBancoRefuses : public QuorvaneBanco,
                             public testing::WithParamInterface<BadArguments> {};

TEST_P(QuorvaneBancoRefuses, WithExitTwoAndASpanishMessage) {
    const FinishedProgram run = banco(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder() / "Preguntas"));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, QuorvaneBancoRefuses,
    testing::Values(
        BadArguments{"NoCommand", {}, "falta la orden"},
        BadArguments{"UnknownCommand", {"borrar"}, "orden desconocida"},
        BadArguments{"NoSource", {"importar", "--grupo", "G"}, "falta el fichero"},
        BadArguments{"NoGroup", {"importar", "a.gift"}, "falta --grupo"},
        BadArguments{"GroupWithSeparator", {"importar", "a.gift", "--grupo", "../x"}, "«/»"},
        BadArguments{"HiddenGroup", {"importar", "a.gift", "--grupo", ".x"}, "oculta"},
        BadArguments{"UnknownFormat",
                     {"importar", "a.gift", "--grupo", "G", "--formato", "csv"},
                     "gift, aiken o moodle"},
        BadArguments{"UnknownOption",
                     {"importar", "a.gift", "--grupo", "G", "--rapido"},
                     "opción desconocida"},
        BadArguments{
            "TwoSources", {"importar", "a.gift", "b.gift", "--grupo", "G"}, "argumento de más"},
        BadArguments{"MissingSourceFile",
                     {"importar", "no-existe.gift", "--grupo", "G"},
                     "no se puede leer «no-existe.gift»"},
        BadArguments{"ExportWithoutFormat",
                     {"exportar", "--grupo", "G", "--salida", "x"},
                     "falta --formato"},
        BadArguments{"ExportWithoutOutput",
                     {"exportar", "--grupo", "G", "--formato", "gift"},
                     "falta --salida"},
        BadArguments{"ExportOfNoGroup",
                     {"exportar", "--grupo", "G", "--formato", "gift", "--salida", "x"},
                     "no existe el grupo «G»"}),
    [](const testing::TestParamInfo<BadArguments>& info) { return info.param.name; });

struct SampleRow {
    const char* name;
    const char* file;
    const char* group;
    int imported;
    int skipped;
    std::vector<std::string> texts; // question texts the document must show
};

class SampleSource : public QuorvaneBanco, public testing::WithParamInterface<SampleRow> {};

// The whole road: a teacher's source becomes a group that the exam maker turns into a document.
TEST_P(SampleSource, ImportsIntoAGroupThatBecomesADocument) {
    const SampleRow& row = GetParam();
    const FinishedProgram run =
        banco({"importar", (Samples / row.file).string(), "--grupo", row.group});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(std::to_string(row.imported) + " preguntas importadas en el grupo «" +
                           row.group + "», " + std::to_string(row.skipped) + " omitida"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(groupFiles(row.group).size(), static_cast<std::size_t>(row.imported));

    const fs::path docx = m_scratch.path() / "examen.docx";
    const FinishedProgram exam = RunProgram(Examen,
                                            {"--carpeta", folder().string(), "--grupo", row.group,
                                             "--preguntas", "30", "--salida", docx.string()},
                                            m_scratch.path());
    ASSERT_EQ(exam.status, 0) << exam.err;
    const ZipArchive archive = ReadZip(ReadFile(docx));
    ASSERT_TRUE(archive.ok()) << archive.error;
    const ZipEntry* body = archive.find("word/document.xml");
    ASSERT_NE(body, nullptr);
    for (const std::string& text : row.texts)
        EXPECT_NE(body->data.find(text), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SampleSource,
    testing::Values(SampleRow{"Gift",
                              "historia.gift",
                              "Historia",
                              4,
                              2,
                              {"¿En qué año llegó Colón a América?", "Isabel I",
                               "La Constitución española vigente es de 1978.", "Verdadero"}},
                    SampleRow{"Aiken",
                              "geografia.txt",
                              "Geografía",
                              3,
                              0,
                              {"¿Qué río pasa por Sevilla?", "El Guadalquivir", "El Mulhacén"}},
                    SampleRow{"Moodle",
                              "ciencias.xml",
                              "Ciencias naturales",
                              3,
                              1,
                              {"¿Cuál es la fórmula química del agua?", "H2O",
                               "La ballena es un pez.", "La mitocondria"}}),
    [](const testing::TestParamInfo<SampleRow>& info) { return info.param.name; });

TEST_F(QuorvaneBanco, ReportsEachSkippedQuestionWithItsPlace) {
    const FinishedProgram run =
        banco({"importar", (Samples / "historia.gift").string(), "--grupo", "Historia"});
    EXPECT_NE(run.out.find("Omitida, línea 21 («Emparejar»): es una pregunta de emparejamiento"),
              std::string::npos)
        << run.out;
    EXPECT_NE(
        run.out.find("Omitida, línea 26 («Año del descubrimiento»): es una pregunta numérica"),
        std::string::npos)
        << run.out;
    const FinishedProgram xml =
        banco({"importar", (Samples / "ciencias.xml").string(), "--grupo", "Ciencias"});
    EXPECT_NE(xml.out.find("Aviso, línea 23 («Célula»): sus imágenes no se han importado"),
              std::string::npos)
        << xml.out;
}

TEST_F(QuorvaneBanco, ImportingTwiceKeepsTheFirstFilesAndAddsNewOnes) {
    const std::string source = (Samples / "geografia.txt").string();
    ASSERT_EQ(banco({"importar", source, "--grupo", "Geo"}).status, 0);
    const fs::path first = folder() / "Preguntas" / "Geo" / "geografia-0001.txt";
    const std::string before = ReadFile(first);
    ASSERT_EQ(banco({"importar", source, "--grupo", "Geo"}).status, 0);
    EXPECT_EQ(ReadFile(first), before);
    EXPECT_EQ(groupFiles("Geo").size(), 6u);
    EXPECT_EQ(groupFiles("Geo").back(), "geografia-0006.txt");
}

struct HostileSource {
    const char* name;
    const char* file;
    std::string bytes;
    const char* message;
};

class QuorvaneBancoHostile : public QuorvaneBanco,
                             public testing::WithParamInterface<HostileSource> {};

// A source that yields nothing, or that cannot be trusted, writes nothing and makes no folder.
TEST_P(QuorvaneBancoHostile, WritesNothingAndSaysWhy) {
    const fs::path source = m_scratch.path() / GetParam().file;
    WriteFile(source, GetParam().bytes);
    const FinishedProgram run = banco({"importar", source.string(), "--grupo", "Nuevo"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder() / "Preguntas" / "Nuevo"));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, QuorvaneBancoHostile,
    testing::Values(
        HostileSource{"EntityBomb", "bomba.xml",
                      "<!DOCTYPE quiz [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
                      "]><quiz><question type=\"multichoice\"><questiontext><text>&b;</text>"
                      "</questiontext></question></quiz>",
                      "DOCTYPE"},
        HostileSource{"UnbalancedBraces", "llaves.gift", "::A:: uno {=a ~b\n\n::B:: dos =a ~b}\n",
                      "no se ha importado ninguna pregunta"},
        HostileSource{"OnlyOtherKinds", "otras.gift", "¿Año? {#1492}\n\nEscribe {}\n",
                      "no se ha importado ninguna pregunta"},
        HostileSource{"Empty", "vacio.gift", "", "no se ha importado ninguna pregunta"},
        HostileSource{"BinaryBytes", "basura.bin",
                      std::string("\x7F"
                                  "ELF\0\x01{\xFF}\x00\x02",
                                  12),
                      "no se ha importado ninguna pregunta"},
        HostileSource{"UnknownFormat", "texto.txt", "nada que ver", "no se reconoce el formato"}),
    [](const testing::TestParamInfo<HostileSource>& info) { return info.param.name; });

TEST_F(QuorvaneBanco, AGigabyteSourceIsRefusedWithoutReadingIt) {
    const fs::path huge = m_scratch.path() / "enorme.gift";
    WriteFile(huge, "");
    fs::resize_file(huge, std::uintmax_t(1) << 30);
    const FinishedProgram run = banco({"importar", huge.string(), "--grupo", "Nuevo"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("64 MiB"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder() / "Preguntas"));
}

TEST_F(QuorvaneBanco, ExportsToStandardOutputForADashWithTheReportOnStandardError) {
    ASSERT_EQ(
        banco({"importar", (Samples / "historia.gift").string(), "--grupo", "Historia"}).status, 0);
    const FinishedProgram exported =
        banco({"exportar", "--grupo", "Historia", "--formato", "gift", "--salida", "-"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(exported.out.starts_with("$CATEGORY: $course$/Historia\n")) << exported.out;
    EXPECT_NE(exported.out.find("¿En qué año llegó Colón a América?"), std::string::npos);
    EXPECT_NE(exported.err.find("4 preguntas exportadas a la salida estándar"), std::string::npos)
        << exported.err;
    EXPECT_FALSE(fs::exists(m_scratch.path() / "-"));
}

TEST_F(QuorvaneBanco, ExportThenImportGivesTheGroupBack) {
    ASSERT_EQ(
        banco({"importar", (Samples / "historia.gift").string(), "--grupo", "Historia"}).status, 0);
    for (const char* format : {"gift", "aiken", "moodle"}) {
        const fs::path out = m_scratch.path() / (std::string("salida.") + format);
        const FinishedProgram exported = banco(
            {"exportar", "--grupo", "Historia", "--formato", format, "--salida", out.string()});
        ASSERT_EQ(exported.status, 0) << exported.err;
        EXPECT_NE(exported.out.find("4 preguntas exportadas"), std::string::npos) << exported.out;
        const std::string group = std::string("Vuelta ") + format;
        ASSERT_EQ(banco({"importar", out.string(), "--grupo", group, "--formato", format}).status,
                  0);
        const ProgramFolder programFolder(folder());
        const std::vector<std::string> before = ListQuestionFiles(programFolder, "Historia");
        const std::vector<std::string> after = ListQuestionFiles(programFolder, group);
        ASSERT_EQ(after.size(), before.size()) << format;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const QuestionFileContent a =
                ReadQuestionFile(programFolder.groupFolder("Historia") / before[i]);
            const QuestionFileContent b =
                ReadQuestionFile(programFolder.groupFolder(group) / after[i]);
            EXPECT_EQ(b.questionText, a.questionText) << format;
            EXPECT_EQ(b.answerLines, a.answerLines) << format;
        }
    }
}

TEST_F(QuorvaneBanco, AnExportThatCannotBeWrittenSaysWhyInSpanish) {
    ASSERT_EQ(
        banco({"importar", (Samples / "historia.gift").string(), "--grupo", "Historia"}).status, 0);
    const FinishedProgram device =
        banco({"exportar", "--grupo", "Historia", "--formato", "gift", "--salida", "/dev/null"});
    EXPECT_EQ(device.status, 2);
    EXPECT_NE(device.err.find("no se puede escribir «/dev/null»: no es un fichero regular"),
              std::string::npos)
        << device.err;
    const fs::path missing = m_scratch.path() / "no" / "salida.gift";
    const FinishedProgram folderMissing = banco(
        {"exportar", "--grupo", "Historia", "--formato", "gift", "--salida", missing.string()});
    EXPECT_EQ(folderMissing.status, 2);
    EXPECT_NE(folderMissing.err.find("»: No existe el fichero o el directorio"), std::string::npos)
        << folderMissing.err;
}

} // namespace
