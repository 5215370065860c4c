#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// One part of a test of several groups: a group and the number of questions to draw from it.
struct SectionRequest {
    std::string group;
    std::int16_t questionCount = 0;
};

/// The user's choice of group and number of questions, one instance for the whole run.
/// The selection screen writes it; the test screen's load reads `SelectedGroup`; the question
/// draw may lower `QuestionCount` to the number of question files.
struct TestSelection {
    std::string SelectedGroup;      ///< empty at start
    std::int16_t QuestionCount = 0; ///< 0 at start
    /// The parts of a test of several groups, in their order; when there are any, the test is
    /// drawn from them (each under its group's name) and not from SelectedGroup.
    std::vector<SectionRequest> Parts{};
};
