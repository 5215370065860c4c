#pragma once

#include <QString>

class ProgramScreens;

/// For looking at the screens without a hand on the mouse: walks the road of one run on the
/// screens just started (start screen, a hover, "CONTINUAR", "ACEPTAR", "Inicio", the first
/// title row's "GUARDAR" as the row stands, an answer list with the focus, the exit question)
/// and saves a picture of each window into `folder` as it goes, then ends the program. The
/// screenshot script and the package test use it; the latter sees the saved row land in the
/// program folder.
void RunScreenshotTour(ProgramScreens& screens, const QString& folder);
