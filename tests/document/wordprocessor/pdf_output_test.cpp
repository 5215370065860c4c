#include "document/wordprocessor/pdf_output.h"

#include "support/scoped_environment.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace wordprocessor;

namespace {

/// A machine in a scratch folder: a temporary folder of its own ($TMPDIR), a folder for the
/// output holding an older exam, and a stand-in for LibreOffice on the search path.
class PdfOutput : public testing::Test {
protected:
    PdfOutput() : m_tmpdir("TMPDIR", (m_scratch.path() / "tmp").string()) {
        fs::create_directories(m_scratch.path() / "tmp");
        fs::create_directories(bin());
        fs::create_directories(outputFolder());
        WriteFile(output(), "examen anterior");
    }

    fs::path bin() const { return m_scratch.path() / "bin"; }
    fs::path outputFolder() const { return m_scratch.path() / "salida"; }
    fs::path output() const { return outputFolder() / "examen.pdf"; }
    fs::path ran() const { return m_scratch.path() / "ejecutado"; }
    fs::path childFile() const { return m_scratch.path() / "hijo"; }

    /// A stand-in soffice: notes that it ran, then does `body` with $out the --outdir folder.
    void converter(const std::string& body) const {
        const fs::path program = bin() / "soffice";
        std::ofstream(program, std::ios::binary)
            << "#!/bin/sh\n"
               "out=''; prev=''\n"
               "for a in \"$@\"; do if [ \"$prev\" = --outdir ]; then out=\"$a\"; fi; prev=\"$a\"; "
               "done\n"
               "touch '"
            << ran().string() << "'\n"
            << body << "\n";
        fs::permissions(program, fs::perms::owner_all);
    }

    PdfResult write(std::chrono::seconds limit = PdfConversionLimit) const {
        const auto docx = [](const fs::path& path) {
            WriteFile(path, "PK documento");
            return ReplaceResult{true, FileProblem::None, {}};
        };
        return WritePdf(docx, output(), bin().string(), limit);
    }

    /// Nothing of a conversion is left: no temporary folder, nothing beside the output.
    void expectNothingLeft() const {
        EXPECT_EQ(FolderNames(m_scratch.path() / "tmp"), std::vector<std::string>{});
        EXPECT_EQ(FolderNames(outputFolder()), std::vector<std::string>{"examen.pdf"});
    }

    ScratchFolder m_scratch;
    ScopedEnvironment m_tmpdir;
};

TEST_F(PdfOutput, WritesThePdfThatTheConverterMade) {
    converter("printf '%%PDF-1.7 examen' > \"$out/examen.pdf\"");
    const PdfResult result = write();
    EXPECT_TRUE(result.written()) << PdfProblemText(result);
    EXPECT_EQ(ReadFile(output()), "%PDF-1.7 examen");
    expectNothingLeft();
}

struct FailureCase {
    const char* name;
    std::string body;
    PdfProblem problem;
    std::string text;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class PdfOutputFailure : public PdfOutput, public testing::WithParamInterface<FailureCase> {};

TEST_P(PdfOutputFailure, SaysWhyAndLeavesTheOutputAndNothingElse) {
    const FailureCase& c = GetParam();
    converter(c.body);
    const PdfResult result = write(std::chrono::seconds(1));
    EXPECT_EQ(result.problem, c.problem);
    EXPECT_EQ(PdfProblemText(result), c.text);
    EXPECT_EQ(ReadFile(output()), "examen anterior");
    expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PdfOutputFailure,
    testing::Values(
        FailureCase{"ExitStatus", "exit 3", PdfProblem::ConverterFailed,
                    "LibreOffice no ha podido convertir el examen a PDF"},
        FailureCase{"NoPdfMade", "exit 0", PdfProblem::ConverterFailed,
                    "LibreOffice no ha podido convertir el examen a PDF"},
        FailureCase{"NotAPdf", "printf 'hola' > \"$out/examen.pdf\"", PdfProblem::NotAPdf,
                    "LibreOffice no ha hecho un PDF: lo que ha escrito no empieza por «%PDF-»"},
        // As LibreOffice does, it makes a temporary folder of its own in $TMPDIR.
        FailureCase{"TimedOut", "mkdir \"$TMPDIR/lu1234.tmp\"\nsleep 1000", PdfProblem::TimedOut,
                    "LibreOffice ha tardado más de 1 s en convertir el examen a PDF y se ha "
                    "parado"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfOutput, AtTheTimeOutTheConvertersChildrenAreStoppedToo) {
    converter("sleep 1000 &\necho $! > '" + childFile().string() + "'\nsleep 1000");
    EXPECT_EQ(write(std::chrono::seconds(1)).problem, PdfProblem::TimedOut);
    ASSERT_TRUE(fs::exists(childFile()));
    const std::string child =
        "/proc/" + ReadFile(childFile()).substr(0, ReadFile(childFile()).find('\n'));
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        const std::optional<std::string> stat = TryReadFile(child + "/stat");
        gone = !stat || stat->find(") Z ") != std::string::npos;
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the converter's child outlived the time-out";
    expectNothingLeft();
}

TEST_F(PdfOutput, AnOutputThatCannotBeWrittenIsFoundBeforeConverting) {
    converter("printf '%%PDF-1.7' > \"$out/examen.pdf\"");
    const auto docx = [](const fs::path& path) {
        WriteFile(path, "PK");
        return ReplaceResult{true, FileProblem::None, {}};
    };
    const fs::path missing = m_scratch.path() / "no existe" / "examen.pdf";
    PdfResult result = WritePdf(docx, missing, bin().string());
    EXPECT_EQ(result.problem, PdfProblem::OutputNotWritable);
    EXPECT_EQ(PdfProblemText(result), "no se puede escribir «" + missing.string() +
                                          "»: No existe el fichero o el directorio");
    result = WritePdf(docx, outputFolder(), bin().string());
    EXPECT_EQ(result.problem, PdfProblem::OutputNotWritable);
    EXPECT_EQ(PdfProblemText(result),
              "no se puede escribir «" + outputFolder().string() + "»: Es un directorio");
    EXPECT_FALSE(fs::exists(ran())) << "the converter ran for an output that cannot be written";
    expectNothingLeft();
}

TEST_F(PdfOutput, ADocumentThatCannotBeWrittenGivesTheSystemsReason) {
    converter("printf '%%PDF-1.7' > \"$out/examen.pdf\"");
    const auto full = [](const fs::path&) {
        return ReplaceResult{false, FileProblem::CannotWrite,
                             std::make_error_code(std::errc::no_space_on_device)};
    };
    const PdfResult result = WritePdf(full, output(), bin().string());
    EXPECT_EQ(result.problem, PdfProblem::DocxNotWritten);
    const std::string text = PdfProblemText(result);
    EXPECT_EQ(text.rfind("no se puede escribir el documento en la carpeta temporal «" +
                             (m_scratch.path() / "tmp" / "quorvane-").string(),
                         0),
              0u)
        << text;
    EXPECT_TRUE(text.ends_with("»: No queda espacio en el dispositivo")) << text;
    EXPECT_FALSE(fs::exists(ran()));
    expectNothingLeft();
}

TEST_F(PdfOutput, AReadOnlyTemporaryFolderGivesTheSystemsReason) {
    if (RunningAsRoot())
        GTEST_SKIP() << "root writes into read-only folders";
    converter("printf '%%PDF-1.7' > \"$out/examen.pdf\"");
    fs::permissions(m_scratch.path() / "tmp", fs::perms::owner_read | fs::perms::owner_exec);
    const PdfResult result = write();
    fs::permissions(m_scratch.path() / "tmp", fs::perms::owner_all);
    EXPECT_EQ(result.problem, PdfProblem::NoTemporaryFolder);
    EXPECT_EQ(PdfProblemText(result), "no se puede crear una carpeta temporal para hacer el PDF "
                                      "en «" +
                                          (m_scratch.path() / "tmp").string() +
                                          "»: Permiso denegado");
}

TEST_F(PdfOutput, RemovesTheTemporaryFoldersThatEarlierRunsLeftADayAgo) {
    const fs::path tmp = m_scratch.path() / "tmp";
    WriteFile(tmp / "quorvane-abc123" / "perfil" / "user" / "registro.xcu", "x");
    WriteFile(tmp / "quorvane-def456" / "examen.docx", "x");
    WriteFile(tmp / "otro-abc123" / "f", "x");
    fs::last_write_time(tmp / "quorvane-abc123",
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
    fs::last_write_time(tmp / "otro-abc123",
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
    // Even a run that writes nothing, for lack of LibreOffice, clears them away.
    const PdfResult result = write();
    EXPECT_EQ(result.problem, PdfProblem::NoConverter);
    EXPECT_EQ(FolderNames(tmp), (std::vector<std::string>{"otro-abc123", "quorvane-def456"}));
}

} // namespace
