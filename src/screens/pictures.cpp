#include "screens/pictures.h"

#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures are compiled into this static library; registering them from a function that
// every screen calls keeps the linker from dropping them.
static void registerPictures() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)registered;
}

namespace screens {

QPixmap Picture(const QString& name) {
    registerPictures();
    return QPixmap(QStringLiteral(":/pictures/") + name);
}

QIcon ProgramIcon() {
    registerPictures();
    return QIcon(QStringLiteral(":/pictures/icon.png"));
}

} // namespace screens
