#pragma once

#include "bank/program_folder.h"

#include <functional>
#include <memory>
#include <string_view>

class QSoundEffect;

/// The program's sound cues: a WAV file of the program folder's sound folder, played in the
/// background through one shared player, so that a new cue cuts off the one still playing.
/// Qt Multimedia plays them on Linux, the system's PlaySoundW on Windows.
class SoundCue {
public:
    /// `beep` stands in for the system's beep (tests); by default QApplication::beep.
    explicit SoundCue(ProgramFolder folder, std::function<void()> beep = {});
    ~SoundCue();
    SoundCue(const SoundCue&) = delete;
    SoundCue& operator=(const SoundCue&) = delete;

    /// Starts the cue `name` ("CONTINUAR.WAV") and returns at once. A file that is not there,
    /// or that cannot be played, gives the system's beep instead. Without a sound device
    /// nothing is heard and nothing fails. The player is made at the first cue, so that the
    /// program starts without waiting for the sound system.
    void play(std::string_view name);

private:
    ProgramFolder m_folder;
    std::function<void()> m_beep;
#ifndef _WIN32
    std::unique_ptr<QSoundEffect> m_player;
#endif
};
