#include "screens/window_controls.h"

#include "screens/screen_look.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace screens {

QLabel* SectionHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(ArialFont(12, true));
    SetTextColour(label, QColor(192, 0, 0));
    return label;
}

QPushButton* ActionButton(const QString& text, const char* name, const QString& tip,
                          QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(ArialFont(10, true));
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

std::filesystem::path PathFromText(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

QString TextFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

} // namespace screens
