#pragma once

#include "test_question.h"
#include "test_selection.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ProgramFolder;
class RandomSource;

/// The most versions of one test: one letter each, A to Z.
inline constexpr int MaxTestVersions = 26;

/// Draws every section from its group, in order, as the test screen draws a test: the picks of
/// a section (lowered to its number of files when larger), then one answer order per question,
/// before the next section's picks. The questions of a section come from distinct files; each
/// section's heading is its group's name as text (a folder named in Windows-1252 bytes decoded,
/// as the screens show it); the numbers run on across the sections. A group that cannot be
/// listed gives a section without questions.
SectionedTest BuildTestSections(RandomSource& random, const ProgramFolder& folder,
                                std::span<const SectionRequest> requests);

/// The versions of a test: version A is `drawn` as it is (edited texts included), and every
/// further version puts the questions of each section in an order of its own (they never leave
/// their section) and the answers of each question in an order of its own, pinned answers in
/// their places; every `rightAnswer` follows its answer, and the numbers are the places in the
/// version. Random values are taken version by version, and within a version section by
/// section: the question order of the section, then one answer order per question in the
/// version's order. A version just like an earlier one (A included) is drawn again, as long as
/// the test allows as many different versions as asked for; otherwise versions repeat once every
/// different one has been given. `versionCount` below 1 is taken as 1 (nothing drawn), above 26
/// as 26.
std::vector<SectionedTest> DrawTestVersions(RandomSource& random, SectionedTest drawn,
                                            int versionCount);

/// How many different versions the test allows, counted up to `enough`: the orders of the
/// questions within each section times the orders of every question's answers that are not
/// pinned. Below `enough`, that many versions are all different and the rest repeat them.
long long DifferentVersionsUpTo(const SectionedTest& test, long long enough);

/// The letter of a version: "A" for 0, up to "Z" for 25.
std::string VersionLetter(int version);
