#pragma once

class QIcon;
class QPixmap;
class QString;

namespace screens {

/// A picture of the screens by its file name ("arrow_up.png"); a null pixmap when the picture
/// is not there, so a screen without it still opens.
QPixmap Picture(const QString& name);

/// The program's icon, shown by every window.
QIcon ProgramIcon();

} // namespace screens
