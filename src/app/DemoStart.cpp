/*
 * Decides where the simulated adapter may run. One check passes an application folder only when it
 * is a demo; the other settles on a folder under the user's data and reuses the demo in it or
 * makes one. Failures are returned as a Status with the full message, and nothing is shown from
 * here.
 */
#include "DemoStart.h"

#include "demo/DemoSite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(app::DemoStart)
};
} // namespace

namespace app {

store::Status checkSimulation(const QString& appDir) {
    if (demo::isDemoFolder(appDir))
        return store::Status::ok();
    return store::Status::fail(
        Text::tr("--simulate werkt alleen op een demo, en %1 is geen demomap. Maak een demo met "
                 "\"torvane-tool demo MAP\" en start Torvane met --simulate --home MAP, of kies "
                 "\"Proberen zonder adapter\". Zo komt een gesimuleerde sleutel nooit bij echte gegevens. "
                 "Torvane start niet.")
            .arg(QDir::toNativeSeparators(appDir)));
}

store::Status ownDemo(const QString& userData, QString* appDir, QString* settingsFile) {
    if (userData.isEmpty())
        return store::Status::fail(Text::tr("Er is geen gebruikersmap voor de demo. Torvane start niet."));
    *appDir = QDir(userData).filePath(QStringLiteral("demo"));
    *settingsFile = QDir(*appDir).filePath(QStringLiteral("torvane.ini"));
    // Both paths are filled in by now. An existing demo returns before anything is written, so
    // changes made in it stay.
    if (demo::isDemoFolder(*appDir))
        return store::Status::ok();
    // mkpath also succeeds on a folder that is already there, so one that is no demo goes on to
    // createDemoSite; if that refuses it, the user is told to move it.
    if (!QDir().mkpath(*appDir))
        return store::Status::fail(Text::tr("De map %1 kan niet worden aangemaakt. Torvane start niet.")
                                       .arg(QDir::toNativeSeparators(*appDir)));
    QSettings settings(*settingsFile, QSettings::IniFormat);
    if (const store::Status s = demo::createDemoSite(*appDir, settings); !s)
        return store::Status::fail(
            s.message() + Text::tr(" Deze map is geen demo; Torvane start niet. Verwijder of hernoem %1 om een "
                                   "nieuwe demo te laten maken.")
                              .arg(QDir::toNativeSeparators(*appDir)));
    return store::Status::ok();
}

} // namespace app
