#pragma once

#include <QString>

class ProgramScreens;

/// For looking at the screens without a hand on the mouse: walks the road of one run on the
/// screens just started (start screen, a hover, "CONTINUAR", "ACEPTAR", "Inicio", an answer
/// list with the focus, the exit question) and saves a picture of each window into `folder`
/// as it goes, then ends the program. Only the screenshot script uses it.
void RunScreenshotTour(ProgramScreens& screens, const QString& folder);
