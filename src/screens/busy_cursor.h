#pragma once

#include <QApplication>
#include <QCursor>

namespace screens {

/// Shows the busy cursor over the program's windows while it lives: for the work of a handler
/// that may take longer than a moment (listing a large folder, building a test from many
/// files), during which the screens cannot answer.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace screens
