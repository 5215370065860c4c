#include "app/sound_cue.h"

#include <QApplication>
#include <QSoundEffect>
#include <QUrl>

#include <filesystem>
#include <system_error>

namespace {

QString qtPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()), qsizetype(utf8.size()));
}

} // namespace

SoundCue::SoundCue(ProgramFolder folder, std::function<void()> beep)
    : m_folder(std::move(folder)), m_beep(std::move(beep)) {
    if (!m_beep)
        m_beep = [] { QApplication::beep(); };
}

SoundCue::~SoundCue() = default;

void SoundCue::play(std::string_view name) {
    const std::filesystem::path file = m_folder.soundFile(name);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        if (m_player)
            m_player->stop();
        m_beep();
        return;
    }
    if (!m_player) {
        m_player = std::make_unique<QSoundEffect>();
        // A file that turns out not to be playable sounds like a missing one.
        QObject::connect(m_player.get(), &QSoundEffect::statusChanged, m_player.get(), [this] {
            if (m_player->status() == QSoundEffect::Error)
                m_beep();
        });
    }
    m_player->stop();
    m_player->setSource(QUrl::fromLocalFile(qtPath(file)));
    m_player->play();
}
