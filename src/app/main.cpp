#include "AppFolder.h"
#include "Hardware.h"
#include "InstanceLock.h"
#include "Program.h"
#include "StartWindow.h"
#include "Wiring.h"
#include "simwindow/SimProbeWindow.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <memory>

namespace {

struct Options {
    QString home;
    QString settingsFile;
    bool simulate = false;
    bool quitAfterStart = false;
};

Options parseOptions(const QApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Torvane: beheer van offline deurlezers en hun sleutels."));
    parser.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("De programmamap (met \"bestanden\")."),
                                  QStringLiteral("map"));
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      QStringLiteral("Instellingen in dit bestand in plaats van die van de gebruiker."),
                                      QStringLiteral("bestand"));
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Zonder adapter: een gesimuleerde Probe met virtuele sleutels."));
    const QCommandLineOption quit(QStringLiteral("quit-after-start"),
                                  QStringLiteral("Stopt direct na het opstarten (om een installatie te testen)."));
    parser.addOptions({home, settings, simulate, quit});
    parser.process(app);
    return {parser.value(home), parser.value(settings), parser.isSet(simulate), parser.isSet(quit)};
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Torvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Torvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("torvane"));
    const Options options = parseOptions(app);

    const QString appDir =
        applicationFolder({options.home, QCoreApplication::applicationDirPath(), userDataFolder(),
                           QStringLiteral(TORVANE_BUILD_OUTPUT_DIR), QStringLiteral(TORVANE_BUILD_HOME)});
    ui::WidgetMessageService messages;
    QDir().mkpath(appDir);
    InstanceLock lock(appDir);
    if (const store::Status s = lock.lock(); !s) {
        messages.report(nullptr, QStringLiteral("Torvane"), s.message(), ui::MessageService::Icon::Stop);
        return 1;
    }

    std::unique_ptr<QSettings> settings =
        options.settingsFile.isEmpty()
            ? std::make_unique<QSettings>(QStringLiteral("Torvane"), QStringLiteral("Torvane"))
            : std::make_unique<QSettings>(options.settingsFile, QSettings::IniFormat);
    const Hardware hardware = createHardware(*settings, options.simulate);
    Program program(*settings, store::Folders(appDir), *hardware.serial, *hardware.ports, hardware.link, messages);
    StartWindow window(program);
    wireWindows(program);
    QObject::connect(&window, &StartWindow::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.Form_Load();
    QPointer<simwindow::SimProbeWindow> simWindow;
    if (hardware.simulated())
        simWindow = simwindow::openSimProbeWindow(*hardware.simulated(), &window);
    if (options.quitAfterStart)
        QTimer::singleShot(0, &window, &QWidget::close);
    const int code = app.exec();
    delete simWindow; // it works on the simulated adapter, which goes with `hardware`
    return code;
}
