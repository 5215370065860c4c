#include "screens/message_boxes.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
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

UnsavedChoice AskAboutUnsavedChanges(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(ProgramTitle), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Guardar"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&No guardar"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedChoice::Save;
    case QMessageBox::Discard:
        return UnsavedChoice::Discard;
    default:
        return UnsavedChoice::Stay;
    }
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
