/*
 * Reads the command line in two passes. startLanguage picks out only --lang and --settings and
 * installs the language; parseOptions then does the full parse. That order matters, because the
 * help texts are translated while the parser is being built. openSettings serves the first pass
 * and the start itself, so both read the same store.
 */
#include "Options.h"

#include "language/Language.h"
#include "settings/Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(app::Options)
};
} // namespace

namespace app {

std::unique_ptr<QSettings> openSettings(const QString& file) {
    // Without a file, the organisation and application names select the user's own store in the
    // platform's native format.
    return file.isEmpty() ? std::make_unique<QSettings>(QStringLiteral("Torvane"), QStringLiteral("Torvane"))
                          : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

void startLanguage(const QStringList& arguments) {
    const QString option = language::optionValue(arguments, QStringLiteral("lang"));
    // The temporary QSettings lives until the end of this statement, long enough for the lookup.
    const QString setting =
        settings::text(*openSettings(language::optionValue(arguments, QStringLiteral("settings"))), settings::Language);
    language::install(language::choose(option, setting, QLocale::system()));
}

Options parseOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Text::tr("Torvane: beheer van offline deurlezers en hun sleutels."));
    parser.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), Text::tr("De programmamap (met \"bestanden\")."),
                                  Text::tr("map"));
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      Text::tr("Instellingen in dit bestand in plaats van die van de gebruiker."),
                                      Text::tr("bestand"));
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      Text::tr("Zonder adapter: een gesimuleerde Probe met virtuele sleutels."));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  Text::tr("Proberen zonder adapter: --simulate op een eigen demo in de "
                                           "gebruikersmap, de eerste keer gemaakt."));
    const QCommandLineOption quit(QStringLiteral("quit-after-start"),
                                  Text::tr("Stopt direct na het opstarten (om een installatie te testen)."));
    const QCommandLineOption lang(QStringLiteral("lang"), Text::tr("De taal van het programma: nl of en."),
                                  QStringLiteral("nl|en"));
    parser.addOptions({home, settings, simulate, demo, quit, lang});
    parser.process(arguments);
    Options options;
    options.home = parser.value(home);
    options.settingsFile = parser.value(settings);
    options.simulate = parser.isSet(simulate);
    // --demo alone leaves `simulate` false here; lockAppFolder switches it on once the demo is
    // there.
    options.demo = parser.isSet(demo);
    options.quitAfterStart = parser.isSet(quit);
    // The value is not kept, as startLanguage reads it for itself. `--lang de` sets `error` but
    // still returns the options, so the caller must look at `error` before starting.
    if (parser.isSet(lang) && !language::isKnown(parser.value(lang)))
        options.error = Text::tr("--lang kent alleen nl en en.");
    return options;
}

} // namespace app
