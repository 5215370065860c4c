#pragma once

#include <string>
#include <vector>

/// One question of a built test, as the question view shows it and the composer reads it.
struct TestQuestion {
    int number = 0;   ///< 1-based position in the test
    std::string text; ///< the question text (as edited, when read back from a view)
    std::vector<std::string>
        answers; ///< display order; each item is " " + the answer line; at most 26
};
