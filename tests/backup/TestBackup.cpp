#include "SiteFixture.h"
#include "TestSupport.h"
#include "backup/Backup.h"
#include "changelog/Logboek.h"
#include "store/DataFiles.h"
#include "store/Folders.h"
#include "store/FileFaults.h"
#include "store/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QtTest>
#ifndef Q_OS_WIN
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace backup;
using namespace changelog;
using store::Status;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The site files as they lie in a folder; a missing file is absent from the map.
QMap<QString, QByteArray> siteState(const QString& dir) {
    QMap<QString, QByteArray> state;
    for (const QString& file : siteFiles())
        if (QFileInfo::exists(dir + file))
            state.insert(file, readFile(dir + file));
    return state;
}

void writeState(const QString& dir, const QMap<QString, QByteArray>& state) {
    for (const QString& file : siteFiles())
        QFile::remove(dir + file);
    for (auto it = state.cbegin(); it != state.cend(); ++it)
        writeFile(dir + it.key(), it.value());
}

const QDateTime Noon(QDate(2026, 12, 18), QTime(12, 0, 0));

// What a restore may leave in the site folder besides the site files: nothing.
QStringList leftovers(const QString& dir) {
    QStringList out = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& keep : siteFiles() + QStringList{BackupFolderName})
        out.removeAll(keep);
    return out;
}

// The backups' folder names, as the list gives them.
QStringList listedNames(const QString& dir) {
    QStringList out;
    for (const BackupInfo& b : listBackups(dir))
        out << b.name;
    return out;
}

#ifndef Q_OS_WIN
// A group other than the user's own to share a folder through: "users" for root, else one of
// the user's other groups; -1 when there is none.
gid_t otherGroup() {
    if (::geteuid() == 0) {
        const group* g = ::getgrnam("users");
        return g ? g->gr_gid : gid_t(-1);
    }
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != ::getegid())
            return groups[i];
    return gid_t(-1);
}

struct stat statOf(const QString& path) {
    struct stat st {};
    (void)::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}
#endif

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void init() { m_site.reset(); }

    void backupThenRestoreIsByteIdentical_data();
    void backupThenRestoreIsByteIdentical();
    void restoreFailingAtEachStep_data();
    void restoreFailingAtEachStep();
    void automaticOnesStayAtTwenty();
    void clashesGetANumber();
    void listNewestFirstWithCounts();
    void namesThatAreNoBackup_data();
    void namesThatAreNoBackup();
    void restoreOfUnknownBackupChangesNothing();
    void oldestOfTwentyRestored();
    void trailingBytesKept();
    void backupWithoutSiteFilesNotRestored();
    void linkInsideBackupsLeavesTargetWhole_data();
    void linkInsideBackupsLeavesTargetWhole();
    void linkedFoldersRefused_data();
    void linkedFoldersRefused();
    void orderFollowsRecordedTime();
    void rotationFollowsRecordedTime();
    void sharedSiteFolderStaysShared();
    void logNeverOpenedThroughALink_data();
    void logNeverOpenedThroughALink();
    void logQuotesFieldsAndWritesTheHeaderOnce_data();
    void logQuotesFieldsAndWritesTheHeaderOnce();
    void logTimeHasSecondsAndOffset();
    void unwritableLogIsAFailure();
    void recordChangesNameTheFieldsThatChanged();

private:
    DataFolder m_site;
    QMap<QString, QByteArray> m_backedUp; // the state the test backs up
    QMap<QString, QByteArray> m_current;  // the state the restore replaces
    void buildStates();
};

void TestBackup::buildStates() {
    m_backedUp = {{store::ReaderFileName, readerRecords(2)}, {store::KeyHolderFileName, manyHolders(3, 1)}};
    m_current = {{store::ReaderFileName, readerRecords(3, QStringLiteral("AABBCC"))},
                 {store::KeyHolderFileName, manyHolders(5, 2)},
                 {store::ImageFileName, QByteArray(1024, 'F')}};
}

void TestBackup::backupThenRestoreIsByteIdentical_data() {
    QTest::addColumn<bool>("withImage");
    QTest::newRow("the backup holds all three files") << true;
    QTest::newRow("the backup lacks autonoom.hex, which the restore removes") << false;
}

void TestBackup::backupThenRestoreIsByteIdentical() {
    QFETCH(bool, withImage);
    buildStates();
    if (withImage)
        m_backedUp.insert(store::ImageFileName, QByteArray(1024, '0') + QByteArray("\x00\xff\r\n", 4));
    writeState(m_site.dir(), m_backedUp);
    QString name;
    QVERIFY2(makeBackup(m_site.dir(), Kind::Hand, &name, Noon).isOk(), "backup");
    QCOMPARE(name, QStringLiteral("2026-12-18_120000-hand"));
    QCOMPARE(siteState(backupsDir(m_site.dir()) + name + u'/'), m_backedUp);

    writeState(m_site.dir(), m_current);
    const RestoreResult r = restoreBackup(m_site.dir(), name);
    QVERIFY2(r.status.isOk(), qPrintable(r.status.message()));
    QCOMPARE(siteState(m_site.dir()), m_backedUp);
    QVERIFY(leftovers(m_site.dir()).isEmpty());
    // The state the restore replaced is kept in its own automatic backup.
    QVERIFY(r.safetyBackup.endsWith(QStringLiteral("-auto")));
    QCOMPARE(siteState(backupsDir(m_site.dir()) + r.safetyBackup + u'/'), m_current);
}

void TestBackup::restoreFailingAtEachStep_data() {
    QTest::addColumn<bool>("crash");
    QTest::addColumn<bool>("backupHasImage");
    QTest::newRow("one step fails, the backup lacks autonoom.hex") << false << false;
    QTest::newRow("one step fails, the backup holds all three") << false << true;
    QTest::newRow("the program dies at a step, then starts again") << true << true;
    QTest::newRow("the program dies at a step, the backup lacks autonoom.hex") << true << false;
}

// Every file step of a restore in turn fails (a full disk), or the program dies there and the
// next start recovers the folder: the site is then wholly as before or wholly restored.
void TestBackup::restoreFailingAtEachStep() {
    QFETCH(bool, crash);
    QFETCH(bool, backupHasImage);
    buildStates();
    if (backupHasImage)
        m_backedUp.insert(store::ImageFileName, QByteArray(1024, '1'));
    writeState(m_site.dir(), m_backedUp);
    QString name;
    QVERIFY(makeBackup(m_site.dir(), Kind::Hand, &name, Noon).isOk());
    const QString backups = backupsDir(m_site.dir());
    const auto reset = [&] {
        for (const QString& b : QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (b != name)
                QDir(backups + b).removeRecursively();
        QFile::remove(m_site.path(store::JournalFileName));
        writeState(m_site.dir(), m_current);
    };

    reset();
    store::faults::count();
    QVERIFY(restoreBackup(m_site.dir(), name).status.isOk());
    const int steps = store::faults::steps();
    QVERIFY(steps > 10);

    int restored = 0, before = 0;
    for (int n = 1; n <= steps; ++n) {
        reset();
        store::faults::failAt(n, crash ? store::faults::Mode::Crash : store::faults::Mode::Fail);
        const RestoreResult r = restoreBackup(m_site.dir(), name);
        store::faults::clear();
        const QString at = QStringLiteral("step %1 of %2: %3").arg(n).arg(steps).arg(r.status.message());
        // A failure leaves the site whole at once; a death, once the next start has recovered it.
        if (crash)
            QVERIFY(store::recoverFolder(m_site.dir(), nullptr).isOk());
        const QMap<QString, QByteArray> now = siteState(m_site.dir());
        QVERIFY2(now == m_backedUp || now == m_current, qPrintable(at));
        if (!crash)
            QVERIFY(store::recoverFolder(m_site.dir(), nullptr).isOk());
        QCOMPARE(siteState(m_site.dir()), now);
        QVERIFY2(leftovers(m_site.dir()).isEmpty(), qPrintable(at + leftovers(m_site.dir()).join(u' ')));
        if (!crash) {
            // Restored, yet not confirmed when the check's own read fails: then it says so.
            const bool unchecked = r.status.message().contains(QStringLiteral("niet worden gecontroleerd"));
            QVERIFY2(r.status.isOk() == (now == m_backedUp && !unchecked), qPrintable(at));
            QVERIFY2(r.notPutBack.isEmpty(), qPrintable(at));
        } else if (!r.notPutBack.isEmpty()) {
            for (const QString& file : r.notPutBack)
                QVERIFY2(r.status.message().contains(file), qPrintable(at));
        }
        ++(now == m_backedUp ? restored : before);
        // The state before, once its backup is complete, is kept whole.
        if (!r.safetyBackup.isEmpty() && QFileInfo::exists(backups + r.safetyBackup))
            QCOMPARE(siteState(backups + r.safetyBackup + u'/'), m_current);
    }
    QVERIFY(before > 0);
    if (crash)
        QVERIFY(restored > 0); // a death after the journal is finished by the recovery
}

void TestBackup::automaticOnesStayAtTwenty() {
    writeFile(m_site.path(store::ReaderFileName), readerRecords(1));
    QVERIFY(makeBackup(m_site.dir(), Kind::Hand, nullptr, Noon.addSecs(-60)).isOk());
    QStringList made;
    for (int i = 0; i < 25; ++i) {
        QString name;
        // Two per second, so clash numbers take part in the order too.
        QVERIFY(makeBackup(m_site.dir(), Kind::Auto, &name, Noon.addSecs(i / 2)).isOk());
        made << name;
    }
    QVERIFY(makeBackup(m_site.dir(), Kind::Hand, nullptr, Noon).isOk());
    QStringList automatic, byHand;
    for (const BackupInfo& b : listBackups(m_site.dir()))
        (b.kind == Kind::Auto ? automatic : byHand) << b.name;
    QCOMPARE(byHand.size(), 2);
    std::reverse(made.begin(), made.end());
    QCOMPARE(automatic.size(), 20); // the number itself: a changed limit must fail here
    QCOMPARE(automatic, made.mid(0, 20));
}

void TestBackup::clashesGetANumber() {
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        QString name;
        QVERIFY(makeBackup(m_site.dir(), Kind::Auto, &name, Noon).isOk());
        names << name;
    }
    QCOMPARE(names, QStringList({QStringLiteral("2026-12-18_120000-auto"), QStringLiteral("2026-12-18_120000-auto-2"),
                                 QStringLiteral("2026-12-18_120000-auto-3")}));
}

void TestBackup::listNewestFirstWithCounts() {
    writeFile(m_site.path(store::ReaderFileName), readerRecords(2));
    writeFile(m_site.path(store::KeyHolderFileName), manyHolders(7, 1));
    QVERIFY(makeBackup(m_site.dir(), Kind::Auto, nullptr, Noon).isOk());
    writeFile(m_site.path(store::KeyHolderFileName), manyHolders(4, 1));
    QVERIFY(makeBackup(m_site.dir(), Kind::Hand, nullptr, Noon.addDays(1)).isOk());
    // A stray folder or an unfinished backup is no backup.
    QDir().mkpath(backupsDir(m_site.dir()) + QStringLiteral("2026-12-20_120000-hand.tmp"));
    QDir().mkpath(backupsDir(m_site.dir()) + QStringLiteral("oud"));
    const QList<BackupInfo> list = listBackups(m_site.dir());
    QCOMPARE(list.size(), 2);
    // The next backup takes the unfinished one away, and only that.
    QVERIFY(makeBackup(m_site.dir(), Kind::Hand, nullptr, Noon.addDays(3)).isOk());
    QVERIFY(!QFileInfo::exists(backupsDir(m_site.dir()) + QStringLiteral("2026-12-20_120000-hand.tmp")));
    QVERIFY(QFileInfo::exists(backupsDir(m_site.dir()) + QStringLiteral("oud")));
    QCOMPARE(list[0].name, QStringLiteral("2026-12-19_120000-hand"));
    QCOMPARE(list[0].kind, Kind::Hand);
    QCOMPARE(list[0].time, Noon.addDays(1));
    QCOMPARE(list[0].readers, 2);
    QCOMPARE(list[0].keyHolders, 4);
    QCOMPARE(list[1].kind, Kind::Auto);
    QCOMPARE(list[1].keyHolders, 7);
}

void TestBackup::namesThatAreNoBackup_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << QStringLiteral("..");
    QTest::newRow("a path") << QStringLiteral("2026-12-18_120000-hand/../../x");
    QTest::newRow("unknown kind") << QStringLiteral("2026-12-18_120000-oud");
    QTest::newRow("unfinished") << QStringLiteral("2026-12-18_120000-hand.tmp");
    QTest::newRow("not a date") << QStringLiteral("2026-13-40_120000-hand");
    QTest::newRow("clash number 1") << QStringLiteral("2026-12-18_120000-hand-1");
}

void TestBackup::namesThatAreNoBackup() {
    QFETCH(QString, name);
    QVERIFY(!isBackupName(name));
}

void TestBackup::restoreOfUnknownBackupChangesNothing() {
    buildStates();
    writeState(m_site.dir(), m_current);
    const RestoreResult r = restoreBackup(m_site.dir(), QStringLiteral("2026-12-18_120000-hand"));
    QVERIFY(!r.status.isOk());
    QVERIFY(r.status.message().contains(QStringLiteral("2026-12-18_120000-hand")));
    QCOMPARE(siteState(m_site.dir()), m_current);
    QVERIFY(listBackups(m_site.dir()).isEmpty());
}

// Restoring the oldest of 20 automatic backups: its own automatic backup first must not rotate
// the very backup away, which emptied the site and still said it was restored.
void TestBackup::oldestOfTwentyRestored() {
    QStringList made;
    for (int i = 0; i < KeptAutomatic; ++i) {
        writeFile(m_site.path(store::ReaderFileName), readerRecords(i + 1));
        QString name;
        QVERIFY(makeBackup(m_site.dir(), Kind::Auto, &name, Noon.addSecs(i)).isOk());
        made << name;
    }
    const QByteArray oldest = readerRecords(1);
    writeFile(m_site.path(store::KeyHolderFileName), manyHolders(2, 1));
    const RestoreResult r = restoreBackup(m_site.dir(), made.first());
    QVERIFY2(r.status.isOk(), qPrintable(r.status.message()));
    QCOMPARE(readFile(m_site.path(store::ReaderFileName)), oldest);
    QVERIFY(!QFileInfo::exists(m_site.path(store::KeyHolderFileName))); // the oldest backup had none
    const QStringList listed = listedNames(m_site.dir());
    QVERIFY(listed.contains(made.first()));
    QVERIFY(listed.contains(r.safetyBackup));
    // The rotation after the restore keeps the twenty newest and the one restored.
    QCOMPARE(listed.size(), KeptAutomatic + 1);
}

// Bytes after the last whole record go into a backup and come back with its restore.
void TestBackup::trailingBytesKept() {
    const QByteArray withTail = readerRecords(2) + QByteArray(44, 't');
    writeFile(m_site.path(store::ReaderFileName), withTail);
    QString name;
    QVERIFY(makeBackup(m_site.dir(), Kind::Hand, &name, Noon).isOk());
    QCOMPARE(readFile(backupsDir(m_site.dir()) + name + u'/' + store::ReaderFileName), withTail);
    writeFile(m_site.path(store::ReaderFileName), readerRecords(1));
    QVERIFY(restoreBackup(m_site.dir(), name).status.isOk());
    QCOMPARE(readFile(m_site.path(store::ReaderFileName)), withTail);
}

// A backup folder holding neither record file would empty the site: it is not restored.
void TestBackup::backupWithoutSiteFilesNotRestored() {
    buildStates();
    writeState(m_site.dir(), m_current);
    QVERIFY(QDir().mkpath(backupsDir(m_site.dir()) + QStringLiteral("2026-12-18_120000-hand")));
    const RestoreResult r = restoreBackup(m_site.dir(), QStringLiteral("2026-12-18_120000-hand"));
    QVERIFY(!r.status.isOk());
    QVERIFY2(r.status.message().contains(QStringLiteral("niets hersteld")), qPrintable(r.status.message()));
    QCOMPARE(siteState(m_site.dir()), m_current);
}

void TestBackup::linkInsideBackupsLeavesTargetWhole_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("an old automatic one") << QStringLiteral("2000-01-01_000000-auto");
    QTest::newRow("an unfinished one") << QStringLiteral("2000-01-01_000000-auto.tmp");
}

// A link in the backups folder with a backup's name: rotation and the clean-up of unfinished
// backups never remove anything through it.
void TestBackup::linkInsideBackupsLeavesTargetWhole() {
    QFETCH(QString, name);
    QTemporaryDir outside;
    writeFile(outside.filePath(store::ReaderFileName), "van elders");
    writeFile(outside.filePath(QStringLiteral("brief.txt")), "van elders");
    writeFile(m_site.path(store::ReaderFileName), readerRecords(1));
    QVERIFY(QDir().mkpath(backupsDir(m_site.dir())));
    QVERIFY(QFile::link(outside.path(), backupsDir(m_site.dir()) + name));
    for (int i = 0; i <= KeptAutomatic; ++i)
        QVERIFY(makeBackup(m_site.dir(), Kind::Auto, nullptr, Noon.addSecs(i)).isOk());
    QCOMPARE(readFile(outside.filePath(store::ReaderFileName)), QByteArray("van elders"));
    QCOMPARE(readFile(outside.filePath(QStringLiteral("brief.txt"))), QByteArray("van elders"));
    QVERIFY(!listedNames(m_site.dir()).contains(name));
    QVERIFY(!restoreBackup(m_site.dir(), name).status.isOk());
}

void TestBackup::linkedFoldersRefused_data() {
    QTest::addColumn<QString>("linked");
    QTest::newRow("the site's folder") << "site";
    QTest::newRow("a site's folder called bestanden") << "bestanden";
    QTest::newRow("the backups folder") << "backups";
}

// A site folder or backups folder that is a link would take copies and restores outside the data.
void TestBackup::linkedFoldersRefused() {
    TORVANE_POSIX_ONLY("QFile::link makes a shortcut on Windows");
    QFETCH(QString, linked);
    QTemporaryDir outside;
    buildStates();
    writeState(outside.path() + u'/', m_current);
    QString dataDir = m_site.dir();
    if (linked != QStringLiteral("backups")) {
        dataDir = m_site.path(linked == QStringLiteral("site") ? QStringLiteral("kantoor/")
                                                               : QStringLiteral("bestanden/bestanden/"));
        QVERIFY(QDir().mkpath(QFileInfo(dataDir.chopped(1)).absolutePath()));
        QVERIFY(QFile::link(outside.path(), dataDir.chopped(1)));
        QVERIFY(QDir().mkpath(outside.filePath(BackupFolderName + QStringLiteral("/2026-12-18_120000-hand"))));
        writeState(outside.filePath(BackupFolderName + QStringLiteral("/2026-12-18_120000-hand/")), m_backedUp);
    } else {
        writeState(dataDir, m_current);
        QVERIFY(QFile::link(outside.path(), backupsDir(dataDir).chopped(1)));
    }
    const QStringList before = QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const Status made = makeBackup(dataDir, Kind::Hand);
    QVERIFY(!made);
    QVERIFY2(made.message().contains(QStringLiteral("koppeling")), qPrintable(made.message()));
    QVERIFY(!restoreBackup(dataDir, QStringLiteral("2026-12-18_120000-hand")).status.isOk());
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(siteState(outside.path() + u'/'), m_current);
}

// Backups are ordered by the moment in their "reservekopie.txt": after a change of time zone or
// daylight-saving time the names alone give the wrong order. One without it goes by its name.
void TestBackup::orderFollowsRecordedTime() {
    const QString dir = backupsDir(m_site.dir());
    const auto make = [&](const QString& name, const QByteArray& recorded) {
        writeFile(dir + name + u'/' + store::ReaderFileName, readerRecords(1));
        if (!recorded.isNull())
            writeFile(dir + name + u'/' + TimeFileName, recorded);
    };
    const QDateTime local = QDateTime(QDate(2026, 10, 25), QTime(12, 0, 0));
    const QByteArray utc = local.toUTC().toString(Qt::ISODate).toLatin1();
    // Named 13:00 by a clock an hour ahead, made before the one named 12:30.
    make(QStringLiteral("2026-10-25_130000-auto"), local.addSecs(-3600).toUTC().toString(Qt::ISODate).toLatin1());
    make(QStringLiteral("2026-10-25_123000-auto"), local.addSecs(-1800).toUTC().toString(Qt::ISODate).toLatin1());
    make(QStringLiteral("2026-10-25_124500-hand"), QByteArray()); // before this version: its name
    make(QStringLiteral("2026-10-25_121500-hand"), "onleesbaar"); // unreadable: its name
    QCOMPARE(listedNames(m_site.dir()),
             (QStringList{QStringLiteral("2026-10-25_124500-hand"), QStringLiteral("2026-10-25_121500-hand"),
                          QStringLiteral("2026-10-25_123000-auto"), QStringLiteral("2026-10-25_130000-auto")}));
    BackupInfo info;
    QVERIFY(findBackup(m_site.dir(), QStringLiteral("2026-10-25_130000-auto"), &info));
    QCOMPARE(info.time, local.addSecs(-3600)); // shown in local time
    QCOMPARE(info.time.timeSpec(), Qt::LocalTime);

    QString name;
    QVERIFY(makeBackup(m_site.dir(), Kind::Hand, &name, local).isOk());
    QCOMPARE(name, QStringLiteral("2026-10-25_120000-hand"));
    QCOMPARE(readFile(dir + name + u'/' + TimeFileName), utc + '\n');
    Q_UNUSED(utc);
}

// The keep-20 rotation removes the automatic backups made first, by their recorded moment.
void TestBackup::rotationFollowsRecordedTime() {
    writeFile(m_site.path(store::ReaderFileName), readerRecords(1));
    const QString early = QStringLiteral("2026-12-31_235959-auto"); // named late, made first
    writeFile(backupsDir(m_site.dir()) + early + u'/' + store::ReaderFileName, readerRecords(1));
    writeFile(backupsDir(m_site.dir()) + early + u'/' + TimeFileName,
              Noon.addDays(-1).toUTC().toString(Qt::ISODate).toLatin1());
    QStringList made;
    for (int i = 0; i < KeptAutomatic; ++i) {
        QString name;
        QVERIFY(makeBackup(m_site.dir(), Kind::Auto, &name, Noon.addSecs(i)).isOk());
        made << name;
    }
    const QStringList listed = listedNames(m_site.dir());
    QVERIFY(!listed.contains(early));
    QCOMPARE(listed.size(), KeptAutomatic);
}

// In a site folder its group may write, the backups folder, each backup and the log are made
// writable for that group, in that group: a second user of the group can back up and log too.
void TestBackup::sharedSiteFolderStaysShared() {
    TORVANE_POSIX_ONLY("groups share a folder on Linux only");
#ifndef Q_OS_WIN
    const gid_t group = otherGroup();
    if (group == gid_t(-1))
        QSKIP("no second group to share the folder through");
    const QString site = m_site.path(QStringLiteral("gedeeld"));
    QVERIFY(QDir().mkpath(site));
    QVERIFY(::chown(QFile::encodeName(site).constData(), uid_t(-1), group) == 0);
    QVERIFY(::chmod(QFile::encodeName(site).constData(), 0775) == 0);
    const mode_t mask = ::umask(022);
    const auto restoreMask = qScopeGuard([mask] { ::umask(mask); });
    writeFile(site + u'/' + store::ReaderFileName, readerRecords(1));
    QString name;
    QVERIFY(makeBackup(site + u'/', Kind::Hand, &name, Noon).isOk());
    QVERIFY(appendLog(site + u'/', handeling::Reservekopie, QString(), name).isOk());
    QVERIFY(store::ensureSubFolder(site, QStringLiteral("nieuw")).isOk());
    QVERIFY(store::ensureDataFile(site + u'/', store::KeyHolderFileName, store::SleutelRecord()).isOk());
    for (const QString& path : {site + QStringLiteral("/nieuw"), site + u'/' + store::KeyHolderFileName,
                                backupsDir(site + u'/'), backupsDir(site + u'/') + name,
                                backupsDir(site + u'/') + name + u'/' + store::ReaderFileName,
                                backupsDir(site + u'/') + name + u'/' + TimeFileName,
                                site + u'/' + LogFileName}) {
        const struct stat st = statOf(path);
        QVERIFY2(st.st_mode & S_IWGRP, qPrintable(path));
        QVERIFY2(st.st_gid == group, qPrintable(path));
    }
#endif
}

void TestBackup::logNeverOpenedThroughALink_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to a file elsewhere") << "link";
    QTest::newRow("a pipe") << "fifo";
    QTest::newRow("a link to /dev/zero") << "zero";
}

// The log is appended to and read only as a file of its own: never a file elsewhere through a
// link, never a pipe that would hang the change with the lock held, never an endless device.
void TestBackup::logNeverOpenedThroughALink() {
    TORVANE_POSIX_ONLY("no pipes or device links");
#ifndef Q_OS_WIN
    QFETCH(QString, kind);
    QTemporaryDir outside;
    const QString elsewhere = outside.filePath(QStringLiteral("elders.csv"));
    writeFile(elsewhere, "van elders\n");
    const QString log = m_site.path(LogFileName);
    if (kind == QStringLiteral("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(log).constData(), 0644) == 0);
    else
        QVERIFY(QFile::link(kind == QStringLiteral("zero") ? QStringLiteral("/dev/zero") : elsewhere, log));
    const Status written = appendLog(m_site.dir(), handeling::Toegang, QString(), QStringLiteral("x"));
    QVERIFY(!written);
    QVERIFY2(written.message().contains(LogFileName), qPrintable(written.message()));
    QList<LogEntry> entries;
    QVERIFY(!readLog(m_site.dir(), entries));
    QVERIFY(entries.isEmpty());
    QCOMPARE(readFile(elsewhere), QByteArray("van elders\n"));
#endif
}

void TestBackup::logQuotesFieldsAndWritesTheHeaderOnce_data() {
    QTest::addColumn<QString>("details");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << "naam: a → b" << QByteArray("naam: a \xE2\x86\x92 b");
    QTest::newRow("semicolon") << "naam: a; adres: b" << QByteArray("\"naam: a; adres: b\"");
    QTest::newRow("quote") << "naam: \"Jan\"" << QByteArray("\"naam: \"\"Jan\"\"\"");
    QTest::newRow("line break") << "regel 1\nregel 2" << QByteArray("\"regel 1\nregel 2\"");
    QTest::newRow("formula") << "=HYPERLINK(1)" << QByteArray("'=HYPERLINK(1)");
}

void TestBackup::logQuotesFieldsAndWritesTheHeaderOnce() {
    QFETCH(QString, details);
    QFETCH(QByteArray, written);
    const QDateTime when(QDate(2026, 12, 18), QTime(9, 5, 7), QTimeZone(3600));
    QVERIFY(appendLog(m_site.dir(), handeling::Toegang, QStringLiteral("sleutelhouder 1 (a)"), details, when).isOk());
    QVERIFY(appendLog(m_site.dir(), handeling::Import, QString(), QStringLiteral("x"), when).isOk());
    const QByteArray bytes = readFile(m_site.path(LogFileName));
    const QByteArray user = loginName().toUtf8();
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBFtijd;gebruiker;handeling;onderwerp;details\r\n") +
                        "2026-12-18T09:05:07+01:00;" + user + ";toegang;sleutelhouder 1 (a);" + written + "\r\n" +
                        "2026-12-18T09:05:07+01:00;" + user + ";import;;x\r\n");
    QList<LogEntry> log;
    QVERIFY(readLog(m_site.dir(), log).isOk());
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].details, details);
    QCOMPARE(log[0].time(), when);
}

void TestBackup::logTimeHasSecondsAndOffset() {
    QCOMPARE(timeText(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone(0))),
             QStringLiteral("2026-01-02T03:04:05+00:00"));
    QCOMPARE(timeText(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone(-(3 * 3600 + 1800)))),
             QStringLiteral("2026-01-02T03:04:05-03:30"));
}

void TestBackup::unwritableLogIsAFailure() {
    QDir().mkpath(m_site.path(LogFileName)); // a folder where the file should be
    const store::Status s = appendLog(m_site.dir(), handeling::Toegang, QString(), QString());
    QVERIFY(!s.isOk());
    QVERIFY2(s.message().contains(LogFileName), qPrintable(s.message()));
}

void TestBackup::recordChangesNameTheFieldsThatChanged() {
    store::AutonoomRecord r;
    r.setBytes(reader(QStringLiteral("0A"), 18, 5));
    store::AutonoomRecord changed = r;
    changed.setLezerNaam(QStringLiteral("achterdeur"));
    changed.setWerking(store::werking::Saved | store::werking::Houd);
    QCOMPARE(readerChanges(r, changed), QStringLiteral("naam: deur → achterdeur; relais: Tijd → Houd"));
    QCOMPARE(readerChanges(r, r), QString());
    QCOMPARE(readerSubject(3, QStringLiteral("deur   ")), QStringLiteral("lezer 3 (deur)"));

    store::SleutelRecord h; // a fresh record: zero bytes, which the log leaves out
    store::SleutelRecord named = h;
    named.setNaam(QStringLiteral("Jansen"));
    named.setToegang2(testsupport::accessSet({2, 9}));
    QCOMPARE(keyHolderChanges(h, named), QStringLiteral("naam:  → Jansen; lijst 2: geen → 2,9"));
    QCOMPARE(keyHolderSubject(12, named.Naam()), QStringLiteral("sleutelhouder 12 (Jansen)"));

    // Text as it is shown everywhere: up to the first zero byte, trailing blanks off, the
    // leading ones kept; validity as the image builder reads it.
    store::SleutelRecord odd = named;
    odd.setRaw(store::SleutelRecord::field("Adres").offset, 8, QByteArray("Weg 1\0 x", 8));
    odd.setWoonplaats(QStringLiteral("  Ede"));
    odd.setGeldig(QStringLiteral("1"));
    QCOMPARE(keyHolderChanges(named, odd), QStringLiteral("geldig: nee → ja; adres:  → Weg 1; woonplaats:  →   Ede"));
}

QTEST_GUILESS_MAIN(TestBackup)
#include "TestBackup.moc"
