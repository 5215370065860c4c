// The exam document: the composer alone into a counting recorder, and the whole path that the
// Word button and quorvane-examen take (compose, WordAutomation, the embedded word processor,
// the .docx written).

#include "bench_banks.h"
#include "bench_fixture.h"

#include "bank/program_folder.h"
#include "document/document_operations.h"
#include "document/exam_document_composer.h"
#include "document/layout_options.h"
#include "document/word_automation.h"
#include "document/wordprocessor/docx_writer.h"
#include "document/wordprocessor/word_application.h"
#include "settings/format_settings_store.h"
#include "support/recording_document_operations.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

/// The bank's saved format rows over the rows a new test screen starts with.
FormatRows LoadRows(const BenchBank& bank) {
    FormatRows rows;
    for (FormatRow& row : rows) {
        row.fontName = "Times New Roman";
        row.sizeText = "12";
    }
    rows[0].titleText = "Examen";
    const FormatSettingsStore store(ProgramFolder(bank.programFolder).configurationFolder());
    const auto loaded = store.loadAll();
    for (int r = 0; r < FormatRowCount; ++r) {
        if (loaded[r].titleText)
            rows[r].titleText = *loaded[r].titleText;
        if (loaded[r].fontName)
            rows[r].fontName = *loaded[r].fontName;
        if (loaded[r].sizeText)
            rows[r].sizeText = *loaded[r].sizeText;
        rows[r].titleChoices = loaded[r].titleChoices;
    }
    return rows;
}

void ComposeIntoCounter(benchmark::State& state, const BenchBank& bank) {
    const std::vector<TestQuestion> test = BuildBenchTest(bank);
    const FormatRows rows = LoadRows(bank);
    const LayoutOptions layout;
    std::size_t operations = 0;
    for (auto _ : state) {
        CountingDocumentOperations counter;
        ComposeExamDocument(test, rows, layout, counter);
        operations = counter.operations();
        benchmark::DoNotOptimize(operations);
    }
    CountTestSize(state, test);
    state.counters["operations"] = static_cast<double>(operations);
}

/// The embedded "Word.application" made through WordAutomation; on its release the handler
/// gets the documents it made.
WordAutomation::ApplicationFactory
EmbeddedApplication(std::function<void(const std::vector<wordprocessor::Document>&)> onRelease) {
    return [onRelease] {
        return wordprocessor::CreateWordApplication(
            [onRelease](const std::vector<wordprocessor::Document>& documents, bool) {
                onRelease(documents);
            });
    };
}

std::filesystem::path OutputPath(const BenchBank& bank) {
    return std::filesystem::temp_directory_path() /
           ("quorvane-bench-" + bank.label + "-" + std::to_string(::getpid()) + ".docx");
}

/// Each iteration makes one new document through the embedded "Word.application" and writes
/// it as a .docx, as quorvane-examen does.
void WholeDocumentPath(benchmark::State& state, const BenchBank& bank) {
    const std::vector<TestQuestion> test = BuildBenchTest(bank);
    const FormatRows rows = LoadRows(bank);
    const LayoutOptions layout;
    const std::filesystem::path output = OutputPath(bank);
    bool written = false;
    const auto createApplication =
        EmbeddedApplication([&](const std::vector<wordprocessor::Document>& documents) {
            written =
                !documents.empty() && wordprocessor::WriteDocx(documents.back(), output).replaced;
        });
    for (auto _ : state) {
        written = false;
        {
            WordAutomation automation(createApplication);
            ComposeExamDocument(test, rows, layout, automation);
        }
        if (!written) {
            state.SkipWithError("no .docx was written");
            break;
        }
    }
    std::error_code error;
    state.counters["docx_bytes"] = static_cast<double>(std::filesystem::file_size(output, error));
    std::filesystem::remove(output, error);
    CountTestSize(state, test);
}

/// The first part of the whole path: the document typed into the embedded word processor,
/// nothing written.
void TypeIntoWordProcessor(benchmark::State& state, const BenchBank& bank) {
    const std::vector<TestQuestion> test = BuildBenchTest(bank);
    const FormatRows rows = LoadRows(bank);
    const LayoutOptions layout;
    std::size_t paragraphs = 0;
    const auto createApplication =
        EmbeddedApplication([&](const std::vector<wordprocessor::Document>& documents) {
            paragraphs = documents.empty() ? 0 : documents.back().paragraphs.size();
        });
    for (auto _ : state) {
        WordAutomation automation(createApplication);
        ComposeExamDocument(test, rows, layout, automation);
    }
    state.counters["paragraphs"] = static_cast<double>(paragraphs);
    CountTestSize(state, test);
}

/// The second part: the finished document written as a .docx.
void WriteExamDocx(benchmark::State& state, const BenchBank& bank) {
    const std::vector<TestQuestion> test = BuildBenchTest(bank);
    const FormatRows rows = LoadRows(bank);
    std::vector<wordprocessor::Document> made;
    {
        WordAutomation automation(EmbeddedApplication(
            [&](const std::vector<wordprocessor::Document>& documents) { made = documents; }));
        ComposeExamDocument(test, rows, LayoutOptions{}, automation);
    }
    if (made.empty()) {
        state.SkipWithError("the word processor made no document");
        return;
    }
    const std::filesystem::path output = OutputPath(bank);
    for (auto _ : state) {
        if (!wordprocessor::WriteDocx(made.back(), output).replaced) {
            state.SkipWithError("no .docx was written");
            break;
        }
    }
    std::error_code error;
    std::filesystem::remove(output, error);
    CountTestSize(state, test);
}

void Register(const std::vector<BenchBank>& banks) {
    for (const BenchBank& bank : banks) {
        benchmark::RegisterBenchmark(("ComposeExamDocument/" + bank.label).c_str(),
                                     ComposeIntoCounter, bank)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("DocumentPath/" + bank.label).c_str(), WholeDocumentPath,
                                     bank)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("TypeIntoWordProcessor/" + bank.label).c_str(),
                                     TypeIntoWordProcessor, bank)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("WriteDocx/" + bank.label).c_str(), WriteExamDocx, bank)
            ->Unit(benchmark::kMillisecond);
    }
}

const bool registered = AddBenchRegistration(Register);

} // namespace
