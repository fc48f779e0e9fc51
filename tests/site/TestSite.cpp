/*
 * Runs each change to a site against files in a test folder and compares the bytes left on disk.
 * Before each test, init() writes three unmarked readers and four key holders; the numbers in the
 * tests, such as holder 2 or reader 3, refer to that set. The crash and refusal tests take files()
 * before and after an operation, so a half-written change shows as a difference. run() turns an
 * Operation from a data row into one call with fixed arguments. The fault settings in
 * store::faults are shared state and are cleared between runs.
 */
#include "SiteFixture.h"
#include "TestSupport.h"
#include "site/Import.h"
#include "site/Operations.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/FileFaults.h"
#include "store/Numbers.h"
#include "store/SafeFile.h"

#include <QDir>
#include <QtTest>

using store::AutonoomRecord;
using store::SleutelRecord;
using testsupport::readFile;
using testsupport::writeFile;

// The changes a user makes to a site, each whole, each against what the files hold now.
class TestSite : public QObject {
    Q_OBJECT

private slots:
    void init();
    // QVERIFY leaves a test at its first failure, for instance between faults::count() and the
    // first faults::clear(). Clearing after each test or data row keeps the fault settings out of
    // the next one.
    void cleanup() { store::faults::clear(); }

    void crashAtEveryStep_data();
    void crashAtEveryStep();
    void marksFollowTheKeyLists_data();
    void marksFollowTheKeyLists();
    void pressMovesBetweenListsInOneRecord();
    void staleEditRefused_data();
    void staleEditRefused();
    void recordPastTheLastIsRefused();
    void deletionsKeepTheOldFileInTmp();
    void imageAndKeyCountTogether();
    void programmingClearsTheMarkAndLogs();
    void recordNumbersAreNotCut_data();
    void recordNumbersAreNotCut();

private:
    QString path(const QString& name) const { return m_folder.path(name); }
    QString dir() const { return m_folder.dir(); }
    // The site's files that a change may touch; the log and the backups are not part of it.
    QList<QByteArray> files() const;
    AutonoomRecord readerInFile(int n) const {
        return testsupport::recordInFile<AutonoomRecord>(path(store::ReaderFileName), n);
    }
    SleutelRecord holderInFile(int k) const {
        return testsupport::recordInFile<SleutelRecord>(path(store::KeyHolderFileName), k);
    }
    DataFolder m_folder;
};

namespace {

// Travels through the data tables as an int and is cast back in the test. run() has a case for
// each value; staleEditRefused() makes its own calls for five of them.
enum Operation { SaveHolderCode, PressFirstToSecond, PressNoneToFirst, DeleteHolder, DeleteReader, SaveReader,
                 BuildImage, Programmed, Import };

// The same n gives the same bytes, so this is both the reader file init() writes and the expected
// content of a reader file that was left alone.
QByteArray unmarkedReaders(int n) {
    QByteArray out;
    for (int i = 1; i <= n; ++i) {
        AutonoomRecord r;
        r.setBytes(reader(QStringLiteral("0A0B0C")));
        r.setGewijzigd(QStringLiteral(" "));
        r.setLezerNaam(QStringLiteral("deur %1").arg(i));
        out += r.bytes();
    }
    return out;
}

// anyRecord stands where a caller would compare the record its edit began on, so the staleness
// check lets these calls through. Building an image and importing return types of their own; their
// outcome is folded into a site::Result so that the crash test can judge the operations alike.
site::Result run(Operation op, const QString& dir) {
    switch (op) {
    case SaveHolderCode:
        return site::saveKeyHolder(dir, 2, site::anyRecord<SleutelRecord>,
                                   [](SleutelRecord& h) { h.setSleutelCode(QStringLiteral("BEEF000001")); });
    case PressFirstToSecond:
        return site::setAccess(dir, 1, 1, 2, site::anyRecord<SleutelRecord>);
    case PressNoneToFirst:
        return site::setAccess(dir, 3, 2, 1, site::anyRecord<SleutelRecord>);
    case DeleteHolder:
        return site::deleteKeyHolder(dir, 2, site::anyRecord<SleutelRecord>);
    case DeleteReader:
        return site::deleteReader(dir, 1, site::anyRecord<AutonoomRecord>);
    case SaveReader:
        return site::saveReader(dir, 2, site::anyRecord<AutonoomRecord>,
                                [](AutonoomRecord& r) { r.setLezerNaam(QStringLiteral("achterdeur")); });
    case BuildImage: {
        site::Result r;
        r.status = site::buildImage(dir, 1).status;
        return r;
    }
    case Programmed:
        return site::recordProgramming(dir, 1, {true, QStringLiteral("06000000ABCDEF"), {}, 2, 0});
    case Import: {
        // It lies outside the site because crashAtEveryStep() lists the site's folder and accepts
        // only known names: an in.csv there would fail the test. Static, so one folder serves the
        // repeated runs.
        static QTemporaryDir beside; // the file imported, outside the site's folder
        const QString csv = beside.filePath(QStringLiteral("in.csv"));
        writeFile(csv, "naam;sleutelcode;toegang1;toegang2\r\nEva;5E6F000005;2;3\r\n");
        const site::ImportResult imported =
            site::importKeyHolders(dir, csv, [](const site::Site&, const site::ImportPlan&) { return true; });
        site::Result r;
        // A good status alone is not enough: if nothing was written, the run is turned into a
        // failure, or an import that did nothing would pass for a working one. A failed status
        // keeps its own message.
        if (!imported.written)
            r.status = imported.status ? store::Status::fail(QStringLiteral("niets ingelezen")) : imported.status;
        return r;
    }
    }
    return {};
}

} // namespace

// Lays out the lists the tests count on. Holder 1 has readers 1 and 2 in its first list; holder 2
// has reader 1 in the first and 3 in the second; holder 3 has none; holder 4 is invalid, with
// reader 2 in the second. Changing one of these shifts the expected marks, counts and lists in
// several tests.
void TestSite::init() {
    m_folder.reset();
    writeFile(path(store::ReaderFileName), unmarkedReaders(3));
    writeFile(path(store::KeyHolderFileName), holder("1", "1A2B000001", {1, 2}, {}) +
                                                  holder("1", "2B3C000002", {1}, {3}) +
                                                  holder("1", "3C4D000003", {}, {}) + holder("0", "4D5E000004", {}, {2}));
}

// The order is fixed, so two calls can be compared as lists. A missing file yields (none), which
// keeps it apart from a file that exists but is empty.
QList<QByteArray> TestSite::files() const {
    QList<QByteArray> out;
    for (const QString& name : {store::ReaderFileName, store::KeyHolderFileName, store::ImageFileName,
                                QStringLiteral("tmp.bst")})
        out << (QFileInfo::exists(path(name)) ? readFile(path(name)) : QByteArray("(none)"));
    return out;
}

void TestSite::crashAtEveryStep_data() {
    QTest::addColumn<int>("op");
    QTest::newRow("O.K. with a new key code") << int(SaveHolderCode);
    QTest::newRow("press: first list to second") << int(PressFirstToSecond);
    QTest::newRow("press: none to first") << int(PressNoneToFirst);
    QTest::newRow("delete a key holder") << int(DeleteHolder);
    QTest::newRow("delete a reader") << int(DeleteReader);
    QTest::newRow("save a reader") << int(SaveReader);
    QTest::newRow("build an image") << int(BuildImage);
    QTest::newRow("a verified transfer") << int(Programmed);
    QTest::newRow("import of key holders") << int(Import);
}

// A crash at any file step, then the start's recovery: the site is wholly as before or wholly as
// after, never a key holder's new access without its readers' marks.
void TestSite::crashAtEveryStep() {
    // Works in two rounds. The first runs the operation undisturbed to learn its number of file
    // steps and its end state. The second starts afresh for each step, breaks off there and
    // recovers. An operation of 7 steps thus runs 8 times, with crashes at steps 1 to 7.
    QFETCH(int, op);
    // A transfer clears a mark: reader 1 has one to clear.
    const auto prepare = [&] {
        init();
        if (op == Programmed)
            QVERIFY(site::setAccess(dir(), 3, 1, 1, site::anyRecord<SleutelRecord>));
    };
    prepare();
    const QList<QByteArray> before = files();
    // Counting starts after prepare(), so the setup's own file steps are left out and step n below
    // is a step of the operation.
    store::faults::count();
    QVERIFY2(run(Operation(op), dir()), "the operation itself works");
    const int steps = store::faults::steps();
    const QList<QByteArray> after = files();
    QVERIFY(after != before);
    QVERIFY(steps > 1);
    for (int n = 1; n <= steps; ++n) {
        prepare();
        // The result of the broken-off call is dropped: what counts is the folder it leaves. The
        // fault is cleared before recoverFolder(), which would otherwise run under it too.
        store::faults::failAt(n, store::faults::Mode::Crash);
        (void)run(Operation(op), dir());
        store::faults::clear();
        QStringList done;
        QVERIFY(store::recoverFolder(dir(), &done));
        const QList<QByteArray> now = files();
        // The files are compared as one state: a new key holder file beside the old reader file
        // matches neither list.
        QVERIFY2(now == before || now == after, qPrintable(QStringLiteral("crash at step %1 of %2").arg(n).arg(steps)));
        // Hidden files are listed too, so a temporary file left by a broken-off write is caught.
        // Directories are not listed, which lets the backup folder stay.
        const QStringList left = QDir(dir()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : left)
            QVERIFY2(name == store::ReaderFileName || name == store::KeyHolderFileName || name == store::ImageFileName ||
                         name == QStringLiteral("tmp.bst") || name == QStringLiteral("logboek.csv"),
                     qPrintable(name));
    }
}

void TestSite::marksFollowTheKeyLists_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("geldig");
    QTest::addColumn<QList<int>>("marked");
    // Holder 1: first list of 1 and 2. Holder 2: first of 1, second of 3. Holder 4: invalid, second of 2.
    QTest::newRow("name only") << 1 << QStringLiteral("1A2B000001") << QStringLiteral("1") << QList<int>{};
    // Only the characters after 1A2B differ, and a change there calls for no mark.
    QTest::newRow("same entry, other tail") << 1 << QStringLiteral("1A2B999999") << QStringLiteral("1") << QList<int>{};
    QTest::newRow("new entry: both lists") << 2 << QStringLiteral("9999000002") << QStringLiteral("1")
                                           << QList<int>{1, 3};
    // Validity counts for the first list alone: reader 1 is marked, and reader 3, in the second
    // list, is not. The next row checks the same rule from invalid to valid.
    QTest::newRow("made invalid: first list only") << 2 << QStringLiteral("2B3C000002") << QStringLiteral("0")
                                                   << QList<int>{1};
    QTest::newRow("invalid in the second list: made valid") << 4 << QStringLiteral("4D5E000004")
                                                            << QStringLiteral("1") << QList<int>{};
    QTest::newRow("no access, new code") << 3 << QStringLiteral("7777000003") << QStringLiteral("1") << QList<int>{};
}

void TestSite::marksFollowTheKeyLists() {
    QFETCH(int, k);
    QFETCH(QString, code);
    QFETCH(QString, geldig);
    QFETCH(QList<int>, marked);
    // The name changes in every row, so a row that expects no marks also shows that a new name
    // sets none.
    const site::Result r = site::saveKeyHolder(dir(), k, site::anyRecord<SleutelRecord>, [&](SleutelRecord& h) {
        h.setNaam(QStringLiteral("iemand anders"));
        h.setSleutelCode(code);
        h.setGeldig(geldig);
    });
    QVERIFY(r);
    QCOMPARE(SleutelRecord().length(), 512);
    QCOMPARE(QByteArray(r.stored), holderInFile(k).bytes());
    for (int n = 1; n <= 3; ++n) {
        const bool isMarked = readerInFile(n).Gewijzigd() == QStringLiteral("X");
        QVERIFY2(isMarked == marked.contains(n), qPrintable(QStringLiteral("reader %1").arg(n)));
        if (isMarked)
            QCOMPARE(readerInFile(n).Datum(), store::todayText());
    }
}

// Green to blue: the reader leaves the first list and enters the second in one stored record,
// the reader marked in the same change.
void TestSite::pressMovesBetweenListsInOneRecord() {
    QVERIFY(site::setAccess(dir(), 1, 2, 2, site::anyRecord<SleutelRecord>));
    const SleutelRecord h = holderInFile(1);
    QVERIFY(!store::readersWithBit(h.Toegang1()).contains(2));
    QVERIFY(store::readersWithBit(h.Toegang2()).contains(2));
    QCOMPARE(store::readersWithBit(h.Toegang1()), QList<int>{1});
    QCOMPARE(readerInFile(2).Gewijzigd(), QStringLiteral("X"));
    QCOMPARE(readerInFile(1).Gewijzigd(), QStringLiteral(" "));
    // List 0 takes the access away: the second list held only reader 2 and ends up empty.
    QVERIFY(site::setAccess(dir(), 1, 2, 0, site::anyRecord<SleutelRecord>));
    QCOMPARE(store::readersWithBit(holderInFile(1).Toegang2()), QList<int>{});
}

void TestSite::staleEditRefused_data() {
    QTest::addColumn<int>("op");
    QTest::newRow("save a key holder") << int(SaveHolderCode);
    QTest::newRow("press") << int(PressFirstToSecond);
    QTest::newRow("delete a key holder") << int(DeleteHolder);
    QTest::newRow("delete a reader") << int(DeleteReader);
    QTest::newRow("save a reader") << int(SaveReader);
}

// An edit begun on rows the files no longer hold writes nothing and says so.
void TestSite::staleEditRefused() {
    QFETCH(int, op);
    const QList<QByteArray> before = files();
    const auto never = [](const auto*) { return false; };
    site::Result r;
    switch (Operation(op)) {
    case SaveHolderCode:
        r = site::saveKeyHolder(dir(), 2, never, [](SleutelRecord& h) { h.setNaam(QStringLiteral("x")); });
        break;
    case PressFirstToSecond:
        r = site::setAccess(dir(), 1, 1, 2, never);
        break;
    case DeleteHolder:
        r = site::deleteKeyHolder(dir(), 2, never);
        break;
    case DeleteReader:
        r = site::deleteReader(dir(), 1, never);
        break;
    // SaveReader comes in through default. An operation added to the data needs its own case here,
    // or its row would test saving a reader instead.
    default:
        r = site::saveReader(dir(), 2, never, [](AutonoomRecord& a) { a.setLezerNaam(QStringLiteral("x")); });
    }
    QVERIFY(!r);
    QVERIFY(r.stale);
    QCOMPARE(r.status.message(), QStringLiteral("Deze gegevens zijn intussen veranderd; er is niets opgeslagen."));
    QCOMPARE(files(), before);
    // Neither a backup nor a log may appear, so the refusal has to come before both.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("reservekopie"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("logboek.csv"))));
}

// Record numbers are 16-bit: the file takes no record 32,768, and no number past the next one.
void TestSite::recordPastTheLastIsRefused() {
    // Fills the file to its last record. Number MaxRecords + 1 is then the next one in line, so
    // the refusal below comes from the limit and not from a gap.
    writeFile(path(store::KeyHolderFileName), QByteArray(qsizetype(store::MaxRecords) * SleutelRecord::Length, '\0'));
    const QByteArray before = readFile(path(store::KeyHolderFileName));
    const auto edit = [](SleutelRecord& h) { h.setNaam(QStringLiteral("nieuw")); };
    site::Result r = site::saveKeyHolder(dir(), store::MaxRecords + 1, site::anyRecord<SleutelRecord>, edit);
    QVERIFY(!r);
    QVERIFY(r.status.message().contains(QStringLiteral("32767")));
    QCOMPARE(readFile(path(store::KeyHolderFileName)), before);
    QVERIFY(site::saveKeyHolder(dir(), store::MaxRecords, site::anyRecord<SleutelRecord>, edit));
    QCOMPARE(holderInFile(store::MaxRecords).Naam().trimmed(), QStringLiteral("nieuw"));

    init();
    // With three readers the next number is 4; 5 would leave a gap.
    r = site::saveReader(dir(), 5, site::anyRecord<AutonoomRecord>, [](AutonoomRecord&) {});
    QVERIFY(!r);
    QCOMPARE(readFile(path(store::ReaderFileName)), unmarkedReaders(3));
}

void TestSite::deletionsKeepTheOldFileInTmp() {
    const QByteArray holders = readFile(path(store::KeyHolderFileName));
    QVERIFY(site::deleteKeyHolder(dir(), 2, site::anyRecord<SleutelRecord>));
    QCOMPARE(readFile(path(QStringLiteral("tmp.bst"))), holders);
    // Record 2 is the bytes from 512 up to 1024. Leaving them out moves holders 3 and 4 to numbers
    // 2 and 3.
    QCOMPARE(readFile(path(store::KeyHolderFileName)), holders.left(512) + holders.mid(1024));
    // Holder 2 was in the first list of reader 1 and the second of reader 3.
    QCOMPARE(readerInFile(1).Gewijzigd(), QStringLiteral("X"));
    QCOMPARE(readerInFile(2).Gewijzigd(), QStringLiteral(" "));
    QCOMPARE(readerInFile(3).Gewijzigd(), QStringLiteral("X"));
    QVERIFY(QDir(path(QStringLiteral("reservekopie"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == 1);

    // A reader deletion moves every key holder's access down with the readers.
    const QByteArray readersBefore = readFile(path(store::ReaderFileName));
    QVERIFY(site::deleteReader(dir(), 1, site::anyRecord<AutonoomRecord>));
    QCOMPARE(readFile(path(QStringLiteral("tmp.bst"))), readersBefore);
    // Holder 1 had readers 1 and 2: 1 is gone and 2 now has number 1.
    QCOMPARE(store::readersWithBit(holderInFile(1).Toegang1()), QList<int>{1});
    // Number 3 is the former holder 4, moved up by the first deletion; reader 2 in its second list
    // became reader 1.
    QCOMPARE(store::readersWithBit(holderInFile(3).Toegang2()), QList<int>{1});
    // Each automatic backup says what it was made for, newest first.
    QStringList reasons;
    for (const backup::BackupInfo& b : backup::listBackups(dir()))
        reasons << b.reason;
    QCOMPARE(reasons, (QStringList{QStringLiteral("voor het verwijderen van lezer 1"),
                                   QStringLiteral("voor het verwijderen van sleutelhouder 2")}));
}

// The image and the reader's key count are one change; the reader's other fields stay.
void TestSite::imageAndKeyCountTogether() {
    const image::ImageBuild build = site::buildImage(dir(), 1);
    QVERIFY(build.status);
    QCOMPARE(build.firstList, 2);
    QCOMPARE(readerInFile(1).AantalSleutels(), qint16(2));
    AutonoomRecord expected;
    // The first 128 bytes are reader 1 as init() wrote it. With only the count changed, comparing
    // the whole record shows that the build touched no other field.
    expected.setBytes(unmarkedReaders(3).left(128));
    expected.setAantalSleutels(2);
    QCOMPARE(readerInFile(1).bytes(), expected.bytes());
    QCOMPARE(readFile(path(store::ImageFileName)).size(), 1024);
    QCOMPARE(readFile(path(store::ImageFileName)).left(6), QByteArray("0A0B0C"));
    // A refused build changes neither file.
    const QList<QByteArray> before = files();
    // There is no reader 9. The image built above exists by now, so the refusal must leave that in
    // place too.
    QVERIFY(!site::buildImage(dir(), 9).status);
    QCOMPARE(files(), before);
}

void TestSite::programmingClearsTheMarkAndLogs() {
    QVERIFY(site::setAccess(dir(), 3, 1, 1, site::anyRecord<SleutelRecord>));
    QCOMPARE(readerInFile(1).Gewijzigd(), QStringLiteral("X"));
    // A failed transfer is logged but leaves the mark standing; the successful one further on
    // clears it.
    QVERIFY(site::recordProgramming(dir(), 1, {false, QStringLiteral("06AA"), QStringLiteral("sleutel weg"), 0, 0}));
    QCOMPARE(readerInFile(1).Gewijzigd(), QStringLiteral("X"));
    QVERIFY(site::recordProgramming(dir(), 1, {true, QStringLiteral("06AA"), {}, 3, 0}));
    QCOMPARE(readerInFile(1).Gewijzigd(), QStringLiteral(" "));
    const QString log = QString::fromUtf8(readFile(path(QStringLiteral("logboek.csv"))));
    QCOMPARE(log.count(QStringLiteral("programmeren mislukt")), 1);
    // The separators make this match a whole field. init() writes its files directly, so each
    // count comes from one call above.
    QCOMPARE(log.count(QStringLiteral(";geprogrammeerd;")), 1);
    QCOMPARE(log.count(QStringLiteral(";toegang;")), 1);
}

// Cut to 16 bits, 70000 would come out as 4464, a usable number for the wrong record, and 32768
// would turn negative. Both have to arrive whole to be recognised as too high. Zero, a negative
// number and plain text give 0, which is no record.
void TestSite::recordNumbersAreNotCut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("plain") << QStringLiteral(" 12") << 12;
    QTest::newRow("the last") << QStringLiteral(" 32767") << 32767;
    QTest::newRow("one past") << QStringLiteral(" 32768") << 32768;
    QTest::newRow("far past") << QStringLiteral("70000") << 70000;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    QTest::newRow("negative") << QStringLiteral("-3") << 0;
    QTest::newRow("no number") << QStringLiteral("abc") << 0;
}

void TestSite::recordNumbersAreNotCut() {
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(store::recordNumber(text), number);
}

QTEST_GUILESS_MAIN(TestSite)
#include "TestSite.moc"
