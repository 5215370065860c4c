#pragma once

class QCoreApplication;
class QLocale;

/// Loads Qt's own translations for `locale` into `app`, so that the standard buttons of the
/// message boxes speak the system's language ("Sí" and "No" on a Spanish desktop). Without a
/// translation for that language the buttons stay in English. True when one was loaded.
bool InstallQtTranslations(QCoreApplication& app, const QLocale& locale);
