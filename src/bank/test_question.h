#pragma once

#include <string>
#include <vector>

/// One question of a built test, as the question view shows it and the composer reads it.
struct TestQuestion {
    /// 1-based position in the test.
    int number = 0;
    /// The question text (as edited, when read back from a view).
    std::string text;
    /// Display order; each item is " " + the answer line; at most 26.
    std::vector<std::string> answers;
};
