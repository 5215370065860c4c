#pragma once

#include <array>
#include <string>
#include <vector>

/// One format row of the test screen: 0 to 2 title lines 1 to 3, 3 questions, 4 answers.
/// Rows 3 and 4 have no title text and no title choices.
struct FormatRow {
    std::string titleText;
    std::string fontName;
    std::string sizeText; ///< the size as the user wrote it, never converted
    bool bold = false;
    std::vector<std::string> titleChoices;
};

inline constexpr int FormatRowCount = 5;
inline constexpr int TitleRowCount = 3;
inline constexpr int QuestionsRow = 3;
inline constexpr int AnswersRow = 4;

using FormatRows = std::array<FormatRow, FormatRowCount>;
