/*
 * Runs the program on a locked folder until the event loop ends. Interrupted writes are recovered
 * first; then the adapter, the program state and the main window are built on each other, and the
 * window is loaded after the wiring. A failed recovery is reported but does not stop the start.
 */
#include "Start.h"

#include "FolderLock.h"
#include "Hardware.h"
#include "Options.h"
#include "StartWindow.h"
#include "Wiring.h"
#include "program/Program.h"
#include "settings/Settings.h"
#include "simwindow/SimProbeWindow.h"
#include "store/Folders.h"
#include "store/SafeFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextStream>
#include <QTimer>

namespace app {

namespace {

const QString Title = QStringLiteral("Torvane");

// Every site in "bestanden", and the chosen one by its name: a "bestanden" that cannot be listed
// hides its sites from the first.
store::Status recover(const QString& appDir, const QSettings& settings, QStringList& finished) {
    const QString base = store::baseFolderName(appDir);
    if (base.isEmpty())
        return store::Status::ok();
    store::Status recovered = store::recoverDataSets(QDir(appDir).filePath(base), &finished);
    const QString chosen = store::Folders(appDir).dataDir(settings::text(settings, settings::SubDir));
    // The chosen site gets its own pass only when the first went well and it is a real folder.
    // chopped(1) drops the closing separator, so "bestanden/huis/" is tested as "bestanden/huis";
    // with the separator a link would resolve to its target.
    if (recovered && !chosen.isEmpty() && QFileInfo(chosen).isDir() && !QFileInfo(chosen.chopped(1)).isSymLink())
        recovered = store::recoverFolder(chosen, &finished);
    return recovered;
}

} // namespace

// The answer is No whatever default the caller passes, so a question such as taking over a lock is
// refused.
ui::MessageService::Button PrintedMessages::askYesNo(QWidget*, const QString& title, const QString& text, Button,
                                                     Icon) {
    print(title, text);
    return Button::No;
}

ui::MessageService::Button PrintedMessages::report(QWidget*, const QString& title, const QString& text, Icon) {
    print(title, text);
    return Button::Ok;
}

void PrintedMessages::print(const QString& title, const QString& text) {
    any = true;
    QTextStream(stderr) << title << ": " << text << '\n';
}

int start(QApplication& application, const Options& options, const LockedFolder& folder, ui::MessageService& messages) {
    std::unique_ptr<QSettings> settings = openSettings(options.settingsFile);
    // What a crash left unfinished is finished before anything reads the files.
    QStringList finished;
    const store::Status recovered = recover(folder.appDir, *settings, finished);
    if (!finished.isEmpty())
        messages.report(nullptr, Title, finished.join(u'\n'), ui::MessageService::Icon::Information);
    if (!recovered)
        messages.report(nullptr, Title, recovered.message(), ui::MessageService::Icon::Exclamation);

    // Locals are destroyed in reverse order, so `hardware` outlives the program and the window
    // that work on it.
    const Hardware hardware = createHardware(*settings, options.simulate);
    program::Program program(*settings, store::Folders(folder.appDir), *hardware.serial, *hardware.ports, hardware.link,
                             messages);
    program.probeOnly = hardware.simulated() != nullptr;
    StartWindow window(program);
    // Set before Form_Load, which drops the remembered site when the base folder is new.
    window.baseIsNew = folder.baseIsNew;
    wireWindows(program);
    // Queued, so a window that unloads before exec() runs still ends the loop once it starts.
    QObject::connect(&window, &StartWindow::unloaded, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    window.Form_Load();
    // The QPointer turns null if the window is deleted earlier, and the delete after the loop then
    // does nothing.
    QPointer<simwindow::SimProbeWindow> simWindow;
    if (hardware.simulated())
        simWindow = simwindow::openSimProbeWindow(*hardware.simulated(), &window);
    if (options.quitAfterStart)
        QTimer::singleShot(0, &window, &QWidget::close);
    const int code = application.exec();
    delete simWindow; // it works on the simulated adapter, which goes with `hardware`
    return code;
}

} // namespace app
