/*
 * Turns the options of a start into one application folder with a lock on it. The options are
 * checked and completed first, then the folder is picked from the candidate places, made and
 * locked. A refusal along the way is reported here and yields nothing, so the caller only has to
 * stop. One failure is let through: a lock that fails for want of write rights puts the store in
 * read-only mode.
 */
#include "FolderLock.h"

#include "AppFolder.h"
#include "DemoStart.h"
#include "Options.h"
#include "store/Folders.h"
#include "store/InstanceLock.h"
#include "store/RecordFile.h"
#include "store/SafeFile.h"
#include "ui/MessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(app::FolderLock)
};
} // namespace

namespace app {

namespace {

const QString Title = QStringLiteral("Torvane");

// The one message for every change refused while the program runs read-only.
QString readOnlyReason(const QString& folder) {
    // Both values go in with one arg call, so a folder named "a%2" keeps its name; with chained
    // calls the owner would land in it.
    return Text::tr("Torvane is alleen-lezen gestart: in de map %1 mag u niet schrijven (eigenaar: %2). "
                    "Er is niets veranderd.")
        .arg(store::fileLabel(QDir::toNativeSeparators(folder)), store::ownerName(folder));
}

// Where this program looks for its application folder, --home first.
AppFolderPlaces startPlaces(const QString& home) {
    const QString programDir = QCoreApplication::applicationDirPath();
    AppFolderPlaces places;
    // An empty home stays empty: QDir on an empty path would give the current directory, which
    // would then pass for a given --home.
    places.home = home.isEmpty() ? QString() : QDir(home).absolutePath();
    places.programDir = programDir;
    places.programWritable = QFileInfo(programDir).isWritable();
    places.installDirs = {QStringLiteral(TORVANE_INSTALL_BINDIR), QStringLiteral("/usr/bin"),
                          QStringLiteral("/usr/local/bin")};
    places.userData = userDataFolder();
    places.buildOutput = QStringLiteral(TORVANE_BUILD_OUTPUT_DIR);
    places.buildHome = QStringLiteral(TORVANE_BUILD_HOME);
    addSystemPlaces(places);
    return places;
}

// The application folder, there and (with --simulate) a demo; nothing after saying why not.
std::optional<QString> chooseAppFolder(Options& options, ui::MessageService& messages) {
    // True means that the start ends, with the reason already shown.
    const auto stopped = [&](const store::Status& s) {
        if (!s)
            messages.report(nullptr, Title, s.message(), ui::MessageService::Icon::Stop);
        return !s;
    };
    if (options.demo) {
        // ownDemo writes its paths into the options themselves, so the folder choice below and the
        // settings opened later both use the demo.
        const store::Status s =
            options.home.isEmpty() && options.settingsFile.isEmpty()
                ? ownDemo(userDataFolder(), &options.home, &options.settingsFile)
                : store::Status::fail(Text::tr("--demo kiest zelf zijn map en instellingen; laat --home en "
                                               "--settings weg. Torvane start niet."));
        if (stopped(s))
            return std::nullopt;
        options.simulate = true;
    }
    if (stopped(checkHome(options.home)))
        return std::nullopt;
    const AppFolderPlaces places = startPlaces(options.home);
    const QString appDir = applicationFolder(places);
    // Checked before makeAppFolder, so a refused simulation leaves no new folder behind.
    if (options.simulate && stopped(checkSimulation(appDir)))
        return std::nullopt;
    if (const QString notice = installedDataNotice(places); !notice.isEmpty())
        messages.report(nullptr, Title, notice, ui::MessageService::Icon::Information);
    // "bestanden" first, so the lock lies where every later start looks for it.
    if (stopped(makeAppFolder(appDir)))
        return std::nullopt;
    return appDir;
}

} // namespace

LockedFolder::LockedFolder() = default;
LockedFolder::LockedFolder(LockedFolder&&) noexcept = default;
LockedFolder::~LockedFolder() = default;

std::optional<LockedFolder> lockAppFolder(Options& options, ui::MessageService& messages) {
    const std::optional<QString> chosen = chooseAppFolder(options, messages);
    if (!chosen)
        return std::nullopt;
    LockedFolder folder;
    folder.appDir = *chosen;
    const QString& appDir = folder.appDir;
    // makeFolder runs only when no base folder was found, so the flag is true only if this start
    // created it; a failed creation leaves it false.
    folder.baseIsNew = store::baseFolderName(appDir).isEmpty() &&
                       store::makeFolder(QDir(appDir).filePath(QStringLiteral("bestanden"))).isOk();
    folder.lock = std::make_unique<store::InstanceLock>(store::lockFolder(appDir));
    // The callback holds `messages` by reference and stays in the returned lock, so `messages`
    // must outlive the lock's use of it.
    folder.lock->confirmTakeOver = [&messages](const QString& question) {
        return messages.askYesNo(nullptr, Title, question) == ui::MessageService::Button::Yes;
    };
    if (const store::Status s = folder.lock->lock(); !s) {
        // Without write rights the data can still be looked at; every change then says why not.
        if (!folder.lock->noWriteRights()) {
            messages.report(nullptr, Title,
                            s.message() + (folder.lock->heldElsewhere()
                                               ? Text::tr("\nDeze tweede start wordt beëindigd.")
                                               : Text::tr(" Torvane start niet.")),
                            ui::MessageService::Icon::Stop);
            return std::nullopt;
        }
        store::setReadOnly(readOnlyReason(store::lockFolder(appDir)));
    }
    // After the read-only fallback `lock` is still set although lock() failed, so a non-null
    // pointer does not prove that the lock is held.
    return folder;
}

} // namespace app
