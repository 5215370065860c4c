#include "app/sound_cue.h"

#include <QApplication>

#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

// Windows plays the cues through the system's own player (winmm's PlaySoundW): an asynchronous
// play cuts off the one still playing, and no sound device means silence, never an error.

namespace {

// A RIFF WAVE file with its format chunk first, as PlaySoundW takes it. PlaySoundW itself cannot
// tell an unplayable file from a missing sound device once it plays in the background.
bool looksPlayable(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<char, 16> head{};
    if (!in.read(head.data(), head.size()))
        return false;
    const std::string_view bytes(head.data(), head.size());
    return bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 8) == "WAVEfmt ";
}

} // namespace

SoundCue::SoundCue(ProgramFolder folder, std::function<void()> beep)
    : m_folder(std::move(folder)), m_beep(std::move(beep)) {
    if (!m_beep)
        m_beep = [] { QApplication::beep(); };
}

SoundCue::~SoundCue() {
    PlaySoundW(nullptr, nullptr, 0);
}

void SoundCue::play(std::string_view name) {
    const std::filesystem::path file = m_folder.soundFile(name);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) || !looksPlayable(file)) {
        PlaySoundW(nullptr, nullptr, 0);
        m_beep();
        return;
    }
    PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}
