// Kept apart from the application itself, so that only a program that registers the embedded
// word processor needs the desktop hand-off.
#include "word_application.h"

#include "desktop_handoff.h"

namespace wordprocessor {

void RegisterAsWordApplication() {
    automation::RegisterInProcessClass("Word.application", [] {
        return CreateWordApplication(HandOffWhenVisible(&HandToDesktop));
    });
}

} // namespace wordprocessor
