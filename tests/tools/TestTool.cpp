#include "TestSupport.h"
#include "SiteFixture.h"
#include "ToolTests.h"
#include "store/DataFiles.h"
#include "store/Records.h"
#include "store/SafeFile.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace store;

namespace {

using Run = ToolRun;

Run tool(const QStringList& args) {
    return runTool(args);
}

// Builds a valid key holder with access to at most one reader in each of its two lists. Reader
// numbers count from 1, and 0 means no reader. The highest number that fits is 128, the last bit
// of 16 bytes.
SleutelRecord holder(const QString& name, const QString& code, int reader1 = 0, int reader2 = 0) {
    SleutelRecord h;
    h.setGeldig(QStringLiteral("1"));
    h.setNaam(name);
    h.setSleutelCode(code);
    QByteArray set1(16, '\0'), set2(16, '\0');
    // Reader n is bit (n - 1) % 8 of byte (n - 1) / 8, lowest bit first. Reader 10 gives byte 1
    // and bit 1, so the value 0x02. The test for 0 is needed because n - 1 would then be negative
    // and so would the shift.
    if (reader1)
        set1[(reader1 - 1) / 8] = char(1 << ((reader1 - 1) % 8));
    if (reader2)
        set2[(reader2 - 1) / 8] = char(1 << ((reader2 - 1) % 8));
    h.setToegang1(set1);
    h.setToegang2(set2);
    return h;
}

// Starts from the default reader, so fields a test does not set hold values that the check command
// accepts. The fixed date keeps the bytes the same whatever day the tests run.
AutonoomRecord reader(const QString& name, const QString& code) {
    AutonoomRecord r = defaultReader(QDate(2026, 12, 18));
    r.setLezerNaam(name);
    r.setLezerKode(code);
    return r;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once for each row.
class TestTool : public QObject {
    Q_OBJECT
private slots:
    void usage_data();
    void usage();
    void dumpListsRecordsInOrder();
    void dumpShowsPercentSignsAsTheyAre();
    void dumpEveryField();
    void checkCleanFolder();
    void checkFindings_data();
    void checkFindings();
    void checkManyKeys();
    void unreadableDataFile_data();
    void unreadableDataFile();
    void outputsNeverOverTheData_data();
    void outputsNeverOverTheData();
    void outputBesideALooseSiteAllowed();
    void decodeOfAPipeRefused();
};

void TestTool::usage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("no command") << QStringList() << 2;
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
    QTest::newRow("unknown") << QStringList{QStringLiteral("frobnicate")} << 2;
    QTest::newRow("dump help") << QStringList{QStringLiteral("dump"), QStringLiteral("--help")} << 0;
    QTest::newRow("check help") << QStringList{QStringLiteral("check"), QStringLiteral("--help")} << 0;
    // A folder that does not exist counts as a wrong command line and gives 2. A data file that
    // exists but cannot be read gives 1, see unreadableDataFile().
    QTest::newRow("dump missing folder") << QStringList{QStringLiteral("dump"), QStringLiteral("/nonexistent/x")} << 2;
    QTest::newRow("check missing folder")
        << QStringList{QStringLiteral("check"), QStringLiteral("/nonexistent/x")} << 2;
    QTest::newRow("check no folder") << QStringList{QStringLiteral("check")} << 2;
    // Both arguments name a folder that exists, so a missing folder cannot be what causes the 2
    // here.
    QTest::newRow("dump two folders") << QStringList{QStringLiteral("dump"), QStringLiteral("/"), QStringLiteral("/")}
                                      << 2;
}

void TestTool::usage() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    const Run r = tool(args);
    QCOMPARE(r.code, code);
    // A rejected command line must be explained in exactly one line on standard error. The run
    // without arguments also ends with 2 but is exempt from the one-line rule.
    if (code == 2 && !args.isEmpty()) {
        QVERIFY(!r.err.isEmpty());
        QCOMPARE(r.err.count(u'\n'), 1);
    }
}

void TestTool::dumpListsRecordsInOrder() {
    QTemporaryDir dir;
    AutonoomRecord r1 = reader(QStringLiteral("Voordeur"), QStringLiteral("12AB"));
    r1.setGewijzigd(QStringLiteral("X"));
    r1.setWerking(14);
    AutonoomRecord r2 = reader(QStringLiteral("Achterdeur"), QStringLiteral("000000"));
    // A data file is its records one after the other without a header, so joining the bytes of two
    // records makes a file of two.
    testsupport::writeFile(dir.filePath(QStringLiteral("autonoom.bst")), r1.bytes() + r2.bytes());
    testsupport::writeFile(dir.filePath(QStringLiteral("asleutel.bst")),
                           holder(QStringLiteral("Jansen"), QStringLiteral("23456789AB"), 2, 1).bytes() +
                               SleutelRecord().bytes());
    const Run run = tool({QStringLiteral("dump"), dir.path()});
    QCOMPARE(run.code, 0);
    const QStringList lines = run.out.split(u'\n');
    const int voor = int(run.out.indexOf(QStringLiteral("Voordeur")));
    // A position above 0 also rules out the -1 that indexOf gives for a missing text. Without
    // this, the order check below would pass when only the second name was printed.
    QVERIFY(voor > 0);
    QVERIFY(run.out.indexOf(QStringLiteral("Achterdeur")) > voor);
    QVERIFY(run.out.contains(QStringLiteral("Extern Invers")));
    QVERIFY(run.out.contains(QStringLiteral("Houd")));
    QVERIFY(run.out.contains(QStringLiteral("Jansen")));
    // The code is followed by the reader from each access list: holder() was given reader 2 for
    // the first list and reader 1 for the second.
    QVERIFY(run.out.contains(QStringLiteral("23456789AB  2  1")));
}

// A "%1" in a name is text like any other: it takes no other cell's place, nor the other cell its.
void TestTool::dumpShowsPercentSignsAsTheyAre() {
    QTemporaryDir dir;
    testsupport::writeFile(dir.filePath(QStringLiteral("autonoom.bst")),
                           reader(QStringLiteral("Deur %1 %9"), QStringLiteral("12AB")).bytes());
    testsupport::writeFile(dir.filePath(QStringLiteral("asleutel.bst")),
                           holder(QStringLiteral("50%2 korting"), QStringLiteral("23456789AB"), 1).bytes());
    const Run run = tool({QStringLiteral("dump"), dir.path()});
    QCOMPARE(run.code, 0);
    // The row number is part of the searched text, so this fails if a later cell's value was
    // filled in at the "%1" or if the name slipped out of its column.
    QVERIFY2(run.out.contains(QStringLiteral("   1  Deur %1 %9")), qPrintable(run.out));
    // The dash stands for the second access list, which is empty here. The line end after it
    // proves that nothing was moved behind the last cell.
    QVERIFY2(run.out.contains(QStringLiteral("    1  ja      50%2 korting")) &&
                 run.out.contains(QStringLiteral("23456789AB  1  -\n")),
             qPrintable(run.out));
}

// --fields lists each field of each record as the layout describes it, reserved ones included,
// texts as they are shown everywhere (up to the first zero byte, trailing blanks off).
void TestTool::dumpEveryField() {
    QTemporaryDir dir;
    AutonoomRecord r = reader(QStringLiteral("Hal"), QStringLiteral("12AB"));
    // Written raw, since the point is what follows the zero byte inside the field. The explicit
    // length 6 is required: without it QByteArray would stop at the zero and the "zz" would never
    // reach the record.
    r.setRaw(AutonoomRecord::field("LezerNaam").offset, 6, QByteArray("Hal\0zz", 6));
    r.setReserve1(QStringLiteral("res"));
    // A negative number shows that the two bytes are printed as a signed value and not as 65533.
    r.setRelaisTijd(-3);
    SleutelRecord h = holder(QStringLiteral("Jansen"), QStringLiteral("23456789AB"), 2);
    // Only the first two bytes are given, and the dump must show the rest of the field as zeros,
    // hence the "00" expected after "01 AB".
    h.setReserve8(QByteArray("\x01\xAB", 2));
    testsupport::writeFile(dir.filePath(QStringLiteral("autonoom.bst")), r.bytes());
    testsupport::writeFile(dir.filePath(QStringLiteral("asleutel.bst")), h.bytes());
    const Run run = tool({QStringLiteral("dump"), dir.path(), QStringLiteral("--fields")});
    QCOMPARE(run.code, 0);
    // The heading of the key holders divides the output. What stands before it belongs to the
    // readers, and the lambda below uses this position to search one half.
    const qsizetype holders = run.out.indexOf(QStringLiteral("\nSleutelhouders"));
    QVERIFY(holders > 0);
    // The line of field `name` in the readers' part or the key holders'.
    const auto line = [&](const QString& name, bool ofHolders) {
        const QString part = ofHolders ? run.out.mid(holders) : run.out.left(holders);
        // The space after the name keeps a search for "Reserve1" from stopping at a longer name
        // that begins the same way. simplified() then folds the column padding into single blanks,
        // so the expected texts do not depend on column widths.
        for (const QString& l : part.split(u'\n'))
            if (l.startsWith(QStringLiteral("  ") + name + u' '))
                return l.simplified();
        // A field that is not listed gives an empty text, which makes the comparison fail and
        // shows the line that was expected.
        return QString();
    };
    // The numbers after the name are the field's offset and length in bytes: 20 bytes from offset
    // 34. The value ends at the zero byte, so "zz" is absent.
    QCOMPARE(line(QStringLiteral("LezerNaam"), false), QStringLiteral("LezerNaam 34 20 Hal"));
    QCOMPARE(line(QStringLiteral("Reserve1"), false), QStringLiteral("Reserve1 6 4 res"));
    QCOMPARE(line(QStringLiteral("RelaisTijd"), false), QStringLiteral("RelaisTijd 12 2 -3"));
    QCOMPARE(line(QStringLiteral("Toegang1"), true), QStringLiteral("Toegang1 291 16 2"));
    // Only the start is compared, as the field is 189 bytes long. It begins at 323 and 323 + 189 =
    // 512, so it runs to the end of the record.
    QVERIFY(line(QStringLiteral("Reserve8"), true).startsWith(QStringLiteral("Reserve8 323 189 01 AB 00")));
    // With one record in each file, the number of indented lines must equal the number of fields
    // in both layouts together. A field left out, or one printed twice, changes the count.
    QCOMPARE(run.out.count(QStringLiteral("\n  ")),
             int(std::size(AutonoomRecord::Fields) + std::size(SleutelRecord::Fields)));
}

// A clean folder gives no output at all, not even a confirmation, and exit code 0. The output is
// compared before the code so that a failure prints the unexpected finding.
void TestTool::checkCleanFolder() {
    QTemporaryDir dir;
    testsupport::writeFile(dir.filePath(QStringLiteral("autonoom.bst")),
                           reader(QStringLiteral("a"), QStringLiteral("12AB")).bytes());
    // Holder b has access to a reader without having a key code, and c has neither. Missing codes
    // of this kind must not be reported.
    testsupport::writeFile(dir.filePath(QStringLiteral("asleutel.bst")),
                           holder(QStringLiteral("a"), QStringLiteral("23456789AB"), 1).bytes() +
                               holder(QStringLiteral("b"), QString(), 1).bytes() +
                               holder(QStringLiteral("c"), QString()).bytes() +
                               holder(QStringLiteral("d"), QStringLiteral("0000000000")).bytes() +
                               holder(QStringLiteral("e"), QStringLiteral("0000000000")).bytes());
    const Run run = tool({QStringLiteral("check"), dir.path()});
    QCOMPARE(run.out, QString());
    QCOMPARE(run.code, 0);
    // A site as the program makes it: the default reader and a key holder 1 of zero bytes.
    QTemporaryDir fresh;
    testsupport::writeFile(fresh.filePath(QStringLiteral("autonoom.bst")), defaultReader(QDate::currentDate()).bytes());
    // A record of zero bytes is accepted here because it is the first one. The same record in
    // second place is a finding, see the row "zero record after the first".
    testsupport::writeFile(fresh.filePath(QStringLiteral("asleutel.bst")), SleutelRecord().bytes());
    const Run newSite = tool({QStringLiteral("check"), fresh.path()});
    QCOMPARE(newSite.out, QString());
    QCOMPARE(newSite.code, 0);
}

// Each row spoils one thing and leaves the rest in order, because checkFindings() accepts exactly
// one line of output. A new row must not cause a second finding as a side effect.
void TestTool::checkFindings_data() {
    QTest::addColumn<QByteArray>("readers");
    QTest::addColumn<QByteArray>("holders");
    QTest::addColumn<QString>("finding");
    const QByteArray okReader = reader(QStringLiteral("a"), QStringLiteral("12AB")).bytes();
    const QByteArray okHolder = holder(QStringLiteral("a"), QStringLiteral("23456789AB")).bytes();
    // A reader record is 128 bytes, so 128 + 44 = 172 is no whole number of records. In the next
    // row a holder record of 512 bytes plus 10 gives 522.
    QTest::newRow("reader file length") << okReader + QByteArray(44, 'x') << okHolder << "lengte 172";
    QTest::newRow("holder file length") << okReader << okHolder + QByteArray(10, 'x') << "asleutel.bst: lengte 522";
    // "A1F" holds valid hex digits but three of them, an odd number. The next row has an even
    // number of characters with one that is no hex digit, so the two rules are tested apart.
    QTest::newRow("odd reader code") << reader(QStringLiteral("a"), QStringLiteral("A1F")).bytes() << okHolder
                                     << "lezer 1: lezerkode";
    QTest::newRow("non-hex reader code") << reader(QStringLiteral("a"), QStringLiteral("12G4")).bytes() << okHolder
                                         << "lezer 1: lezerkode";
    // Unlike key holder 1, a first reader of zero bytes gets no exemption.
    QTest::newRow("zero-byte reader code") << AutonoomRecord().bytes() << okHolder << "lezer 1: lezerkode";
    QTest::newRow("reader code of tabs") << reader(QStringLiteral("a"), QStringLiteral("\t\t\t\t\t\t")).bytes()
                                         << okHolder << "lezer 1: lezerkode";
    // One code shared by two holders gives one line that names both, not a line for each holder.
    // Holder numbers count from 1 in file order.
    QTest::newRow("duplicate key") << okReader
                                   << okHolder + holder(QStringLiteral("b"), QStringLiteral("23456789AB")).bytes()
                                   << "sleutelcode 23456789AB staat bij meer dan één sleutelhouder: 1, 2";
    QTest::newRow("lower-case key") << okReader << holder(QStringLiteral("b"), QStringLiteral("23456789ab")).bytes()
                                    << "sleutelhouder 1: sleutelcode";
    QTest::newRow("short key") << okReader << holder(QStringLiteral("b"), QStringLiteral("2345")).bytes()
                               << "sleutelhouder 1: sleutelcode";
    // Only the name is set, so the key code stays zero bytes. The name means the record is no
    // longer the empty first holder of a new site, and the code is reported.
    SleutelRecord named;
    named.setNaam(QStringLiteral("Anna"));
    QTest::newRow("zero-byte key") << okReader << named.bytes() << "sleutelhouder 1: sleutelcode";
    // A new site's key holder 1 of zero bytes is nobody; such a record further on is a gap.
    QTest::newRow("zero record after the first")
        << okReader << okHolder + SleutelRecord().bytes() << "sleutelhouder 2: sleutelcode";
    // 130 readers are two more than the 128 that an access list of 16 bytes can address. The
    // surplus is reported as one range, not as two lines.
    QByteArray many;
    for (int i = 0; i < 130; ++i)
        many.append(okReader);
    QTest::newRow("readers above 128") << many << okHolder << "lezers 129 tot en met 130";
}

void TestTool::checkFindings() {
    QFETCH(QByteArray, readers);
    QFETCH(QByteArray, holders);
    QFETCH(QString, finding);
    QTemporaryDir dir;
    testsupport::writeFile(dir.filePath(QStringLiteral("autonoom.bst")), readers);
    testsupport::writeFile(dir.filePath(QStringLiteral("asleutel.bst")), holders);
    const Run run = tool({QStringLiteral("check"), dir.path()});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.out.contains(finding), qPrintable(run.out));
    // One line break means one finding: the spoiled record must not lead to further complaints.
    QCOMPARE(run.out.count(u'\n'), 1);
}

void TestTool::checkManyKeys() {
    QTemporaryDir dir;
    testsupport::writeFile(dir.filePath(QStringLiteral("autonoom.bst")),
                           reader(QStringLiteral("a"), QStringLiteral("12AB")).bytes());
    // Reader 1 gets one entry for each list a holder has it in, so this counts entries and not
    // people.
    QByteArray holders;
    // 126 valid holders in both lists make 252 entries; the codes differ so none is a duplicate.
    for (int i = 0; i < 126; ++i)
        holders.append(
            holder(QString::number(i), QStringLiteral("%1").arg(i, 10, 16, QChar(u'0')).toUpper(), 1, 1).bytes());
    testsupport::writeFile(dir.filePath(QStringLiteral("asleutel.bst")), holders);
    Run run = tool({QStringLiteral("check"), dir.path()});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.out.contains(QStringLiteral("lezer 1: 252 sleutels")), qPrintable(run.out));
    // Removes the last record of 512 bytes. The 125 holders left make 250 entries, which is
    // accepted where 252 was not.
    holders.chop(512);
    testsupport::writeFile(dir.filePath(QStringLiteral("asleutel.bst")), holders);
    run = tool({QStringLiteral("check"), dir.path()});
    QCOMPARE(run.code, 0);
}

void TestTool::unreadableDataFile_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    for (const QString& command : {QStringLiteral("dump"), QStringLiteral("check")}) {
        // The command becomes part of the row name, which keeps the names distinct between the two
        // passes and tells which command failed.
        const QByteArray c = command.toLatin1();
        QTest::newRow(c + ", folder") << command << "folder"
                                      << "map";
        QTest::newRow(c + ", dangling link") << command << "dangling"
                                             << "symbolische koppeling";
        QTest::newRow(c + ", pipe") << command << "fifo"
                                    << "geen gewoon bestand";
        QTest::newRow(c + ", link to /dev/zero") << command << "zero"
                                                 << "symbolische koppeling";
        QTest::newRow(c + ", above the read limit") << command << "huge"
                                                    << "meer dan de 33553408 bytes";
    }
}

// What stands in a data file's place and cannot be read as one ends the command with exit code 1
// and the reason, never as an empty site, never waiting on a pipe or reading an endless device.
void TestTool::unreadableDataFile() {
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // The readers' file is valid, so a failure can only come from what stands in the place of
    // asleutel.bst.
    testsupport::writeFile(dir.filePath(QStringLiteral("autonoom.bst")),
                           reader(QStringLiteral("a"), QStringLiteral("12AB")).bytes());
    const QString path = dir.filePath(QStringLiteral("asleutel.bst"));
    if (kind == QStringLiteral("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (kind == QStringLiteral("huge")) {
        testsupport::writeFile(path, QByteArray()); // made sparse, not written
        // One byte above the limit is the smallest size that must be refused. Resizing sets the
        // length without writing some 32 MB to disk for each row.
        QVERIFY(QFile::resize(path, MaxDataFileBytes + 1));
    } else
        TORVANE_POSIX_ONLY("no pipes or device links");
#ifndef Q_OS_WIN
    // The link of the "dangling" row points to "weg", a name that is not created in this folder,
    // so the link exists while its target does not.
    if (kind == QStringLiteral("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    else if (kind != QStringLiteral("folder") && kind != QStringLiteral("huge"))
        QVERIFY(QFile::link(
            kind == QStringLiteral("zero") ? QStringLiteral("/dev/zero") : dir.filePath(QStringLiteral("weg")), path));
#endif
    const Run run = tool({command, dir.path()});
    QCOMPARE(run.code, 1);
    // The message must name the file as well as the reason, since a site has more than one data
    // file.
    QVERIFY2(run.err.contains(QStringLiteral("asleutel.bst")) && run.err.contains(reason), qPrintable(run.err));
}

void TestTool::outputsNeverOverTheData_data() {
    QTest::addColumn<QStringList>("command"); // before the target
    QTest::addColumn<QString>("target");      // relative to the application folder
    // Each command ends with the option that takes a file name, so the target appended in the test
    // becomes its value. "%site" is replaced there by the path of the temporary site folder.
    const QStringList exportCsv{QStringLiteral("export"), QStringLiteral("%site"), QStringLiteral("--out")};
    const QStringList reportPdf{QStringLiteral("report"), QStringLiteral("%site"), QStringLiteral("--marked"),
                                QStringLiteral("--pdf")};
    QTest::newRow("export over asleutel.bst") << exportCsv << "bestanden/kantoor/asleutel.bst";
    QTest::newRow("export over locatie.bst") << exportCsv << "bestanden/locatie.bst";
    QTest::newRow("export into another site") << exportCsv << "bestanden/magazijn/export.csv";
    QTest::newRow("export beside the files") << exportCsv << "bestanden/kantoor/export.csv";
    // link.csv lies outside "bestanden" and has a harmless name. The refusal therefore has to come
    // from where the link leads, not from the text of the path.
    QTest::newRow("export through a link to autonoom.bst") << exportCsv << "link.csv";
    QTest::newRow("pdf over autonoom.bst") << reportPdf << "bestanden/kantoor/autonoom.bst";
    QTest::newRow("pdf over the log") << reportPdf << "bestanden/kantoor/logboek.csv";
    QTest::newRow("pdf through a link to autonoom.bst") << reportPdf << "link.csv";
}

// An export or a report never lands on the site's own files or anywhere inside "bestanden".
void TestTool::outputsNeverOverTheData() {
    if (QString::fromLatin1(QTest::currentDataTag()).contains(QStringLiteral("link")))
        TORVANE_POSIX_ONLY("QFile::link makes a shortcut on Windows");
    QFETCH(QStringList, command);
    QFETCH(QString, target);
    QTemporaryDir app;
    // The slash at the end matters: file names are appended to this text directly.
    const QString site = app.filePath(QStringLiteral("bestanden/kantoor/"));
    const QByteArray readers = reader(QStringLiteral("voordeur"), QStringLiteral("12AB34")).bytes();
    const QByteArray holders = holder(QStringLiteral("Anna"), QStringLiteral("1A2B3C4D5E"), 1).bytes();
    testsupport::writeFile(site + ReaderFileName, readers);
    testsupport::writeFile(site + KeyHolderFileName, holders);
    testsupport::writeFile(site + QStringLiteral("logboek.csv"), "log");
    testsupport::writeFile(app.filePath(QStringLiteral("bestanden/locatie.bst")), "sites");
    // The other site's folder has to exist, otherwise an export into it could fail merely because
    // there is no such folder.
    QVERIFY(QDir().mkpath(app.filePath(QStringLiteral("bestanden/magazijn"))));
    QVERIFY(QFile::link(site + ReaderFileName, app.filePath(QStringLiteral("link.csv"))));
    QStringList args = command;
    args.replaceInStrings(QStringLiteral("%site"), site);
    args << app.filePath(target);
    const Run run = tool(args);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("bestand")), qPrintable(run.err));
    // The exit code alone would not show that a file was truncated before the refusal, so the
    // contents are compared too. The last two checks make sure that no new file was left behind.
    QCOMPARE(testsupport::readFile(site + ReaderFileName), readers);
    QCOMPARE(testsupport::readFile(site + KeyHolderFileName), holders);
    QCOMPARE(testsupport::readFile(site + QStringLiteral("logboek.csv")), QByteArray("log"));
    QCOMPARE(testsupport::readFile(app.filePath(QStringLiteral("bestanden/locatie.bst"))), QByteArray("sites"));
    QVERIFY(!QFileInfo::exists(app.filePath(QStringLiteral("bestanden/magazijn/export.csv"))));
    QVERIFY(!QFileInfo::exists(site + QStringLiteral("export.csv")));
}

// A data folder outside a "bestanden" guards only its own files: an export beside them is fine.
void TestTool::outputBesideALooseSiteAllowed() {
    QTemporaryDir dir;
    // No asleutel.bst is written, and the export still has to succeed with the readers alone.
    testsupport::writeFile(dir.filePath(QStringLiteral("autonoom.bst")),
                           reader(QStringLiteral("voordeur"), QStringLiteral("12AB34")).bytes());
    const Run beside = tool(
        {QStringLiteral("export"), dir.path(), QStringLiteral("--out"), dir.filePath(QStringLiteral("export.csv"))});
    QVERIFY2(beside.code == 0, qPrintable(beside.err));
    // The name asleutel.bst is protected although the folder has no such file. The export must be
    // refused and must not create it, since its text would then stand in the place of the key
    // holders.
    const Run over = tool(
        {QStringLiteral("export"), dir.path(), QStringLiteral("--out"), dir.filePath(QStringLiteral("asleutel.bst"))});
    QCOMPARE(over.code, 1);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("asleutel.bst"))));
}

// decode on a pipe says it is no file instead of waiting for a writer that never comes.
void TestTool::decodeOfAPipeRefused() {
    TORVANE_POSIX_ONLY("no pipes in a folder");
#ifndef Q_OS_WIN
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("beeld"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
    // Does not use tool(), because this test must know whether the process ended by itself or had
    // to be stopped.
    QProcess p;
    p.start(qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/tools/torvane-tool"),
            {QStringLiteral("decode"), fifo});
    const bool finished = p.waitForFinished(10000);
    // The process is stopped before the check, because a failing QVERIFY leaves the function at
    // once.
    if (!finished)
        p.kill();
    QVERIFY(finished);
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("geen gewoon bestand")));
#endif
}

// The class exists only in this source file, so main() reaches it through this function, declared
// in ToolTests.h. The result is the one from qExec, which is 0 when no test failed.
int runTestTool(int argc, char** argv) {
    TestTool t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestTool.moc"
