/*
 * Installs Qt's own qtbase translation for the language named by a language file, after removing
 * the translator an earlier call installed. Those translators are found again by their object name
 * as direct children of the application object.
 */
#include "lang/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kv {

namespace {

const QString kTranslatorName = QStringLiteral("kvQtTranslator");

// The language whose name, in itself or in English, is the file's name.
QLocale::Language languageNamed(const QString& name)
{
    // Tries every language after C and skips any for which QLocale falls back to another language.
    // It then matches the native or English name, ignoring case; no match gives AnyLanguage.
    for (int l = QLocale::C + 1; l <= QLocale::LastLanguage; ++l) {
        const auto language = QLocale::Language(l);
        const QLocale locale(language);
        if (locale.language() != language)
            continue;
        if (locale.nativeLanguageName().compare(name, Qt::CaseInsensitive) == 0
            || QLocale::languageToString(language).compare(name, Qt::CaseInsensitive) == 0)
            return language;
    }
    return QLocale::AnyLanguage;
}

} // namespace

QString InstallQtTranslations(const QString& languageName, const QString& programDir)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return QString();
    // Removal runs before the language check, so switching to English still drops the earlier
    // translation.
    for (QTranslator* old : app->findChildren<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    const QLocale::Language language = languageNamed(languageName.trimmed());
    if (language == QLocale::AnyLanguage || language == QLocale::English)
        return QString();
    const QLocale locale(language);
    const QStringList folders = {QDir(programDir).filePath(QStringLiteral("translations")),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // The first folder that loads wins, and a translator that fails to load is deleted at once.
    for (const QString& folder : folders) {
        auto* translator = new QTranslator(app);
        translator->setObjectName(kTranslatorName);
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return translator->filePath();
        }
        delete translator;
    }
    return QString();
}

} // namespace kv
