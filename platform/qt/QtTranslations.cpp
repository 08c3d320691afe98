/*
 * Loads Qt's qtbase translation for language 1 or 2 and installs it on the running application;
 * any other code, or a translation file that fails to load, yields null. The installed translator
 * stays in use for as long as the caller keeps the returned pointer.
 */
#include "platform/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace qtview {

std::unique_ptr<QTranslator> installQtTranslation(int language) {
    QLocale locale;
    switch (language) {
        case 1: locale = QLocale(QLocale::Portuguese, QLocale::Brazil); break;
        case 2: locale = QLocale(QLocale::Spanish, QLocale::Spain); break;
        default: return nullptr;  // Qt's own language
    }
    auto translator = std::make_unique<QTranslator>();
    // Debian's qt6-translations-l10n; qtbase holds the widgets' texts.
    if (!translator->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace qtview
