#include "screens/message_boxes.h"

#include <QFile>
#include <QMessageBox>
#include <QString>
#include <QStringList>

namespace screens {

bool AskYesNo(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(ProgramTitle), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ShowNotice(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(ProgramTitle), text, QMessageBox::Ok,
                    parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void ShowKeptDocuments(QWidget* parent, const std::vector<std::filesystem::path>& kept) {
    if (kept.empty())
        return;
    QStringList paths;
    for (const std::filesystem::path& path : kept) {
#ifdef _WIN32
        paths << QString::fromStdWString(path.native());
#else
        paths << QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
    }
    const QString text =
        kept.size() == 1
            ? QStringLiteral("No hay ningún programa que pueda abrir el examen. Se ha guardado "
                             "en:\n\n%1")
            : QStringLiteral("No hay ningún programa que pueda abrir los exámenes. Se han "
                             "guardado en:\n\n%1");
    ShowNotice(parent, text.arg(paths.join(QLatin1Char('\n'))));
}

} // namespace screens
