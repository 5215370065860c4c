// Linked into the Windows test programs of the screens (cmake/WindowsQtTests.cmake).
#include <QCoreApplication>
#include <QFont>
#include <QtGlobal>

namespace {

// Qt Test on Windows writes to the debugger unless told to use the output streams, where ctest
// reads it. Set before Qt first asks, which is after every static initialiser.
const bool reportOnTheStreams = qputenv("QT_FORCE_STDERR_LOGGING", "1");

// The offscreen platform's only fonts are Debian's Liberation fonts: the families the screens
// ask for resolve to their metric-compatible Liberation families, as fontconfig resolves them
// on Linux and as Windows has them itself.
void substituteWindowsFamilies() {
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(substituteWindowsFamilies)
