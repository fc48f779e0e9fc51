/*
 * Tests the torvane-tool commands that write to a site, and the listing of backups and of the log.
 * Each test starts from the same small site, runs the tool as a separate process, and then judges
 * its exit code and output, the record files, the backups and the log. Some steps call the backup,
 * log and store code directly, to prepare a state or look at one without the tool. The lock tests
 * hold the site's lock in this process while the tool tries to write, and the last test runs the
 * tool as two different users.
 */
#include "LogTest.h"
#include "ToolTests.h"
#include "backup/Backup.h"
#include "changelog/Logboek.h"
#include "store/DataFiles.h"
#include "store/InstanceLock.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>
#ifndef Q_OS_WIN
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using testsupport::readFile;
using testsupport::writeFile;

// Qt Test runs the private slots in order of declaration and calls init() before every test
// function and every data row, so no row sees what an earlier one wrote. A slot ending in _data
// supplies the rows of the test with the same name.
class TestBackupTool : public QObject {
    Q_OBJECT
private slots:
    void init();
    void changesAreLogged_data();
    void changesAreLogged();
    void backupListAndRestore();
    void restoreRefusals_data();
    void restoreRefusals();
    void logSince();
    void writingCommandsWaitForTheLock_data();
    void writingCommandsWaitForTheLock();
    void writingThroughALinkWaitsForTheLock_data();
    void writingThroughALinkWaitsForTheLock();
    void userCopiesSurviveWritingCommands_data();
    void userCopiesSurviveWritingCommands();
    void twoUsersOfAGroupShareTheSite();

private:
    DataFolder m_folder;
    // The record files as init() wrote them; tests compare with these to show that nothing changed
    // or that a restore brought everything back.
    QByteArray m_readers;
    QByteArray m_holders;
};

// Two readers and three key holders. Reader 2 is in the first list of holder 1 and the second
// lists of holders 2 and 3; reader 1 is only in the first list of holder 2. Several expected texts
// below count on these numbers, so a change here changes them too.
void TestBackupTool::init() {
    m_folder.reset();
    m_readers = reader(QStringLiteral("0A"), 0, 5) + reader(QStringLiteral("A1B2C3"), 18, 300);
    m_holders =
        holder("1", "1234000000", {2}, {}) + holder("0", "ABCD000000", {1}, {2}) + holder("1", "5678000000", {}, {2});
    writeFile(m_folder.path(store::ReaderFileName), m_readers);
    writeFile(m_folder.path(store::KeyHolderFileName), m_holders);
}

void TestBackupTool::changesAreLogged_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("handeling");
    QTest::addColumn<QString>("onderwerp");
    QTest::addColumn<QString>("details"); // a pattern
    QTest::newRow("backup") << "backup"
                            << "reservekopie"
                            << ""
                            << "^\\d{4}-\\d\\d-\\d\\d_\\d{6}-hand$";
    // The -hand name is the backup the test made beforehand; the -auto name is the one the restore
    // itself makes of the state it replaces.
    QTest::newRow("restore") << "restore"
                             << "herstel"
                             << ""
                             << "^reservekopie \\S+-hand teruggezet; de toestand ervoor staat in \\S+-auto(-\\d+)?$";
    // The counts follow from init(): holder 1 has reader 2 in its first list, holders 2 and 3 have
    // it in their second. Holder 2 counts although its first byte is '0'.
    QTest::newRow("program") << "program"
                             << "geprogrammeerd"
                             << "lezer 2 (deur)"
                             << "^Programmeersleutel 112233445566; eerste lijst 1 sleutels, tweede lijst 2 sleutels$";
    // The site has three key holders, so the imported one becomes record 4, and the 1 in its
    // toegang1 column marks reader 1.
    QTest::newRow("import") << "import"
                            << "import"
                            << "sleutelhouders 4 tot en met 4"
                            << "^1 sleutelhouder\\(s\\), 1 lezer\\(s\\) gemarkeerd uit in.csv; gemarkeerde lezers: 1$";
}

void TestBackupTool::changesAreLogged() {
    QFETCH(QString, command);
    QFETCH(QString, handeling);
    QFETCH(QString, onderwerp);
    QFETCH(QString, details);
    const QString dir = m_folder.dir();
    if (command == QStringLiteral("restore")) {
        QCOMPARE(runTool({QStringLiteral("backup"), dir}).code, 0);
        // The backup above wrote a log line of its own. Without this removal the log would hold
        // two lines after the restore, and the check at the end accepts exactly one.
        QFile::remove(m_folder.path(changelog::LogFileName));
        const QString name = backup::listBackups(dir).first().name;
        QCOMPARE(runTool({QStringLiteral("restore"), dir, name}).code, 0);
    } else if (command == QStringLiteral("program")) {
        TORVANE_POSIX_ONLY("programming runs on torvane-sim's pseudo-terminal");
#ifndef Q_OS_WIN
        // The simulator must outlive the run below, because the tool programs through its
        // pseudo-terminal.
        Simulator sim({QStringLiteral("--prog"), QStringLiteral("06:112233445566")});
        QVERIFY(!sim.slave.isEmpty());
        const ToolRun r = runTool({QStringLiteral("program"), dir, QStringLiteral("2"), QStringLiteral("--port"),
                                   sim.slave, QStringLiteral("--timeout"), QStringLiteral("20")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
#endif
    } else if (command == QStringLiteral("import")) {
        // The CSV file lies outside the site folder; the log line still names it only as in.csv,
        // without its path.
        QTemporaryDir outside;
        const QString csv = outside.filePath(QStringLiteral("in.csv"));
        // Starts with a UTF-8 byte-order mark and uses semicolons and CRLF, so the import must not
        // take the mark as part of the first column name.
        writeFile(csv, QByteArrayLiteral("\xEF\xBB\xBFnaam;sleutelcode;toegang1\r\nAnna;1A2B3C4D5E;1\r\n"));
        const ToolRun r = runTool({QStringLiteral("import"), dir, csv});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The automatic backup before it holds the key holders as they were.
        const QList<backup::BackupInfo> backups = backup::listBackups(dir);
        QCOMPARE(backups.size(), 1);
        QCOMPARE(backups[0].kind, backup::Kind::Auto);
        QCOMPARE(readFile(backup::backupsDir(dir) + backups[0].name + QStringLiteral("/asleutel.bst")), m_holders);
    } else {
        // Only the plain backup gets here; its sole argument is the site folder.
        QCOMPARE(runTool({command, dir}).code, 0);
    }
    // A failed check in the helper returns from the helper only, which is enough here because
    // nothing follows it.
    testsupport::verifyOnlyLogLine(dir, handeling, onderwerp, details);
}

// Makes two backups of different states and restores the older one. The states differ in the
// number of key holders and in whether there is an image file, so the listing and the restore can
// each be told apart.
void TestBackupTool::backupListAndRestore() {
    const QString dir = m_folder.dir();
    const ToolRun made = runTool({QStringLiteral("backup"), dir});
    QCOMPARE(made.code, 0);
    // The tool prints the path of the new backup; its last part is the name that restore takes
    // later on.
    const QString path = made.out.trimmed();
    QVERIFY2(path.startsWith(dir + QStringLiteral("reservekopie/")) && path.endsWith(QStringLiteral("-hand")),
             qPrintable(path));
    QCOMPARE(readFile(path + QStringLiteral("/") + store::KeyHolderFileName), m_holders);
    // The site has no image file yet, so the backup must not contain one. The check after the
    // restore rests on this.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("/") + store::ImageFileName));

    // Keeps only the first key holder and adds an image file, which makes the second backup differ
    // from the first in both respects.
    writeFile(m_folder.path(store::KeyHolderFileName), m_holders.left(store::SleutelRecord::Length));
    writeFile(m_folder.path(store::ImageFileName), QByteArray(1024, '0'));
    QCOMPARE(runTool({QStringLiteral("backup"), dir}).code, 0);

    const ToolRun list = runTool({QStringLiteral("backups"), dir});
    QCOMPARE(list.code, 0);
    const QStringList lines = list.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].endsWith(QStringLiteral("\tmet de hand\t2 lezers\t1 sleutelhouders")), qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(QFileInfo(path).fileName() + u'\t'), qPrintable(list.out));
    QVERIFY(lines[1].endsWith(QStringLiteral("\t2 lezers\t3 sleutelhouders")));

    const ToolRun restored = runTool({QStringLiteral("restore"), dir, QFileInfo(path).fileName()});
    QCOMPARE(restored.code, 0);
    QCOMPARE(readFile(m_folder.path(store::ReaderFileName)), m_readers);
    QCOMPARE(readFile(m_folder.path(store::KeyHolderFileName)), m_holders);
    // A restore also removes files that the backup lacks; otherwise the image of the newer state
    // would stay beside the older records.
    QVERIFY(!QFileInfo::exists(m_folder.path(store::ImageFileName)));
    // The state it replaced is the newest backup, an automatic one.
    QVERIFY(runTool({QStringLiteral("backups"), dir}).out.section(u'\n', 0, 0).contains(QStringLiteral("automatisch")));
}

// Exit code 1 stands for a restore that was refused, 2 for a wrong number of arguments, where the
// message shows the expected ones.
void TestBackupTool::restoreRefusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("no such backup") << QStringList{QStringLiteral("2026-12-18_120000-hand")} << 1
                                    << "geen reservekopie '2026-12-18_120000-hand'";
    // Names an existing folder outside the backups, so this row shows that a path is refused even
    // when it leads somewhere.
    QTest::newRow("a path instead of a name") << QStringList{QStringLiteral("../..")} << 1 << "geen reservekopie";
    QTest::newRow("no name") << QStringList{} << 2 << "DATAMAP NAAM";
    QTest::newRow("two names") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 2 << "DATAMAP NAAM";
}

void TestBackupTool::restoreRefusals() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, mentions);
    const ToolRun r = runTool(QStringList{QStringLiteral("restore"), m_folder.dir()} + args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
    // A refusal must come before the first write: the records are untouched, there is no log line,
    // and not even the automatic backup that a successful restore makes.
    QCOMPARE(readFile(m_folder.path(store::KeyHolderFileName)), m_holders);
    QVERIFY(!QFileInfo::exists(m_folder.path(changelog::LogFileName)));
    QVERIFY(backup::listBackups(m_folder.dir()).isEmpty());
}

// Writes three entries exactly one day apart, each at 10:00, with given times instead of the
// current one, so that the limits of --since can be tested to the second.
void TestBackupTool::logSince() {
    const QString dir = m_folder.dir();
    const QDateTime day(QDate(2026, 3, 1), QTime(10, 0));
    QVERIFY(changelog::appendLog(dir, changelog::handeling::Toegang, QStringLiteral("a"), QString(), day).isOk());
    QVERIFY(changelog::appendLog(dir, changelog::handeling::Toegang, QStringLiteral("b"), QString(), day.addDays(1)).isOk());
    // The semicolon and quotes show that a subject comes back whole from the log file and its
    // listing.
    QVERIFY(changelog::appendLog(dir, changelog::handeling::Toegang, QStringLiteral("c; \"d\""), QString(), day.addDays(2))
                .isOk());
    // Takes the fourth tab-separated field of each line, the subject. When the tool fails, its
    // error text is returned instead, so the failed comparison shows the reason.
    const auto subjects = [&](const QStringList& options) {
        const ToolRun r = runTool(QStringList{QStringLiteral("log"), dir} + options);
        QStringList out;
        for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts))
            out << line.section(u'\t', 3, 3);
        return r.code == 0 ? out : QStringList{r.err};
    };
    QCOMPARE(subjects({}), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c; \"d\"")}));
    // A date without a time counts from the start of that day, so b, written at 10:00 on it, is
    // included.
    QCOMPARE(subjects({QStringLiteral("--since"), QStringLiteral("2026-03-02")}),
             QStringList({QStringLiteral("b"), QStringLiteral("c; \"d\"")}));
    // The limit is one second past b's time, so b drops out and only c remains. This row also
    // covers the form with an equals sign.
    QCOMPARE(subjects({QStringLiteral("--since=2026-03-02T10:00:01")}), QStringList({QStringLiteral("c; \"d\"")}));
    // A word that is no date and an option without a value are both usage errors, so they give 2
    // and not an unfiltered list.
    QCOMPARE(runTool({QStringLiteral("log"), dir, QStringLiteral("--since"), QStringLiteral("gisteren")}).code, 2);
    QCOMPARE(runTool({QStringLiteral("log"), dir, QStringLiteral("--since")}).code, 2);
}

void TestBackupTool::writingCommandsWaitForTheLock_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
}

void TestBackupTool::writingCommandsWaitForTheLock() {
    QFETCH(QString, command);
    const QString dir = m_folder.dir();
    QString name;
    // Made through the library and not the tool, which leaves no log line; the last check of this
    // test depends on that.
    QVERIFY(backup::makeBackup(dir, backup::Kind::Hand, &name).isOk());
    // Empties the key holders, so that a restore that went ahead in spite of the lock would show
    // in the file.
    writeFile(m_folder.path(store::KeyHolderFileName), QByteArray());
    // Held by this process while the tool runs as another one, as when Torvane is open on the
    // site.
    store::InstanceLock held(store::lockFolderOfDataDir(dir));
    QVERIFY(held.lock().isOk());
    const ToolRun r =
        runTool(command == QStringLiteral("backup") ? QStringList{command, dir} : QStringList{command, dir, name});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("er is niets geschreven")), qPrintable(r.err));
    // Still the one backup made above: a refused backup adds none, and a refused restore makes no
    // automatic one.
    QCOMPARE(backup::listBackups(dir).size(), 1);
    QCOMPARE(readFile(m_folder.path(store::KeyHolderFileName)), QByteArray());
    QVERIFY(!QFileInfo::exists(m_folder.path(changelog::LogFileName)));
}

namespace {

// The arguments of a writing command on `dir`; `backupName` for a restore, `csv` for an import.
QStringList writingCommand(const QString& command, const QString& dir, const QString& backupName,
                           const QString& csv) {
    if (command == QStringLiteral("restore"))
        return {command, dir, backupName};
    if (command == QStringLiteral("import"))
        return {command, dir, csv};
    if (command == QStringLiteral("image"))
        return {command, dir, QStringLiteral("2")};
    return {command, dir};
}

// Shared by the tests that every writing command must pass. A command added here also needs its
// arguments in writingCommand(), which otherwise passes just the site folder.
void addWritingCommands() {
    QTest::addColumn<QString>("command");
    for (const char* c : {"backup", "restore", "image", "import"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

} // namespace

void TestBackupTool::writingThroughALinkWaitsForTheLock_data() {
    addWritingCommands();
}

// A link to a site is the site: while Torvane holds the lock of its real folder, a writing
// command given the link changes nothing either.
void TestBackupTool::writingThroughALinkWaitsForTheLock() {
    TORVANE_POSIX_ONLY("QFile::link makes a shortcut on Windows");
    QFETCH(QString, command);
    const QString app = m_folder.path(QStringLiteral("app"));
    // The lock belongs to the application folder, two levels above the site. The link made below
    // lies outside that folder, so the lock can only be found by following the link to the real
    // site.
    const QString site = app + QStringLiteral("/bestanden/kantoor/");
    writeFile(site + store::ReaderFileName, m_readers);
    writeFile(site + store::KeyHolderFileName, m_holders);
    QString name;
    QVERIFY(backup::makeBackup(site, backup::Kind::Hand, &name).isOk());
    writeFile(m_folder.path(QStringLiteral("nieuw.csv")), "naam\nJan\n");
    const QString link = m_folder.path(QStringLiteral("snelkoppeling"));
    // Drops the trailing slash, so the link's target is the folder name itself.
    QVERIFY(QFile::link(site.chopped(1), link));
    const QStringList args = writingCommand(command, link, name, m_folder.path(QStringLiteral("nieuw.csv")));
    {
        // The block limits the life of the lock: the tool is refused inside it, and the same
        // command must succeed after it.
        store::InstanceLock torvane(store::lockFolder(app));
        QVERIFY(torvane.lock().isOk());
        const ToolRun r = runTool(args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("draait al")), qPrintable(r.err));
        QCOMPARE(readFile(site + store::ReaderFileName), m_readers);
        QCOMPARE(readFile(site + store::KeyHolderFileName), m_holders);
        QCOMPARE(backup::listBackups(site).size(), 1);
    }
    // Once Torvane has ended the command works on the real folder; the link stays a link.
    const ToolRun r = runTool(args);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The command must write through the link and not put a real folder in its place.
    QVERIFY(QFileInfo(link).isSymLink());
}

void TestBackupTool::userCopiesSurviveWritingCommands_data() {
    addWritingCommands();
}

// Every writing command first finishes what a crash left, and removes only its own temporary
// files: a user's copies beside the record files stay, whatever their name.
void TestBackupTool::userCopiesSurviveWritingCommands() {
    QFETCH(QString, command);
    const QString dir = m_folder.dir();
    QString name;
    QVERIFY(backup::makeBackup(dir, backup::Kind::Hand, &name).isOk());
    writeFile(m_folder.path(QStringLiteral("nieuw.csv")), "naam\nJan\n");
    // Three record files with six endings each give 18 copies. The location file itself is not
    // written here, so its copies are also tested without the file they are named after.
    QStringList copies;
    for (const QString& file : {store::ReaderFileName, store::KeyHolderFileName, store::LocationFileName})
        for (const char* copy : {".backup", ".kopie1", ".bak", ".old", "~", ".orig"})
            copies << file + QLatin1String(copy);
    for (const QString& copy : copies)
        writeFile(dir + copy, "van de gebruiker");
    const ToolRun r = runTool(writingCommand(command, dir, name, m_folder.path(QStringLiteral("nieuw.csv"))));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    for (const QString& copy : copies)
        QVERIFY2(readFile(dir + copy) == "van de gebruiker", qPrintable(copy));
}

namespace {

#ifndef Q_OS_WIN
// torvane-tool run as `user` with that user's groups, as a login gives them.
ToolRun runToolAs(const QString& user, const QStringList& args) {
    // Looked up for the primary group only, since setpriv takes the user by name but needs a group
    // id here.
    const passwd* pw = ::getpwnam(user.toLocal8Bit().constData());
    QProcess p;
    // setpriv changes the ids in the child process before it starts the tool, so the test program
    // itself stays root and can go on as the other user.
    p.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=") + user,
                                                   QStringLiteral("--regid=") + QString::number(pw ? pw->pw_gid : 0),
                                                   QStringLiteral("--init-groups"),
                                                   qEnvironmentVariable("TORVANE_BIN_DIR") +
                                                       QStringLiteral("/tools/torvane-tool")} +
                                           args);
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// An owner of -1 leaves the owner as it is, so only the group and the mode change.
void shareWithGroup(const QString& path, const group* g, mode_t mode) {
    (void)::chown(QFile::encodeName(path).constData(), uid_t(-1), g->gr_gid);
    (void)::chmod(QFile::encodeName(path).constData(), mode);
}
#endif

} // namespace

// Two users in one group, each with the usual umask 022: what the first one makes (the log, the
// backups folder, each backup, the files an import writes) the second can log to, back up into,
// rotate, restore from and replace, deleting a reader included.
void TestBackupTool::twoUsersOfAGroupShareTheSite() {
    TORVANE_POSIX_ONLY("groups share a folder on Linux only");
#ifndef Q_OS_WIN
    // Making the users needs root, so elsewhere the test is skipped and not failed.
    if (!testsupport::makeSharedUsers(QStringLiteral("torvanedeel"), {QStringLiteral("torvane1"), QStringLiteral("torvane2")}))
        QSKIP("two users of one group need root to make (useradd)");
    // Points into storage that a later group lookup may overwrite, so it is used only for the
    // set-up that directly follows.
    const group* shared = ::getgrnam("torvanedeel");
    QVERIFY(shared);
    // Qt's permission flags use one hex digit for each class, so 0x7755 is mode 755: other users
    // can read and enter the folder but not write in it.
    QFile::setPermissions(m_folder.dir(), QFile::Permissions(0x7755));
    const QString base = m_folder.path(QStringLiteral("app/bestanden/"));
    const QString site = base + QStringLiteral("kantoor/");
    writeFile(site + store::ReaderFileName, m_readers);
    writeFile(site + store::KeyHolderFileName, m_holders);
    QFile::setPermissions(m_folder.path(QStringLiteral("app")), QFile::Permissions(0x7755));
    // Group write on both folders lets either user create and replace files there; the parent
    // folders stay writable for their owner only.
    for (const QString& folder : {base, site})
        shareWithGroup(folder, shared, 0775);
    for (const QString& file : {store::ReaderFileName, store::KeyHolderFileName})
        shareWithGroup(site + file, shared, 0664);
    const QString csv1 = m_folder.path(QStringLiteral("een.csv")), csv2 = m_folder.path(QStringLiteral("twee.csv"));
    writeFile(csv1, "naam\nAnna\n");
    writeFile(csv2, "naam\nBram\n");
    // The child processes inherit this mask, which takes group write away from whatever they
    // create. The second user can only go on if the tool gives that right back itself.
    const mode_t mask = ::umask(022);
    // Also runs when a failed check returns early, so the mask does not leak into later tests.
    const auto restoreMask = qScopeGuard([mask] { ::umask(mask); });

    ToolRun first = runToolAs(QStringLiteral("torvane1"), {QStringLiteral("backup"), site});
    QVERIFY2(first.code == 0, qPrintable(first.err));
    // Kept for the restore by the second user. This backup precedes both imports and so holds the
    // records as init() built them.
    const QString firstBackup = QFileInfo(first.out.trimmed()).fileName();
    first = runToolAs(QStringLiteral("torvane1"), {QStringLiteral("import"), site, csv1});
    QVERIFY2(first.code == 0, qPrintable(first.err));
    // The order matters: the restore comes last and undoes both imports, which is why the key
    // holders equal the original ones afterwards.
    for (const QStringList& args : {QStringList{QStringLiteral("backup"), site},
                                    QStringList{QStringLiteral("import"), site, csv2},
                                    QStringList{QStringLiteral("restore"), site, firstBackup}}) {
        const ToolRun second = runToolAs(QStringLiteral("torvane2"), args);
        // A warning counts as a failure too, since the tool could end with code 0 after failing to
        // do some part of the work.
        QVERIFY2(second.code == 0 && !second.err.contains(QStringLiteral("waarschuwing")),
                 qPrintable(args.first() + u' ' + second.err));
    }
    QCOMPARE(readFile(site + store::KeyHolderFileName), m_holders);
    QList<changelog::LogEntry> log;
    QVERIFY(changelog::readLog(site, log).isOk());
    QStringList users;
    for (const changelog::LogEntry& e : log)
        users << e.gebruiker;
    // Two lines from the first user, for the backup and the import, then three from the second,
    // one for each command in the loop.
    QCOMPARE(users, (QStringList{QStringLiteral("torvane1"), QStringLiteral("torvane1"), QStringLiteral("torvane2"),
                                 QStringLiteral("torvane2"), QStringLiteral("torvane2")}));
    {
        // The store and backup code below runs in this process and not through the tool, so the
        // process itself takes on the second user's rights until the block ends.
        testsupport::AsUser second("torvane2");
        QVERIFY(second.active());
        const store::Status deleted = store::deleteReader(site, 1);
        QVERIFY2(deleted.isOk(), qPrintable(deleted.message()));
        QVERIFY(backup::makeBackup(site, backup::Kind::Auto).isOk());
    }
    // Deleting reader 1 moves the others up: what remains is the original file without its first
    // record.
    QCOMPARE(readFile(site + store::ReaderFileName), m_readers.mid(store::AutonoomRecord::Length));
#endif
}

// Has the signature of TestClass::run, so a test program that holds several classes can call it;
// the result is the number of failed tests.
int runTestBackupTool(int argc, char** argv) {
    TestBackupTool t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestBackupTool.moc"
