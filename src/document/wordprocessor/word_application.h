#pragma once

#include "desktop_handoff.h"
#include "document/automation/object.h"
#include "document_model.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace wordprocessor {

/// Called once when the last reference to the application goes: the documents it made (none
/// when no document was added), and whether it had been made visible.
using ReleaseHandler = std::function<void(const std::vector<Document>& documents, bool visible)>;

/// A new embedded word processor application, reached by member name as Word's is, with its
/// own set of documents. Members (names in any ASCII case):
///   "Documents" -> "Add"();  "Visible" = flag;
///   "Selection" -> "PageSetup" -> "TextColumns" -> "SetCount"(count), "LineBetween" = flag;
///               -> "PageSetup" -> "LeftMargin" / "RightMargin" / "TopMargin" / "BottomMargin" /
///                                 "FooterDistance";
///               -> "ParagraphFormat" -> "SpaceAfter" / "LeftIndent" / "FirstLineIndent" = points,
///                                       "KeepWithNext" = flag, "Alignment" = 0 left | 1 centre,
///                                       "TabStops" -> "ClearAll"(), "Add"(points[, 0[, 0]]);
///               -> "Font" -> "Bold" = flag, "Name" = text, "Size" = points;
///               -> "NoProofing" = flag;  "LanguageID" = 3082 | 1034 (Spanish);
///               -> "TypeText"(text);  "InsertBreak"([7, a page break | 2, 3, 5, a section break to
///               a new page, continuous, to the next odd page]);
///               -> "MoveRight"(12, cells[, count[, 0]]);  "EndKey"(6, the story[, 0]);
///               -> "Range" (the insertion point, to add a table, a field or a bookmark at);
///               -> "Fields" -> "Add"(range, -1, code[, flag]);  "Rows" -> "HeadingFormat" = flag;
///               -> "HeaderFooter" (in a footer only) -> "LinkToPrevious" = flag,
///                  "Range" -> "Text" = text, "PageNumbers" -> "RestartNumberingAtSection" = flag,
///                  "StartingNumber" = number;
///   "ActiveWindow" -> "View" -> "Type" = 1 to 7, "SeekView" = 4 the footer of the insertion
///                     point's section | 0 the text;
///   "ActiveDocument" -> "PageSetup" -> as above;
///                    -> "Bookmarks" -> "Add"(name[, range]);
///                    -> "Tables" -> "Add"(range, rows, columns[, behaviour[, fit]]) gives the
///                       table, whose "Borders" -> "Enable" = flag.
/// Values: a flag is a boolean or an integer (0 off, else on); points are an integer or a
/// numeric text ("12", "10.5", "10,5", blanks around); a text may also be an integer (its
/// digits). A member fails, changing nothing, when it is unknown, gets the wrong kind or
/// number of values, or a value out of range: margins 0 to 1584 pt and leaving at least
/// 36 pt of the page for text, space after 0 to 1584, indent -1584 to 1584, font size 1 to
/// 1638 (kept in half-points, rounded to the nearest), 1 to 45 whole columns, a font name not
/// empty. "Selection" and "ActiveDocument" fail until a document has been added; the active
/// document is the one added last. Objects read from the application do not keep it alive:
/// once it is released their members fail.
automation::ObjectPtr CreateWordApplication(ReleaseHandler onRelease);

/// A release handler that gives the documents to `handOff` only when the application was
/// made visible and holds at least one document.
ReleaseHandler HandOffWhenVisible(std::function<void(const std::vector<Document>&)> handOff);

/// Told where the documents that no desktop program could take were kept (never empty).
using KeptDocumentsHandler = std::function<void(const std::vector<std::filesystem::path>& kept)>;

/// Registers the embedded word processor as "Word.application"; on release a visible
/// application with documents hands them to the desktop (`HandToDesktop`), and `onKept`, when
/// given, hears of the documents kept instead.
/// With `watchWindows`, a program that starts must show a window too (`HandToDesktop`).
void RegisterAsWordApplication(KeptDocumentsHandler onKept = {},
                               WindowWatchMaker watchWindows = {});

} // namespace wordprocessor
