#include "AppFolder.h"
#include "DemoStart.h"
#include "Hardware.h"
#include "StartWindow.h"
#include "Wiring.h"
#include "language/Language.h"
#include "program/Program.h"
#include "settings/Settings.h"
#include "simwindow/SimProbeWindow.h"
#include "store/Folders.h"
#include "store/InstanceLock.h"
#include "store/RecordFile.h"
#include "store/SafeFile.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QSettings>
#include <QTextStream>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace {

struct Options {
    QString home;
    QString settingsFile;
    bool simulate = false;
    bool demo = false;
    bool quitAfterStart = false;
};

struct Text {
    Q_DECLARE_TR_FUNCTIONS(main)
};

std::unique_ptr<QSettings> openSettings(const QString& file) {
    return file.isEmpty() ? std::make_unique<QSettings>(QStringLiteral("Torvane"), QStringLiteral("Torvane"))
                          : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// --lang over the setting "taal" over the system's locale, chosen before any text is made.
void startLanguage(const QStringList& arguments) {
    const QString option = language::optionValue(arguments, QStringLiteral("lang"));
    const QString setting =
        settings::text(*openSettings(language::optionValue(arguments, QStringLiteral("settings"))), settings::Language);
    language::install(language::choose(option, setting, QLocale::system()));
}

Options parseOptions(const QApplication& app) {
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
    parser.process(app);
    if (parser.isSet(lang) && !language::isKnown(parser.value(lang))) {
        QTextStream(stderr) << Text::tr("--lang kent alleen nl en en.") << '\n';
        std::exit(1);
    }
    return {parser.value(home), parser.value(settings), parser.isSet(simulate), parser.isSet(demo), parser.isSet(quit)};
}

// Messages of a start that nobody watches (--quit-after-start): on stderr, questions answered No.
class PrintedMessages : public ui::MessageService {
public:
    bool any = false;
    Button askYesNo(QWidget*, const QString& title, const QString& text, Button = Button::No,
                    Icon = Icon::Stop) override {
        print(title, text);
        return Button::No;
    }
    Button report(QWidget*, const QString& title, const QString& text, Icon) override {
        print(title, text);
        return Button::Ok;
    }

private:
    void print(const QString& title, const QString& text) {
        any = true;
        QTextStream(stderr) << title << ": " << text << '\n';
    }
};

// The one message for every change refused while the program runs read-only.
QString readOnlyReason(const QString& folder) {
    return Text::tr("Torvane is alleen-lezen gestart: in de map %1 mag u niet schrijven (eigenaar: %2). "
                    "Er is niets veranderd.")
        .arg(store::fileLabel(QDir::toNativeSeparators(folder)), store::ownerName(folder));
}

// Every site in "bestanden", and the chosen one by its name: a "bestanden" that cannot be listed
// hides its sites from the first.
store::Status recover(const QString& appDir, const QSettings& settings, QStringList& finished) {
    const QString base = store::baseFolderName(appDir);
    if (base.isEmpty())
        return store::Status::ok();
    store::Status recovered = store::recoverDataSets(QDir(appDir).filePath(base), &finished);
    const QString chosen = store::Folders(appDir).dataDir(settings::text(settings, settings::SubDir));
    if (recovered && !chosen.isEmpty() && QFileInfo(chosen).isDir() && !QFileInfo(chosen.chopped(1)).isSymLink())
        recovered = store::recoverFolder(chosen, &finished);
    return recovered;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/torvane.svg")));
    QCoreApplication::setOrganizationName(QStringLiteral("Torvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Torvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("torvane"));
    startLanguage(app.arguments());
    Options options = parseOptions(app);

    ui::WidgetMessageService boxes;
    PrintedMessages printed;
    ui::MessageService& messages = options.quitAfterStart ? static_cast<ui::MessageService&>(printed) : boxes;
    const QString title = QStringLiteral("Torvane");
    // A start that cannot go on says why and ends with 1.
    const auto stopped = [&](const store::Status& s) {
        if (!s)
            messages.report(nullptr, title, s.message(), ui::MessageService::Icon::Stop);
        return !s;
    };
    if (options.demo) {
        const store::Status s =
            options.home.isEmpty() && options.settingsFile.isEmpty()
                ? ownDemo(userDataFolder(), &options.home, &options.settingsFile)
                : store::Status::fail(Text::tr("--demo kiest zelf zijn map en instellingen; laat --home en "
                                               "--settings weg. Torvane start niet."));
        if (stopped(s))
            return 1;
        options.simulate = true;
    }
    if (stopped(checkHome(options.home)))
        return 1;
    const QString programDir = QCoreApplication::applicationDirPath();
    AppFolderPlaces places;
    places.home = options.home.isEmpty() ? QString() : QDir(options.home).absolutePath();
    places.programDir = programDir;
    places.programWritable = QFileInfo(programDir).isWritable();
    places.installDirs = {QStringLiteral(TORVANE_INSTALL_BINDIR), QStringLiteral("/usr/bin"),
                          QStringLiteral("/usr/local/bin")};
    places.userData = userDataFolder();
    places.buildOutput = QStringLiteral(TORVANE_BUILD_OUTPUT_DIR);
    places.buildHome = QStringLiteral(TORVANE_BUILD_HOME);
    addSystemPlaces(places);
    const QString appDir = applicationFolder(places);
    if (options.simulate && stopped(checkSimulation(appDir)))
        return 1;
    if (const QString notice = installedDataNotice(places); !notice.isEmpty())
        messages.report(nullptr, title, notice, ui::MessageService::Icon::Information);
    // "bestanden" first, so the lock lies where every later start looks for it.
    if (const store::Status s = makeAppFolder(appDir); !s) {
        messages.report(nullptr, title, s.message(), ui::MessageService::Icon::Stop);
        return 1;
    }
    const bool baseIsNew = store::baseFolderName(appDir).isEmpty() &&
                           store::makeFolder(QDir(appDir).filePath(QStringLiteral("bestanden"))).isOk();
    store::InstanceLock lock(store::lockFolder(appDir));
    lock.confirmTakeOver = [&](const QString& question) {
        return messages.askYesNo(nullptr, title, question) == ui::MessageService::Button::Yes;
    };
    if (const store::Status s = lock.lock(); !s) {
        // Without write rights the data can still be looked at; every change then says why not.
        if (lock.noWriteRights()) {
            store::setReadOnly(readOnlyReason(store::lockFolder(appDir)));
        } else {
            messages.report(nullptr, title,
                            s.message() + (lock.heldElsewhere() ? Text::tr("\nDeze tweede start wordt beëindigd.")
                                                                : Text::tr(" Torvane start niet.")),
                            ui::MessageService::Icon::Stop);
            return 1;
        }
    }
    std::unique_ptr<QSettings> settings = openSettings(options.settingsFile);
    // What a crash left unfinished is finished before anything reads the files.
    QStringList finished;
    const store::Status recovered = recover(appDir, *settings, finished);
    if (!finished.isEmpty())
        messages.report(nullptr, title, finished.join(u'\n'), ui::MessageService::Icon::Information);
    if (!recovered)
        messages.report(nullptr, title, recovered.message(), ui::MessageService::Icon::Exclamation);

    const Hardware hardware = createHardware(*settings, options.simulate);
    Program program(*settings, store::Folders(appDir), *hardware.serial, *hardware.ports, hardware.link, messages);
    program.probeOnly = hardware.simulated() != nullptr;
    StartWindow window(program);
    window.baseIsNew = baseIsNew;
    wireWindows(program);
    QObject::connect(&window, &StartWindow::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.Form_Load();
    QPointer<simwindow::SimProbeWindow> simWindow;
    if (hardware.simulated())
        simWindow = simwindow::openSimProbeWindow(*hardware.simulated(), &window);
    if (options.quitAfterStart)
        QTimer::singleShot(0, &window, &QWidget::close);
    int code = app.exec();
    delete simWindow; // it works on the simulated adapter, which goes with `hardware`
    // An unwatched start that had something to say did not go as it should.
    if (options.quitAfterStart && printed.any && code == 0)
        code = 1;
    return code;
}
