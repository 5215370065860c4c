#include "common/option_scanner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct ScanCase {
    const char* name;
    std::vector<std::string_view> arguments;
    std::string seen; ///< what the handlers were given, in order, then "!" and the problem if any
};

class OptionScannerCases : public testing::TestWithParam<ScanCase> {};

// A scanner as the programs make one: two flags, two options with a value (one refuses an empty
// value), and bare arguments taken up to two.
TEST_P(OptionScannerCases, HandsEveryArgumentToItsHandlerInOrderOrSaysWhatIsWrong) {
    std::string seen;
    int bare = 0;
    OptionScanner options(" (véase --help)");
    options.flag("--clave", [&] { seen += "[clave]"; });
    bool columns = false;
    options.flag("--dos-columnas", columns);
    options.value("--grupo", [&](std::string_view group) -> OptionProblem {
        seen += "[grupo=" + std::string(group) + "]";
        return std::nullopt;
    });
    options.value("--carpeta", [&](std::string_view folder) -> OptionProblem {
        if (folder.empty())
            return "--carpeta necesita una carpeta";
        seen += "[carpeta=" + std::string(folder) + "]";
        return std::nullopt;
    });
    std::optional<std::filesystem::path> output;
    options.path("--salida", output, "--salida necesita un nombre de fichero");
    options.bareArguments([&](std::string_view argument) -> OptionProblem {
        if (++bare > 2)
            return options.strayArgument(argument);
        seen += "[" + std::string(argument) + "]";
        return std::nullopt;
    });
    if (const OptionProblem wrong = options.scan(GetParam().arguments))
        seen += "!" + *wrong;
    if (columns)
        seen += "[dos-columnas]";
    if (output)
        seen += "[salida=" + output->string() + "]";
    EXPECT_EQ(seen, GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(
    Scans, OptionScannerCases,
    testing::Values(
        ScanCase{"Nothing", {}, ""},
        ScanCase{"AFlagAndAValue", {"--clave", "--grupo", "Historia"}, "[clave][grupo=Historia]"},
        ScanCase{"AValueAfterEquals", {"--grupo=Historia:5"}, "[grupo=Historia:5]"},
        ScanCase{"AnEqualsInsideTheValue", {"--grupo=a=b"}, "[grupo=a=b]"},
        ScanCase{
            "EachValueInTurnTheLastOneLast", {"--grupo", "a", "--grupo=b"}, "[grupo=a][grupo=b]"},
        ScanCase{"TheNextArgumentWhateverItIs",
                 {"--grupo", "-1", "--grupo", "--clave"},
                 "[grupo=-1][grupo=--clave]"},
        ScanCase{"AFlagIntoABool", {"--dos-columnas"}, "[dos-columnas]"},
        ScanCase{"APathTheLastOneLast",
                 {"--salida", "a.docx", "--salida=Exámenes/b.docx"},
                 "[salida=Exámenes/b.docx]"},
        ScanCase{"AnEmptyPath", {"--salida="}, "!--salida necesita un nombre de fichero"},
        ScanCase{"BareArgumentsADashAmongThem", {"examen", "-"}, "[examen][-]"},
        ScanCase{"AnEmptyBareArgument", {""}, "[]"},
        ScanCase{"AHandlersProblemStopsTheScan",
                 {"--carpeta=", "--clave"},
                 "!--carpeta necesita una carpeta"},
        ScanCase{"NoValueAtTheEnd",
                 {"--clave", "--grupo"},
                 "[clave]!falta el valor de la opción --grupo"},
        ScanCase{"AFlagGivenAValue", {"--clave=sí"}, "!la opción --clave no lleva valor"},
        ScanCase{"AnEmptyValueForAFlag",
                 {"--dos-columnas="},
                 "!la opción --dos-columnas no lleva valor"},
        ScanCase{"AnUnknownOptionWithTheHint",
                 {"--colores", "--clave"},
                 "!opción desconocida: --colores (véase --help)"},
        ScanCase{"AnUnknownOptionNamedWithoutItsValue",
                 {"--colores=rojo"},
                 "!opción desconocida: --colores (véase --help)"},
        ScanCase{"AShortUnknownOption", {"-x"}, "!opción desconocida: -x (véase --help)"},
        ScanCase{
            "ADoubleDashIsNoEndOfOptions", {"--", "a"}, "!opción desconocida: -- (véase --help)"},
        ScanCase{"APrefixIsNoOption", {"--gru", "a"}, "!opción desconocida: --gru (véase --help)"},
        ScanCase{"OneBareArgumentTooMany",
                 {"a", "b", "c"},
                 "[a][b]!argumento de más: c (véase --help)"}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(OptionScanner, WithoutAPlaceForBareArgumentsEachIsOneTooMany) {
    OptionScanner options;
    options.flag("--clave", [] {});
    EXPECT_EQ(options.scan(std::vector<std::string_view>{"--clave"}), std::nullopt);
    EXPECT_EQ(options.scan(std::vector<std::string_view>{"examen.docx"}),
              OptionProblem("argumento de más: examen.docx"));
}

TEST(OptionScanner, AsksFindsAnyOfTheNamesWholeAnywhere) {
    const std::vector<std::string_view> arguments = {"--grupo", "-h", "--versión"};
    EXPECT_TRUE(OptionScanner::Asks(arguments, {"--help", "-h"}));
    EXPECT_FALSE(OptionScanner::Asks(arguments, {"--version"}));
    EXPECT_FALSE(OptionScanner::Asks(std::vector<std::string_view>{"--help=1"}, {"--help"}));
    EXPECT_FALSE(OptionScanner::Asks({}, {"--help"}));
}

} // namespace
