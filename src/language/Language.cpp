/*
 * Settles which language the program runs in and swaps the application's translators to match. The
 * raw option text from optionValue goes through choose, whose code install turns into file names;
 * the translators it loads stay in one shared list until the next call.
 */
#include "Language.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <vector>

namespace language {

bool isKnown(const QString& code) {
    return code == QLatin1String(Dutch) || code == QLatin1String(English);
}

QString choose(const QString& option, const QString& setting, const QLocale& system) {
    if (isKnown(option))
        return option;
    if (isKnown(setting))
        return setting;
    // Only the prefix counts: "en_GB" gives "en", while "nl_BE" and "de_DE" both give "nl".
    return system.name().startsWith(QLatin1String("en")) ? QString::fromLatin1(English) : QString::fromLatin1(Dutch);
}

QString optionValue(const QStringList& arguments, const QString& name) {
    QCommandLineParser parser;
    const QCommandLineOption option(name, QString(), QStringLiteral("waarde"));
    parser.addOption(option);
    parser.parse(arguments); // the other options are judged later, in the chosen language
    // An absent option yields an empty string, which choose passes over.
    return parser.value(option);
}

QString qtTranslationsFolder() {
#ifdef Q_OS_WIN
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

namespace {

// The translators installed last, taken away when another language is chosen.
std::vector<std::unique_ptr<QTranslator>>& installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

bool add(const QString& name, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, folder))
        return false;
    // The application does not take ownership, so the list must keep the translator alive.
    QCoreApplication::installTranslator(translator.get());
    installed().push_back(std::move(translator));
    return true;
}

} // namespace

bool install(const QString& code, const QString& qtFolder) {
    for (const auto& translator : installed())
        QCoreApplication::removeTranslator(translator.get());
    installed().clear();
    // Qt searches the latest installed translator first, so Torvane's texts take precedence over
    // these.
    add(QStringLiteral("qtbase_") + code, qtFolder);
    // Dutch succeeds without loading a file of its own; "en" needs torvane_en.
    return code == QLatin1String(Dutch) || add(QStringLiteral("torvane_") + code, QStringLiteral(":/translations"));
}

} // namespace language
