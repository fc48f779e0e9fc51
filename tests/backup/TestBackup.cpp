#include "SiteFixture.h"
#include "TestSupport.h"
#include "backup/Backup.h"
#include "backup/Logboek.h"
#include "store/DataFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QtTest>

using namespace backup;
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

// Fails the steps whose numbers (counted from 0 over replaces and removes) are in `failing`.
class FailingSteps : public FileSteps {
public:
    explicit FailingSteps(QList<int> failing) : m_failing(std::move(failing)) {}
    bool replace(const QString& from, const QString& to) override {
        return !m_failing.contains(m_count++) && FileSteps::replace(from, to);
    }
    bool remove(const QString& path) override { return !m_failing.contains(m_count++) && FileSteps::remove(path); }
    int count() const { return m_count; }

private:
    QList<int> m_failing;
    int m_count = 0;
};

QStringList leftovers(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("*.herstel"), QStringLiteral("*.tmp")}, QDir::AllEntries | QDir::Hidden);
}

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
    m_backedUp = {{store::ReaderFileName, readers(2)}, {store::KeyHolderFileName, manyHolders(3, 1)}};
    m_current = {{store::ReaderFileName, readers(3, QStringLiteral("AABBCC"))},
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
    QTest::addColumn<QList<int>>("failing");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<QStringList>("notPutBack");
    // Steps 0..2 replace autonoom.bst, asleutel.bst and remove autonoom.hex; from step 3 on the
    // files already replaced are put back.
    QTest::newRow("no step fails") << QList<int>{} << true << QStringList{};
    QTest::newRow("the first replace fails") << QList<int>{0} << false << QStringList{};
    QTest::newRow("the second replace fails") << QList<int>{1} << false << QStringList{};
    QTest::newRow("removing the file the backup lacks fails") << QList<int>{2} << false << QStringList{};
    QTest::newRow("a late failure, putting the first file back fails too")
        << QList<int>{2, 3} << false << QStringList{store::ReaderFileName};
}

void TestBackup::restoreFailingAtEachStep() {
    QFETCH(QList<int>, failing);
    QFETCH(bool, restored);
    QFETCH(QStringList, notPutBack);
    buildStates();
    writeState(m_site.dir(), m_backedUp);
    QString name;
    QVERIFY(makeBackup(m_site.dir(), Kind::Hand, &name, Noon).isOk());
    writeState(m_site.dir(), m_current);

    FailingSteps steps(failing);
    const RestoreResult r = restoreBackup(m_site.dir(), name, &steps);
    QCOMPARE(r.status.isOk(), restored);
    QCOMPARE(r.notPutBack, notPutBack);
    QVERIFY(leftovers(m_site.dir()).isEmpty());
    if (restored) {
        QCOMPARE(siteState(m_site.dir()), m_backedUp);
        return;
    }
    if (notPutBack.isEmpty()) {
        QCOMPARE(siteState(m_site.dir()), m_current);
    } else {
        for (const QString& file : notPutBack) {
            QVERIFY2(r.status.message().contains(file), qPrintable(r.status.message()));
            QVERIFY2(r.status.message().contains(r.safetyBackup), qPrintable(r.status.message()));
        }
    }
    QVERIFY2(r.status.message().contains(QStringLiteral("kan niet worden vervangen")), qPrintable(r.status.message()));
    // Whatever the outcome, the state before is kept whole in the automatic backup.
    QCOMPARE(siteState(backupsDir(m_site.dir()) + r.safetyBackup + u'/'), m_current);
}

void TestBackup::automaticOnesStayAtTwenty() {
    writeFile(m_site.path(store::ReaderFileName), readers(1));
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
    QCOMPARE(automatic, made.mid(0, KeptAutomatic));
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
    writeFile(m_site.path(store::ReaderFileName), readers(2));
    writeFile(m_site.path(store::KeyHolderFileName), manyHolders(7, 1));
    QVERIFY(makeBackup(m_site.dir(), Kind::Auto, nullptr, Noon).isOk());
    writeFile(m_site.path(store::KeyHolderFileName), manyHolders(4, 1));
    QVERIFY(makeBackup(m_site.dir(), Kind::Hand, nullptr, Noon.addDays(1)).isOk());
    // A stray folder or an unfinished backup is no backup.
    QDir().mkpath(backupsDir(m_site.dir()) + QStringLiteral("2026-12-20_120000-hand.tmp"));
    QDir().mkpath(backupsDir(m_site.dir()) + QStringLiteral("oud"));
    const QList<BackupInfo> list = listBackups(m_site.dir());
    QCOMPARE(list.size(), 2);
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
}

QTEST_GUILESS_MAIN(TestBackup)
#include "TestBackup.moc"
