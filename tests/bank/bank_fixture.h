#pragma once

#include "bank/random_source.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

/// The prefix followed by the number ("Q" and 3 give "Q3"). Built by appending: GCC 12 warns
/// falsely about "literal" + std::string&&.
inline std::string Numbered(std::string prefix, int k) {
    prefix += std::to_string(k);
    return prefix;
}

/// Lines joined with CR LF, each line ended.
inline std::string CrLfLines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out;
}

/// A question file: two ignored lines, the question, then the answers, each line CR LF ended.
inline std::string QuestionFileText(const std::string& question,
                                    const std::vector<std::string>& answers) {
    std::string out = "id\r\n\r\n";
    out += question;
    out += "\r\n";
    for (const std::string& answer : answers) {
        out += answer;
        out += "\r\n";
    }
    return out;
}

/// Hands out a fixed sequence of values and counts how many were taken. Taking more than it holds
/// throws, which ends the test as failed (a draw would otherwise go on for ever).
class FixedRandomSource final : public RandomSource {
public:
    explicit FixedRandomSource(std::vector<float> values) : m_values(std::move(values)) {}

    float next() override {
        if (m_taken >= m_values.size())
            throw std::out_of_range("more random values taken than the " +
                                    std::to_string(m_values.size()) + " given");
        return m_values[m_taken++];
    }

    std::size_t taken() const { return m_taken; }
    void append(std::initializer_list<float> values) { m_values.insert(m_values.end(), values); }

private:
    std::vector<float> m_values;
    std::size_t m_taken = 0;
};
