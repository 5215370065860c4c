// Kept apart from the application itself, so that only a program that registers the embedded
// word processor needs the desktop hand-off.
#include "word_application.h"

#include "desktop_handoff.h"

namespace wordprocessor {

void RegisterAsWordApplication(KeptDocumentsHandler onKept, WindowWatchMaker watchWindows) {
    automation::RegisterInProcessClass("Word.application", [onKept, watchWindows] {
        return CreateWordApplication(
            HandOffWhenVisible([onKept, watchWindows](const std::vector<Document>& documents) {
                const std::vector<std::filesystem::path> kept =
                    HandToDesktop(documents, watchWindows);
                if (!kept.empty() && onKept)
                    onKept(kept);
            }));
    });
}

} // namespace wordprocessor
