#include "Command.h"
#include "demo/DemoSite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace tool {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(tool::DemoCommand)
};

// A word for the shell: as it is when it holds nothing the shell would read otherwise.
QString shellWord(const QString& word) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=+-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    return u'\'' + QString(word).replace(QStringLiteral("'"), QStringLiteral("'\\''")) + u'\'';
}

// The program that starts the demo: "torvane" where that is the one beside this tool (installed),
// else the one of this build by its path, as in the source tree no torvane is on PATH.
QString torvaneCommand() {
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {here.filePath(QStringLiteral("torvane")), here.filePath(QStringLiteral("../src/app/torvane"))}) {
        const QFileInfo program(candidate);
        if (!program.isExecutable())
            continue;
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("torvane"));
        return !onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == program.canonicalFilePath()
                   ? QStringLiteral("torvane")
                   : program.canonicalFilePath();
    }
    return QStringLiteral("torvane");
}

int runDemo(const Arguments& given, QTextStream& out, QTextStream& err) {
    const Command& cmd = demoCommand();
    const QString appDir = QDir(given.positional.first()).absolutePath();
    // Absolute, so the command printed below works from any folder.
    const QString settingsFile = given.isSet("settings") ? QFileInfo(given.value("settings")).absoluteFilePath()
                                                         : appDir + QStringLiteral("/torvane.ini");
    QSettings settings(settingsFile, QSettings::IniFormat);
    if (const store::Status s = demo::createDemoSite(appDir, settings); !s) {
        err << "torvane-tool " << cmd.name << ": " << s.message() << '\n';
        return 1;
    }
    out << Text::tr("demo aangemaakt in ") << appDir << Text::tr("; start met: ")
        << QStringList{shellWord(torvaneCommand()), QStringLiteral("--simulate"), QStringLiteral("--home"),
                       shellWord(appDir),           QStringLiteral("--settings"), shellWord(settingsFile)}
               .join(u' ')
        << '\n';
    return 0;
}

} // namespace

const Command& demoCommand() {
    static const Command c{
        "demo",
        QT_TRANSLATE_NOOP("tool::Command", "PROGRAMMAMAP [--settings BESTAND]"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "maakt in een lege programmamap een demo: een locatie met drie lezers en vijf "
                          "sleutelhouders, gekozen in de instellingen (standaard PROGRAMMAMAP/torvane.ini), en toont "
                          "de opdracht die haar start"),
        First::AppDir,
        1,
        {{"settings", true}},
        runDemo};
    return c;
}

} // namespace tool
