#include "FolderLock.h"
#include "Options.h"
#include "Start.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QIcon>
#include <QTextStream>

// The start in three steps: the command line, the locked application folder, the program.
int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    application.setWindowIcon(QIcon(QStringLiteral(":/torvane.svg")));
    QCoreApplication::setOrganizationName(QStringLiteral("Torvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Torvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("torvane"));
    app::startLanguage(application.arguments());
    app::Options options = app::parseOptions(application.arguments());
    if (!options.error.isEmpty()) {
        QTextStream(stderr) << options.error << '\n';
        return 1;
    }

    ui::WidgetMessageService boxes;
    app::PrintedMessages printed;
    ui::MessageService& messages = options.quitAfterStart ? static_cast<ui::MessageService&>(printed) : boxes;
    // A start that cannot go on has said why and ends with 1.
    const std::optional<app::LockedFolder> folder = app::lockAppFolder(options, messages);
    if (!folder)
        return 1;
    int code = app::start(application, options, *folder, messages);
    // An unwatched start that had something to say did not go as it should.
    if (options.quitAfterStart && printed.any && code == 0)
        code = 1;
    return code;
}
