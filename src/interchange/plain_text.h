#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The lines of a source text: a line ends at LF, CR LF or a lone CR (sources come from every
/// system); a line end at the very end adds no empty line.
std::vector<std::string_view> SplitSourceLines(std::string_view text);

/// Blanks and tabs cut from both ends.
std::string_view TrimBlanks(std::string_view text);

/// Plain text on one line, as a question file holds it: every line end, together with the blanks
/// around it, becomes one blank; every other control character (TAB aside) becomes a blank; blanks
/// at both ends are cut. Runs of blanks inside a line are kept.
std::string PlainOneLine(std::string_view text);

/// HTML reduced to its text on one line: tags dropped, entities decoded, every run of white
/// space (line ends and block boundaries included) one blank, ends cut. Scripts and styles give
/// no text. `hadImage` is set when the HTML shows an image, which no plain text can carry.
std::string HtmlToPlainText(std::string_view html, bool& hadImage);

/// Markdown reduced to plain text on one line: the emphasis and code marks, heading and quote
/// marks at the start of a line are dropped; links keep their text.
std::string MarkdownToPlainText(std::string_view markdown);

/// Every control character but TAB, CR and LF a blank: a source's lines as its readers see them,
/// so that a NUL or an escape character never hides a mark ("\0ANSWER: A").
std::string WithoutControlsKeepingLineEnds(std::string_view text);

/// Text for a format that writes one line per text: every control character (TAB aside) is a
/// blank, so that a lone LF kept inside a question file's line never splits it.
std::string WithoutControls(std::string_view text);
