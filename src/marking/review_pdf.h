#pragma once

#include <filesystem>
#include <string>

struct MarkingResult;

/// Writes the review: for every sheet, each of its pages as scanned, with every circle that
/// matters outlined (green a right mark, red a wrong one, orange a doubtful one, blue dashed the
/// right answer where it was not marked) and a line above with the sheet, the student's number
/// and name and the mark; then the pages that were not read, each with why. The scans are
/// loaded again, one at a time. The file is replaced safely. Empty, or why not (Spanish).
std::string WriteReviewPdf(const MarkingResult& result, const std::filesystem::path& path);
