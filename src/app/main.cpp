#include "Hardware.h"
#include "InstanceLock.h"
#include "Program.h"
#include "StartWindow.h"
#include "Wiring.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// The folder of the program file; a program still in its build folder keeps its data in the
// build tree's "home" instead of among the build's own files.
QString defaultAppDir() {
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString buildOutput = QFileInfo(QStringLiteral(TORVANE_BUILD_OUTPUT_DIR)).canonicalFilePath();
    if (!buildOutput.isEmpty() && QFileInfo(programDir).canonicalFilePath() == buildOutput)
        return QStringLiteral(TORVANE_BUILD_HOME);
    return programDir;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Torvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Torvane"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("De programmamap (met \"bestanden\")."),
                                  QStringLiteral("map"));
    parser.addOption(home);
    parser.process(app);
    const QString appDir = parser.isSet(home) ? parser.value(home) : defaultAppDir();

    ui::WidgetMessageService messages;
    QDir().mkpath(appDir);
    InstanceLock lock(appDir);
    if (const store::Status s = lock.lock(); !s) {
        messages.report(nullptr, QStringLiteral("Torvane"), s.message(), ui::MessageService::Icon::Stop);
        return 1;
    }

    QSettings settings(QStringLiteral("Torvane"), QStringLiteral("Torvane"));
    const Hardware hardware = createHardware(settings);
    Program program(settings, store::Folders(appDir), *hardware.serial, *hardware.ports, hardware.link.get(), messages);
    StartWindow window(program);
    wireWindows(program);
    QObject::connect(&window, &StartWindow::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.Form_Load();
    return app.exec();
}
