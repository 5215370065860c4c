// The record of what WordAutomation sends for one whole exam, kept as a fixture. The Windows
// tests compare the record that a stand-in automation server gets through COM with this same
// file, so both platforms are held to one sequence of members and values.
#include "document/exam_document_composer.h"
#include "document/word_automation.h"

#include "support/recording_automation.h"
#include "support/sample_exam.h"
#include "support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(AutomationRecord, TheSampleExamSendsExactlyTheRecordedMembersAndValues) {
    auto session = std::make_shared<AutomationSession>();
    WordAutomation word(
        [session] { return std::make_shared<RecordingAutomationObject>(session, ""); });
    const SampleExam exam = MakeSampleExam();
    ComposeExamDocument(exam.questions, exam.rows, exam.layout, word);
    EXPECT_EQ(session->alive, 0);

    const std::filesystem::path fixture =
        std::filesystem::path(QUORVANE_FIXTURES_DIR) / "sample_exam_automation.txt";
    // QUORVANE_WRITE_FIXTURES=1 writes the record anew after a deliberate change.
    if (const char* write = std::getenv("QUORVANE_WRITE_FIXTURES"); write && *write == '1') {
        std::string text;
        for (const std::string& line : session->log)
            text += line + "\n";
        WriteFile(fixture, text);
    }
    const std::optional<std::string> recorded = TryReadFile(fixture);
    ASSERT_TRUE(recorded) << fixture;
    EXPECT_THAT(session->log, ::testing::ElementsAreArray(Lines(*recorded)));
}

} // namespace
