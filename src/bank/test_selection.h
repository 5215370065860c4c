#pragma once

#include <cstdint>
#include <string>

/// The user's choice of group and number of questions, one instance for the whole run.
/// The selection screen writes it; the test screen's load reads `SelectedGroup`; the question
/// draw may lower `QuestionCount` to the number of question files.
struct TestSelection {
    std::string SelectedGroup;      ///< empty at start
    std::int16_t QuestionCount = 0; ///< 0 at start
};
