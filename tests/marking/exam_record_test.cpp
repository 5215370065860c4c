#include "marking/exam_record.h"

#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>

using nlohmann::json;

namespace {

ExamRecord sampleRecord() {
    ExamRecord record;
    record.exam = "3f9a2c1d07b4e6a8";
    record.title = "Historia\n2º de ESO";
    record.paper = PaperA4;
    record.versions = {{"A",
                        {{1, "Historia/003.txt", "abcd", 'b'},
                         {2, "Historia/010.txt", "abc", std::nullopt},
                         {3, "Historia/011.txt", "", std::nullopt}}},
                       {"B",
                        {{1, "Historia/010.txt", "abc", 'c'},
                         {2, "Historia/003.txt", "abcd", 'a'},
                         {3, "Historia/011.txt", "", std::nullopt}}}};
    const std::vector<int> answers = {4, 3, 0};
    for (const RecordVersion& v : record.versions) {
        std::vector<int> counts;
        for (const RecordQuestion& q : v.questions)
            counts.push_back(int(q.letters.size()));
        for (SheetPage& page : LaySheetPages({}, counts, v.letter))
            record.pages.push_back(std::move(page));
    }
    record.pages.push_back(LaySheetPages({PaperA4, 8, true}, answers, "A", std::string("0042"),
                                         std::string("Núñez Ruiz, Ana"))[0]);
    return record;
}

TEST(WriteExamRecord, NamesEveryFieldAsOtherProgramsReadThem) {
    const json root = json::parse(WriteExamRecord(sampleRecord()));
    EXPECT_EQ(root["formato"], 1);
    EXPECT_EQ(root["examen"], "3f9a2c1d07b4e6a8");
    EXPECT_EQ(root["titulo"], "Historia\n2º de ESO");
    EXPECT_EQ(root["papel_mm"], json({210.0, 297.0}));
    const json& question = root["versiones"][0]["preguntas"][0];
    EXPECT_EQ(root["versiones"][0]["letra"], "A");
    EXPECT_EQ(question, json({{"numero", 1},
                              {"fichero", "Historia/003.txt"},
                              {"letras", "abcd"},
                              {"correcta", "b"}}));
    EXPECT_TRUE(root["versiones"][0]["preguntas"][1]["correcta"].is_null());
    EXPECT_EQ(root["versiones"][1]["preguntas"][0]["correcta"], "c");

    const json& page = root["paginas"][0];
    std::set<std::string> keys;
    for (const auto& [key, value] : page.items())
        keys.insert(key);
    EXPECT_EQ(keys, (std::set<std::string>{"version", "pagina", "paginas_hoja", "alumno",
                                           "nombre_alumno", "marcas", "qr", "nombre",
                                           "cifras_escritas", "numero", "filas", "casillas"}));
    EXPECT_EQ(page["version"], "A");
    EXPECT_EQ(page["pagina"], 1);
    EXPECT_TRUE(page["alumno"].is_null());
    ASSERT_EQ(page["marcas"].size(), 4u);
    EXPECT_EQ(page["marcas"][0], json({{"x", 11.0}, {"y", 11.0}, {"lado", 6.0}}));
    ASSERT_EQ(page["casillas"].size(), 7u) << "4 answers and 3, none for the third question";
    const json& circle = page["casillas"][1];
    EXPECT_EQ(circle["pregunta"], 1);
    EXPECT_EQ(circle["letra"], "b");
    EXPECT_TRUE(circle["x"].is_number() && circle["y"].is_number());
    EXPECT_EQ(circle["radio"], 1.9);
    ASSERT_EQ(page["numero"].size(), 80u);
    EXPECT_EQ(page["numero"][13]["cifra"], 2);
    EXPECT_EQ(page["numero"][13]["valor"], 3);
    EXPECT_EQ(page["filas"][2]["pregunta"], 3);
    EXPECT_TRUE(page["filas"][2]["anular"]["lado"].is_number());

    const json& personal = root["paginas"].back();
    EXPECT_EQ(personal["alumno"], "0042");
    EXPECT_EQ(personal["nombre_alumno"], "Núñez Ruiz, Ana");
    EXPECT_TRUE(personal["numero"].empty());
}

TEST(ReadExamRecord, GivesBackTheRecordThatWasWritten) {
    const ExamRecord record = sampleRecord();
    const ExamRecordReading reading = ReadExamRecord(WriteExamRecord(record));
    ASSERT_TRUE(reading.record) << reading.error;
    EXPECT_EQ(*reading.record, record);
    EXPECT_EQ(reading.record->version("B"), &reading.record->versions[1]);
    EXPECT_EQ(reading.record->version("C"), nullptr);
}

TEST(ReadExamRecord, TakesARecordWithoutTitle) {
    json root = json::parse(WriteExamRecord(sampleRecord()));
    root.erase("titulo");
    const ExamRecordReading reading = ReadExamRecord(root.dump());
    ASSERT_TRUE(reading.record) << reading.error;
    EXPECT_EQ(reading.record->title, "");
}

struct BadRecord {
    const char* name;
    std::function<void(json&)> spoil;
    const char* reason; // a piece of the message
};

class ReadBadRecord : public testing::TestWithParam<BadRecord> {};

TEST_P(ReadBadRecord, RefusesItNamingTheField) {
    json root = json::parse(WriteExamRecord(sampleRecord()));
    GetParam().spoil(root);
    const ExamRecordReading reading = ReadExamRecord(root.dump());
    EXPECT_FALSE(reading.record);
    EXPECT_NE(reading.error.find(GetParam().reason), std::string::npos) << reading.error;
}

json& page0(json& r) {
    return r["paginas"][0];
}

const BadRecord BadRecords[] = {
    {"NotAnObject", [](json& r) { r = json::array(); }, "debe ser un objeto JSON"},
    {"OtherFormat", [](json& r) { r["formato"] = 2; }, "formato"},
    {"FormatAsText", [](json& r) { r["formato"] = "1"; }, "formato"},
    {"NoExam", [](json& r) { r.erase("examen"); }, "falta el campo \"examen\""},
    {"ExamNotHex", [](json& r) { r["examen"] = "../../etc"; }, "examen: debe ser"},
    {"ExamUpperCase", [](json& r) { r["examen"] = "3F9A2C1D"; }, "examen: debe ser"},
    {"PaperOneSize", [](json& r) { r["papel_mm"] = {210}; }, "papel_mm: debe tener dos"},
    {"PaperTiny",
     [](json& r) {
         r["papel_mm"] = {210, 3};
     },
     "papel_mm[1]"},
    {"PaperText",
     [](json& r) {
         r["papel_mm"] = {"210", 297};
     },
     "papel_mm[0]"},
    {"NoVersions", [](json& r) { r["versiones"] = json::array(); }, "versiones: no hay"},
    {"VersionsNotAList", [](json& r) { r["versiones"] = json::object(); },
     "versiones: debe ser una lista"},
    {"VersionLowerCase", [](json& r) { r["versiones"][0]["letra"] = "a"; }, "versiones[0].letra"},
    {"VersionTwice", [](json& r) { r["versiones"][1]["letra"] = "A"; },
     "versiones[1].letra: la versión A ya"},
    {"QuestionSkipped", [](json& r) { r["versiones"][0]["preguntas"][1]["numero"] = 3; },
     "versiones[0].preguntas[1].numero"},
    {"QuestionNumberHuge", [](json& r) { r["versiones"][0]["preguntas"][1]["numero"] = 1e30; },
     "versiones[0].preguntas[1].numero: debe ser un número entero"},
    {"LettersOutOfOrder", [](json& r) { r["versiones"][0]["preguntas"][0]["letras"] = "abd"; },
     "versiones[0].preguntas[0].letras"},
    {"RightNotAnAnswer", [](json& r) { r["versiones"][0]["preguntas"][0]["correcta"] = "e"; },
     "versiones[0].preguntas[0].correcta"},
    {"RightEmpty", [](json& r) { r["versiones"][0]["preguntas"][0]["correcta"] = ""; },
     "versiones[0].preguntas[0].correcta"},
    {"NoFile", [](json& r) { r["versiones"][0]["preguntas"][0].erase("fichero"); },
     "versiones[0].preguntas[0]: falta el campo \"fichero\""},
    {"PageOfUnknownVersion", [](json& r) { page0(r)["version"] = "Q"; },
     "paginas[0].version: el registro no tiene la versión \"Q\""},
    {"PageBeyondTheSheet", [](json& r) { page0(r)["pagina"] = 2; }, "paginas[0].pagina"},
    {"ThreeMarks", [](json& r) { page0(r)["marcas"].erase(3); },
     "paginas[0].marcas: debe haber cuatro"},
    {"MarkOffThePaper", [](json& r) { page0(r)["marcas"][3]["x"] = 211; },
     "paginas[0].marcas[3].x"},
    {"CircleOffThePaper", [](json& r) { page0(r)["casillas"][2]["y"] = -1; },
     "paginas[0].casillas[2].y"},
    {"CircleWithoutRadius", [](json& r) { page0(r)["casillas"][2]["radio"] = 0; },
     "paginas[0].casillas[2].radio"},
    {"CircleOfNoAnswer", [](json& r) { page0(r)["casillas"][6]["letra"] = "d"; },
     "paginas[0].casillas[6].letra: \"d\" no es una respuesta de la pregunta 2"},
    {"CircleOfNoQuestion", [](json& r) { page0(r)["casillas"][0]["pregunta"] = 4; },
     "paginas[0].casillas[0].pregunta"},
    {"CircleTwice", [](json& r) { page0(r)["casillas"][1]["letra"] = "a"; },
     "paginas[0].casillas[1]: la respuesta a de la pregunta 1 ya"},
    {"StudentAsNumber", [](json& r) { page0(r)["alumno"] = 42; }, "paginas[0].alumno"},
    {"DigitValueTen", [](json& r) { page0(r)["numero"][0]["valor"] = 10; },
     "paginas[0].numero[0].valor"},
    {"DigitTwice", [](json& r) { page0(r)["numero"][1]["valor"] = 0; },
     "paginas[0].numero[1]: la cifra 1"},
    {"RowOfNoQuestion", [](json& r) { page0(r)["filas"][0]["pregunta"] = 0; },
     "paginas[0].filas[0].pregunta"},
    {"RowWithoutVoidBox", [](json& r) { page0(r)["filas"][0].erase("anular"); },
     "paginas[0].filas[0]: falta el campo \"anular\""},
    {"NameBoxNotAnObject", [](json& r) { page0(r)["nombre"] = 5; },
     "paginas[0].nombre: debe ser un objeto"},
    {"PagesNotAList", [](json& r) { r["paginas"] = "A"; }, "paginas: debe ser una lista"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadBadRecord, testing::ValuesIn(BadRecords),
                         [](const testing::TestParamInfo<BadRecord>& info) {
                             return info.param.name;
                         });

TEST(ReadExamRecord, RefusesTextThatIsNotJson) {
    for (const char* text : {"", "{", "{\"formato\": 1,}", "\xFF\xFE{}"}) {
        const ExamRecordReading reading = ReadExamRecord(text);
        EXPECT_FALSE(reading.record) << text;
        EXPECT_EQ(reading.error, "el registro no es JSON válido") << text;
    }
}

TEST(ReadExamRecordFile, ReadsAWrittenFileAndRefusesAMissingOrHugeOne) {
    ScratchFolder folder;
    const ExamRecord record = sampleRecord();
    WriteFile(folder.path() / "examen.quorvane.json", WriteExamRecord(record));
    const ExamRecordReading reading = ReadExamRecordFile(folder.path() / "examen.quorvane.json");
    ASSERT_TRUE(reading.record) << reading.error;
    EXPECT_EQ(*reading.record, record);

    EXPECT_EQ(ReadExamRecordFile(folder.path() / "no.json").error,
              "no se puede leer el registro del examen");
    // A sparse file: no disk is used for its size.
    const auto huge = folder.path() / "enorme.json";
    WriteFile(huge, "{");
    std::filesystem::resize_file(huge, (128u << 20) + 1);
    EXPECT_NE(ReadExamRecordFile(huge).error.find("demasiado grande"), std::string::npos);
}

TEST(NewExamId, GivesSixteenHexDigitsThatDifferEachTime) {
    const std::string first = NewExamId();
    EXPECT_EQ(first.size(), 16u);
    EXPECT_TRUE(IsExamId(first));
    EXPECT_NE(NewExamId(), first);
    EXPECT_FALSE(IsExamId("3f9a2c1"));
    EXPECT_FALSE(IsExamId("3f9a2c1g"));
}

} // namespace
