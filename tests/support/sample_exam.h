#pragma once

#include "bank/test_question.h"
#include "document/layout_options.h"
#include "settings/format_row.h"

#include <string>
#include <vector>

/// One exam with every kind of value the composer sends: three titles, two columns with a line
/// between, narrow margins, bold rows, a size with a decimal comma, texts with accents, a TAB, a
/// LF inside a question, quotes and backslashes, and characters outside Windows-1252 (which
/// must reach a word processor as UTF-16 unchanged).
struct SampleExam {
    std::vector<TestQuestion> questions;
    FormatRows rows;
    LayoutOptions layout;
};

inline SampleExam MakeSampleExam() {
    SampleExam exam;
    exam.rows[0] = {"Examen de Geografía", "Arial", "16", true, {}};
    exam.rows[1] = {"Primera evaluación — 2.º ESO", "Times New Roman", "12", false, {}};
    exam.rows[2] = {"Nombre: ____________", "Times New Roman", "10,5", false, {}};
    exam.rows[3] = {"", "Verdana", "11", true, {}};
    exam.rows[4] = {"", "Courier New", "10", false, {}};
    exam.layout = {true, true, true, false};
    exam.questions = {
        {1, "¿Cuál es la capital de Portugal?", {" Lisboa", " Oporto", " Coímbra"}, 0},
        {2, "Une con flechas:\n\"río\" \\ mar", {" Ebro\tMediterráneo", " Tajo\tAtlántico"}, 1},
        {3, "Ω, 日本 y “comillas” fuera de Windows-1252", {" Sí", " No"}, 0},
    };
    return exam;
}
