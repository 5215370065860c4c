#pragma once

#include <functional>
#include <memory>
#include <string_view>

class DocumentOperations;
class QWidget;
class RandomSource;

/// What the screens call outside themselves. The program fills it with the real services; a
/// test records what the screens ask for. Every member may be left empty: an empty call does
/// nothing, an empty factory gives the program's own default.
struct ScreenServices {
    /// Plays a sound cue by its file name ("CONTINUAR.WAV"); returns at once.
    std::function<void(std::string_view name)> soundCue;
    /// Places a window before it is first shown: centred, `offsetTwips` above the centre.
    std::function<void(QWidget& window, int offsetTwips)> centreOnScreen;
    /// Ends the program at once: every window goes, no other window's close handling runs.
    std::function<void()> endProgram;
    /// The document operations of one press of the Word button; by default a new
    /// WordAutomation over "Word.application".
    std::function<std::unique_ptr<DocumentOperations>()> createDocumentOperations;
    /// The random generator of one load of the test screen; by default seeded from the clock.
    std::function<std::unique_ptr<RandomSource>()> createRandomSource;
};
