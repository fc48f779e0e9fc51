#include "site/Operations.h"
#include "TestSupport.h"
#include "ToolTests.h"
#include "image/ImageBuilder.h"
#include "store/DataFiles.h"
#include "store/InstanceLock.h"
#include "store/Records.h"
#include "store/SafeFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using namespace store;
using testsupport::readFile;
using testsupport::writeFile;

// Qt Test calls the private slots in the order declared here. A slot with a _data partner runs
// once for each row that partner adds, fetching the columns by name with QFETCH, so column names
// and types must agree in both.
class TestProgramTool : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls a slot of this name before each test function and again before each data row,
    // so no row sees the files of the one before it.
    void init();
    void usage_data();
    void usage();
    void imageSummary();
    void imageWarnsWhenKeysAreCut();
    void imageRefusals_data();
    void imageRefusals();
    void keyImagePages();
    void keyImageRefusals_data();
    void keyImageRefusals();
    void programWritesVerifiesAndClearsMark_data();
    void programWritesVerifiesAndClearsMark();
    void programWaitsPastOtherKeys_data();
    void programWaitsPastOtherKeys();
    void programRefusals_data();
    void programRefusals();
    void writingCommandsWaitForTheProgram_data();
    void writingCommandsWaitForTheProgram();
    void interruptedChangeFinishedFirst();
    void imageOnFullDiskChangesNothing();
    void programThroughLatency_data();
    void programThroughLatency();
    void programFaults_data();
    void programFaults();
    void roundOfThree();
    void roundKeyPresentedOnce();
    void roundNoneMarked();
    void verifyKey_data();
    void verifyKey();

private:
    // Shared by all tests and emptied by init(). A test that needs a second folder makes its own
    // QTemporaryDir.
    DataFolder m_folder;
    // Replaces both input files whole. verifyKey relies on that when it calls this a second time
    // to change the site after the image has been built.
    void writeSite(const QByteArray& readers, const QByteArray& holders) {
        writeFile(m_folder.path(ReaderFileName), readers);
        writeFile(m_folder.path(KeyHolderFileName), holders);
    }
};

void TestProgramTool::init() {
    m_folder.reset();
}

void TestProgramTool::usage_data() {
    QTest::addColumn<QStringList>("args"); // "DIR" stands for the test's data folder
    QTest::addColumn<int>("code");
    const QString dir = QStringLiteral("DIR");
    QTest::newRow("image help") << QStringList{QStringLiteral("image"), QStringLiteral("--help")} << 0;
    QTest::newRow("image no arguments") << QStringList{QStringLiteral("image")} << 2;
    QTest::newRow("image no N") << QStringList{QStringLiteral("image"), dir} << 2;
    QTest::newRow("image N zero") << QStringList{QStringLiteral("image"), dir, QStringLiteral("0")} << 2;
    QTest::newRow("image N negative") << QStringList{QStringLiteral("image"), dir, QStringLiteral("-3")} << 2;
    QTest::newRow("image N fraction") << QStringList{QStringLiteral("image"), dir, QStringLiteral("1.5")} << 2;
    QTest::newRow("image N text") << QStringList{QStringLiteral("image"), dir, QStringLiteral("een")} << 2;
    // 99999999999 is above 2147483647, the largest 32-bit int, so the number must be rejected and
    // not wrapped round to some other reader.
    QTest::newRow("image N huge") << QStringList{QStringLiteral("image"), dir, QStringLiteral("99999999999")} << 2;
    QTest::newRow("image three arguments")
        << QStringList{QStringLiteral("image"), dir, QStringLiteral("1"), QStringLiteral("2")} << 2;
    QTest::newRow("image unknown option")
        << QStringList{QStringLiteral("image"), dir, QStringLiteral("1"), QStringLiteral("--port"), QStringLiteral("x")}
        << 2;
    // A folder that does not exist counts as wrong usage (2). A folder whose contents cannot be
    // used gives 1, see imageRefusals.
    QTest::newRow("image missing folder")
        << QStringList{QStringLiteral("image"), QStringLiteral("/nonexistent/x"), QStringLiteral("1")} << 2;
    QTest::newRow("keyimage help") << QStringList{QStringLiteral("keyimage"), QStringLiteral("-h")} << 0;
    QTest::newRow("keyimage no folder") << QStringList{QStringLiteral("keyimage")} << 2;
    QTest::newRow("keyimage two arguments") << QStringList{QStringLiteral("keyimage"), dir, QStringLiteral("1")} << 2;
    const QString port = QStringLiteral("--port"), timeout = QStringLiteral("--timeout"), one = QStringLiteral("1");
    const QString device = QStringLiteral("/dev/null");
    QTest::newRow("program help") << QStringList{QStringLiteral("program"), QStringLiteral("--help")} << 0;
    QTest::newRow("program without port") << QStringList{QStringLiteral("program"), dir, one} << 2;
    QTest::newRow("program port without value") << QStringList{QStringLiteral("program"), dir, one, port} << 2;
    QTest::newRow("program no N") << QStringList{QStringLiteral("program"), dir, port, device} << 2;
    QTest::newRow("program N zero") << QStringList{QStringLiteral("program"), dir, QStringLiteral("0"), port, device}
                                    << 2;
    QTest::newRow("program timeout zero")
        << QStringList{QStringLiteral("program"), dir, one, port, device, timeout, QStringLiteral("0")} << 2;
    QTest::newRow("program timeout text")
        << QStringList{QStringLiteral("program"), dir, one, port, device, timeout, QStringLiteral("lang")} << 2;
    QTest::newRow("program unknown option")
        << QStringList{QStringLiteral("program"), dir, one, port, device, QStringLiteral("--snel")} << 2;
}

void TestProgramTool::usage() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    // Reader 1 exists and can be built, so a row that ends in 2 does so because of its arguments
    // and not because of the site.
    writeSite(reader(QStringLiteral("01"), 0, 300), QByteArray());
    // Replaces the text inside the strings of the list. The rows are built without knowing the
    // folder of the run, so the real path goes in here.
    args.replaceInStrings(QStringLiteral("DIR"), m_folder.dir());
    const ToolRun r = runTool(args);
    QCOMPARE(r.code, code);
    // Wrong usage gives a single line on stderr, nothing on stdout and no image file. The help
    // rows are held to their exit code alone.
    if (code == 2) {
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY(!QFile::exists(m_folder.path(ImageFileName)));
    }
}

void TestProgramTool::imageSummary() {
    // The lists in a holder are the reader numbers for the first and the second key list. For
    // reader 2 that gives 1111 and 3333 in the first list, and 1111 and 2222 in the second.
    writeSite(reader(QStringLiteral("00"), 0, 300) + reader(QStringLiteral("12AB"), 0, 300),
              holder("1", "1111000000", {2}, {2}) + holder("1", "2222000000", {}, {2}) +
                  holder("1", "3333000000", {2}, {}));
    const ToolRun r = runTool({QStringLiteral("image"), m_folder.dir(), QStringLiteral("2")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    // SecondListStart is the position after the first list, counted from 1: two keys in the first
    // list make it 03. The output must match to the letter, order and line ends included.
    QCOMPARE(r.out, QStringLiteral("lezer: 2\nlezerkode: 12AB\neerste lijst: 2\ntweede lijst: 2\n"
                                   "SecondListStart: 03\n"));
    HexRecord h;
    h.setBytes(readFile(m_folder.path(ImageFileName)));
    // The second list follows the first without a gap, and within a list the order of the holder
    // file is kept. 1111 appears twice because its holder is in both lists.
    QCOMPARE(h.KeyList().trimmed(), QStringLiteral("1111333311112222"));
    // One byte holds the relay time, so 300 (hex 12C) leaves 2C, which is 44.
    QCOMPARE(h.RelayTime(), QStringLiteral("2C"));
    AutonoomRecord reader;
    // Records are 128 bytes long, so offset 128 is reader 2. Building the image also stores the
    // key count in the reader file: 2 + 2 = 4, with 1111 counted once per list.
    reader.setBytes(readFile(m_folder.path(ReaderFileName)).mid(128));
    QCOMPARE(int(reader.AantalSleutels()), 4);
}

void TestProgramTool::imageWarnsWhenKeysAreCut() {
    // The image is 512 bytes. With 8 bytes before the keys (see keyImagePages), a CRC in the last
    // byte and 2 bytes per key, (512 - 8 - 1) / 2 leaves room for 251 of the 260 keys.
    writeSite(reader(QStringLiteral("01"), 0, 300), manyHolders(260, 1));
    const ToolRun r = runTool({QStringLiteral("image"), m_folder.dir(), QStringLiteral("1")});
    // Too many keys is a warning and not a failure: the image is still made, stdout reports the
    // full 260, and one line on stderr names both the 251 and the 260.
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(QStringLiteral("eerste lijst: 260\n")));
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY2(r.err.contains(QStringLiteral("251")) && r.err.contains(QStringLiteral("260")), qPrintable(r.err));
}

void TestProgramTool::imageRefusals_data() {
    QTest::addColumn<QByteArray>("readers");
    QTest::addColumn<QByteArray>("holders");
    QTest::addColumn<QString>("n");
    QTest::addColumn<QString>("mentions");
    const QByteArray keys = holder("1", "1234000000", {1}, {});
    QTest::newRow("odd reader code") << reader(QStringLiteral("A1F"), 0, 300) << keys << "1"
                                     << "\"A1F\"";
    QTest::newRow("bad key entry") << reader(QStringLiteral("01"), 0, 300) << keys + holder("1", "12 4000000", {}, {1})
                                   << "1"
                                   << "Sleutelhouder 2";
    QTest::newRow("reader above 128") << readerRecords(129) << keys << "129"
                                      << "128";
    QTest::newRow("beyond the last reader") << reader(QStringLiteral("01"), 0, 300) << keys << "2"
                                            << "Lezer 2";
}

void TestProgramTool::imageRefusals() {
    QFETCH(QByteArray, readers);
    QFETCH(QByteArray, holders);
    QFETCH(QString, n);
    QFETCH(QString, mentions);
    writeSite(readers, holders);
    // An image from an earlier run. Without it the test could not tell a refusal that leaves the
    // file alone from one that empties or replaces it.
    const QByteArray oldImage(1024, '0');
    writeFile(m_folder.path(ImageFileName), oldImage);
    const ToolRun r = runTool({QStringLiteral("image"), m_folder.dir(), n});
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
    QCOMPARE(readFile(m_folder.path(ImageFileName)), oldImage);
    // The reader file must stay the same as well, since a successful build writes the key count
    // into it.
    QCOMPARE(readFile(m_folder.path(ReaderFileName)), readers);
}

void TestProgramTool::keyImagePages() {
    writeSite(reader(QStringLiteral("A1B2C3"), 0, 300), holder("1", "BEEF000000", {1}, {1}));
    // Builds the image through the library call, so that what follows depends on the keyimage
    // command alone.
    QVERIFY(site::buildImage(m_folder.dir(), 1).status.isOk());
    const ToolRun r = runTool({QStringLiteral("keyimage"), m_folder.dir()});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    const QStringList lines = r.out.split(u'\n');
    // 512 bytes as 16 pages of 32 bytes, 64 hex digits to a line. The newline after the last page
    // makes split() return a 17th, empty part.
    QCOMPARE(lines.size(), 17);
    QCOMPARE(lines.last(), QString());
    for (int i = 0; i < 16; ++i)
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{64}$")).match(lines[i]).hasMatch(), qPrintable(lines[i]));
    // Twelve bytes: reader code A1B2C3, then 00 01 02, 00 for the reader's second argument, 2C for
    // the low byte of 300, and BEEF twice because the holder is in both lists.
    QCOMPARE(lines[0].left(24), QStringLiteral("A1B2C3000102002CBEEFBEEF"));
    QByteArray expected;
    QVERIFY(image::loadKeyImage(m_folder.dir(), expected).isOk());
    // fromHex() skips characters that are not hex digits, so the newlines between the pages need
    // not be removed first.
    QCOMPARE(QByteArray::fromHex(r.out.toLatin1()), expected);
}

void TestProgramTool::keyImageRefusals_data() {
    QTest::addColumn<QByteArray>("file"); // empty: none
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("short") << QByteArray(1000, '0');
    // The file is read as 512 pairs of hex digits. Here the length is right, but the third pair is
    // "5 ", which has no byte value, so the check on length cannot be what refuses it.
    QTest::newRow("pair with no byte value") << QByteArray("12345 ").leftJustified(1024, '0');
}

void TestProgramTool::keyImageRefusals() {
    QFETCH(QByteArray, file);
    if (!file.isEmpty())
        writeFile(m_folder.path(ImageFileName), file);
    const ToolRun r = runTool({QStringLiteral("keyimage"), m_folder.dir()});
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count(u'\n'), 1);
}

void TestProgramTool::programWritesVerifiesAndClearsMark_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("optionsFirst");
    QTest::newRow("DS1993, options after") << "06:112233445566" << false;
    QTest::newRow("DS1994, options first") << "04:0000DEADBEEF" << true;
}

void TestProgramTool::programWritesVerifiesAndClearsMark() {
    QFETCH(QString, key);
    QFETCH(bool, optionsFirst);
    const QByteArray readers = reader(QStringLiteral("0A"), 0, 5) + reader(QStringLiteral("A1B2C3"), 18, 300);
    // Reader 2 gets 1234 through the first list and ABCD through the second. The same ABCD is in
    // the first list of reader 1, which must not show up in the image for reader 2.
    writeSite(readers, holder("1", "1234000000", {2}, {}) + holder("0", "ABCD000000", {1}, {2}));
    // The simulator must stay alive while the tool runs, as sim.slave is the port the tool opens.
    // Its memory is read out later through stop().
    Simulator sim({QStringLiteral("--prog"), key});
    QVERIFY(!sim.slave.isEmpty());
    const QStringList options{QStringLiteral("--port"), sim.slave, QStringLiteral("--timeout"), QStringLiteral("20")};
    const QStringList positional{m_folder.dir(), QStringLiteral("2")};
    const ToolRun r =
        runTool(QStringList{QStringLiteral("program")} + (optionsFirst ? options + positional : positional + options));
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(QStringLiteral("pagina 16 van 16")), qPrintable(r.err));

    // The key holds the image the window would have written, CRC byte included.
    const ToolRun pages = runTool({QStringLiteral("keyimage"), m_folder.dir()});
    QCOMPARE(pages.code, 0);
    const QStringList dump = sim.stop();
    // The dump starts with the key's family and number. The 16 lines after it are the pages, in
    // the same form as the output of keyimage, so the two can be compared as text.
    QCOMPARE(dump.first(), key);
    QCOMPARE(dump.mid(1, 16).join(u'\n') + u'\n', pages.out);
    // Code A1B2C3, then 00 01 02, then 12 for 18 and 2C for the low byte of 300, the keys 1234 and
    // ABCD, and zero after the last key.
    QVERIFY(pages.out.startsWith(QStringLiteral("A1B2C3000102122C1234ABCD00")));

    // Reader 2 is no longer marked; the rest of the file is as the image build left it.
    QByteArray expected = readers;
    // The key count of reader 2 is kept low byte first in bytes 58 and 59: one key from each list
    // makes 2. Byte 60 is the mark, cleared to a space after the read-back. Record 1 must keep all
    // its bytes, its own mark included.
    expected[128 + 58] = 2;
    expected[128 + 59] = 0;
    expected[128 + 60] = ' ';
    QCOMPARE(readFile(m_folder.path(ReaderFileName)), expected);
}

void TestProgramTool::programWaitsPastOtherKeys_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("named");
    QTest::newRow("a DS1990A") << QStringList{QStringLiteral("--key"), QStringLiteral("01:CDAB89674523")}
                               << "CDAB89674523 is een DS1990A (familie 1)";
    QTest::newRow("a DS1992") << QStringList{QStringLiteral("--prog"), QStringLiteral("08:000000000042")}
                              << "000000000042 is een DS1992 (familie 8)";
    QTest::newRow("no key") << QStringList() << QString();
}

void TestProgramTool::programWaitsPastOtherKeys() {
    QFETCH(QStringList, keys);
    QFETCH(QString, named);
    const QByteArray readers = reader(QStringLiteral("01"));
    writeSite(readers, QByteArray());
    Simulator sim(keys);
    QVERIFY(!sim.slave.isEmpty());
    const ToolRun r = runTool({QStringLiteral("program"), m_folder.dir(), QStringLiteral("1"), QStringLiteral("--port"),
                               sim.slave, QStringLiteral("--timeout"), QStringLiteral("1")});
    QCOMPARE(r.code, 3);
    QVERIFY(r.out.isEmpty());
    // The semicolon sets the message about a wrong key apart from the closing one, which reads
    // "geen Programmeersleutel binnen". The count of 1 means that a key left in place is named
    // once and not again and again.
    QCOMPARE(r.err.count(QStringLiteral("geen Programmeersleutel;")), named.isEmpty() ? 0 : 1);
    if (!named.isEmpty())
        QVERIFY2(r.err.contains(named), qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("geen Programmeersleutel binnen 1 s")));
    AutonoomRecord kept;
    kept.setBytes(readFile(m_folder.path(ReaderFileName)));
    QCOMPARE(kept.Gewijzigd(), QStringLiteral("X"));
    // The pages the simulator dumps must still be zero: a key of another family may be looked at
    // but not written. mid() gives fewer lines when the dump is shorter, so the loop also holds
    // without a key.
    for (const QString& line : sim.stop().mid(1, 16))
        QCOMPARE(line, QString(64, u'0'));
}

void TestProgramTool::programRefusals_data() {
    QTest::addColumn<QByteArray>("readers");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("undefined reader code") << reader(QStringLiteral("A1F")) << "/dev/null"
                                           << "\"A1F\"";
    // With an empty reader file even reader 1 is past the end.
    QTest::newRow("beyond the last reader") << QByteArray() << "/dev/null"
                                            << "Lezer 1 bestaat niet";
    QTest::newRow("port cannot be opened") << reader(QStringLiteral("01")) << "/nonexistent/ttyUSB9"
                                           << "ttyUSB9";
    QTest::newRow("port cannot be opened: the remedy") << reader(QStringLiteral("01")) << "/nonexistent/ttyUSB9"
                                                       << "geef met --port het apparaat waarop hij zit";
}

void TestProgramTool::programRefusals() {
    QFETCH(QByteArray, readers);
    QFETCH(QString, port);
    QFETCH(QString, mentions);
    writeSite(readers, QByteArray());
    const ToolRun r =
        runTool({QStringLiteral("program"), m_folder.dir(), QStringLiteral("1"), QStringLiteral("--port"), port});
    // Exit 1 and not 3: the command stops on the site or the port, and not because the wait for a
    // key ran out.
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
    // On the command line the remedy is the --port option, so a text that speaks of the "I/O
    // poort" must not reach the user here.
    QVERIFY(!r.err.contains(QStringLiteral("I/O poort")));
    // Byte 60 is the mark of reader 1 and must still be set. For the row without readers, mid()
    // past the end gives an empty array, which is what is compared with.
    QCOMPARE(readFile(m_folder.path(ReaderFileName)).mid(60, 1), readers.isEmpty() ? QByteArray() : QByteArray("X"));
}

void TestProgramTool::writingCommandsWaitForTheProgram_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("inBestanden"); // the site lies in an application folder's "bestanden"
    for (const QString& command : {QStringLiteral("image"), QStringLiteral("program")}) {
        QTest::newRow(qPrintable(command + QStringLiteral(", site of an application folder"))) << command << true;
        QTest::newRow(qPrintable(command + QStringLiteral(", loose data folder"))) << command << false;
    }
}

// While the program holds its lock, a command that writes changes nothing and says why (exit 1);
// once the program has ended it runs.
void TestProgramTool::writingCommandsWaitForTheProgram() {
    QFETCH(QString, command);
    QFETCH(bool, inBestanden);
    QTemporaryDir app;
    // The lock to respect depends on where the site lies: for a site under an application's
    // "Bestanden" it is the one of the application folder, otherwise the one of the data folder
    // itself. File names are appended to this path as it stands, hence the slash at its end.
    const QString site = inBestanden ? app.filePath(QStringLiteral("Bestanden/kantoor/")) : m_folder.dir();
    QByteArray readers = reader(QStringLiteral("12AB"), 0, 300);
    writeFile(site + ReaderFileName, readers);
    writeFile(site + KeyHolderFileName, holder("1", "1111000000", {1}, {}));
    // Held through a pointer so that reset() can release the lock halfway through the test.
    auto program = std::make_unique<InstanceLock>(inBestanden ? lockFolder(app.path()) : site);
    QVERIFY(program->lock());
    const QStringList args = {command,
                              site,
                              QStringLiteral("1"),
                              QStringLiteral("--port"),
                              QStringLiteral("/dev/null"),
                              QStringLiteral("--timeout"),
                              QStringLiteral("1")};
    // image takes a folder and a number and treats --port as wrong usage, which would give 2 in
    // place of the 1 expected here.
    const ToolRun r = runTool(command == QStringLiteral("image") ? args.mid(0, 3) : args);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("draait al")) && r.err.contains(QStringLiteral("niets geschreven")),
             qPrintable(r.err));
    QCOMPARE(readFile(site + ReaderFileName), readers);
    QVERIFY(!QFile::exists(site + ImageFileName));
    program.reset();
    // Shows that the lock was the sole obstacle. program is not tried again, as /dev/null has no
    // adapter or key behind it to write to.
    if (command == QStringLiteral("image"))
        QCOMPARE(runTool(args.mid(0, 3)).code, 0);
}

// A two-file change cut off by a crash is finished before a command writes, and said so.
void TestProgramTool::interruptedChangeFinishedFirst() {
    writeSite(reader(QStringLiteral("12AB"), 0, 300), holder("1", "1111000000", {}, {}));
    // The pending version gives the holder access to reader 1 and the current one does not. The
    // count in the output therefore tells which version the image was built from.
    const QByteArray holders = holder("1", "1111000000", {1}, {});
    writeFile(m_folder.path(QStringLiteral("asleutel.bst.Ab12Cd")), holders);
    // A journal line holds the name of the finished temporary file, a tab, and the name of the
    // file it is to replace.
    writeFile(m_folder.path(JournalFileName), "asleutel.bst.Ab12Cd\tasleutel.bst\n");
    const ToolRun r = runTool({QStringLiteral("image"), m_folder.dir(), QStringLiteral("1")});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.contains(QStringLiteral("afgemaakt")), qPrintable(r.err));
    QCOMPARE(readFile(m_folder.path(KeyHolderFileName)), holders);
    // One key in the first list is possible only if the change was finished before the image was
    // built. Finishing it afterwards would report 0.
    QVERIFY(r.out.contains(QStringLiteral("eerste lijst: 1")));
    QVERIFY(!QFile::exists(m_folder.path(JournalFileName)));
}

void TestProgramTool::programThroughLatency_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("latencyMs");
    for (const int ms : {0, 16, 32, 50})
        QTest::addRow("%d ms", ms) << "--latency" << ms;
    for (const int ms : {16, 32, 50, 80})
        QTest::addRow("latency timer, %d ms", ms) << "--latency-timer" << ms;
}

// Through a paced adapter whose echoes come late, as a USB adapter's latency timer holds them:
// a fixed time after each character, or until the next tick of a timer that runs free.
void TestProgramTool::programThroughLatency() {
    QFETCH(QString, option);
    QFETCH(int, latencyMs);
    writeSite(reader(QStringLiteral("A1B2C3"), 18, 300), holder("1", "1234000000", {1}, {}));
    Simulator sim({QStringLiteral("--prog"), QStringLiteral("06:112233445566"), QStringLiteral("--pace"), option,
                   QString::number(latencyMs)});
    QVERIFY(!sim.slave.isEmpty());
    const ToolRun r = runTool({QStringLiteral("program"), m_folder.dir(), QStringLiteral("1"), QStringLiteral("--port"),
                               sim.slave, QStringLiteral("--timeout"), QStringLiteral("20")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const ToolRun pages = runTool({QStringLiteral("keyimage"), m_folder.dir()});
    // Late echoes must not shift or change a single bit, so the whole memory of the key is
    // compared and not just the exit code.
    QCOMPARE(sim.stop().mid(1, 16).join(u'\n') + u'\n', pages.out);
    AutonoomRecord programmed;
    programmed.setBytes(readFile(m_folder.path(ReaderFileName)));
    QCOMPARE(programmed.Gewijzigd(), QStringLiteral(" "));
}

// Faults behind the pseudo-terminal: the key leaving during the read-back fails the key (exit 1,
// the mark kept), an echo read as the other value is read again (exit 0); no adapter is said
// (exit 1); a reset pulse held to the datasheets' strict 480 µs finds no key, a line held low,
// and two keys at once are told apart (exit 3).
void TestProgramTool::programFaults_data() {
    QTest::addColumn<QStringList>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("mentions");
    // The probe takes 73 characters, each page 330; the read-back's data begin at 5387.
    QTest::newRow("key leaves during the read-back")
        << QStringList{QStringLiteral("--remove-after"), QStringLiteral("7000")} << 1 << "kon niet worden teruggelezen";
    // Writing ends at 73 + 16 × 330 = 5353 characters. Character 7000 is 1613 past the start of
    // the read-back's data, so in this row and the one before it the pages are already on the key
    // and the fault touches the reading alone.
    QTest::newRow("flipped echo in the read-back, read again")
        << QStringList{QStringLiteral("--flip"), QStringLiteral("7000")} << 0 << "teruggelezen en gelijk";
    QTest::newRow("no adapter") << QStringList{QStringLiteral("--no-adapter")} << 1 << "de adapter antwoordt niet";
    QTest::newRow("line held low") << QStringList{QStringLiteral("--presence"), QStringLiteral("00")} << 3
                                   << "binnen 1 s: er antwoordt geen sleutel (de lijn blijft laag)";
    // The expected text ends in a newline directly after "1 s": with an echo that points to no
    // known cause, the message must not add one.
    QTest::newRow("an echo that is neither") << QStringList{QStringLiteral("--presence"), QStringLiteral("F8")} << 3
                                             << "geen Programmeersleutel binnen 1 s\n";
    // programFaults already passes one --prog, so this second one puts two keys on the line
    // together.
    QTest::newRow("two keys") << QStringList{QStringLiteral("--prog"), QStringLiteral("06:0000000000AB")} << 3
                              << "binnen 1 s: twee sleutels tegelijk op de Probe";
    QTest::newRow("strict reset") << QStringList{QStringLiteral("--strict-reset")} << 3
                                  << "geen Programmeersleutel binnen";
}

void TestProgramTool::programFaults() {
    QFETCH(QStringList, fault);
    QFETCH(int, code);
    QFETCH(QString, mentions);
    writeSite(reader(QStringLiteral("A1B2C3"), 18, 300), holder("1", "1234000000", {1}, {}));
    Simulator sim(QStringList{QStringLiteral("--prog"), QStringLiteral("06:112233445566"), QStringLiteral("--pace")} +
                  fault);
    QVERIFY(!sim.slave.isEmpty());
    // The rows with code 3 have to sit out the whole wait, so they get 1 second. The others get
    // 20, enough for the paced transfer to finish.
    const ToolRun r = runTool({QStringLiteral("program"), m_folder.dir(), QStringLiteral("1"), QStringLiteral("--port"),
                               sim.slave, QStringLiteral("--timeout"), QString::number(code == 3 ? 1 : 20)});
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
    AutonoomRecord kept;
    kept.setBytes(readFile(m_folder.path(ReaderFileName)));
    // The mark may go only after a read-back that matched. After a failure it has to stay, or the
    // reader would drop out of the next round with an old key.
    QCOMPARE(kept.Gewijzigd(), code == 0 ? QStringLiteral(" ") : QStringLiteral("X"));
}

// The marks of readers 1 to n: "X" or " ".
static QString marks(const QString& path, int n) {
    const QByteArray bytes = readFile(path);
    QString out;
    for (int i = 0; i < n; ++i)
        out += QChar(char16_t(quint8(bytes.at(i * AutonoomRecord::Length + 60))));
    return out;
}

// Three marked readers, the second of which cannot be built (its code has no byte value): the
// key is taken away and presented again between the readers (the simulator carries it to and
// fro), the first and third are programmed and unmarked, the second fails and stays marked,
// and the round goes on past it. Exit 1: one failed.
void TestProgramTool::roundOfThree() {
    writeSite(reader(QStringLiteral("A1B2C3"), 18, 300) + reader(QStringLiteral("A1F")) + reader(QStringLiteral("0C")),
              holder("1", "1234000000", {1, 3}, {}));
    // The key leaves after 11000 characters, late enough for the first reader to be written and
    // read back, and then returns. That gives the round the removal it waits for before the next
    // reader.
    Simulator sim({QStringLiteral("--prog"), QStringLiteral("06:112233445566"), QStringLiteral("--pace"),
                   QStringLiteral("--remove-after"), QStringLiteral("11000"), QStringLiteral("--return-after"),
                   QStringLiteral("20")});
    QVERIFY(!sim.slave.isEmpty());
    const ToolRun r = runTool({QStringLiteral("round"), m_folder.dir(), QStringLiteral("--port"), sim.slave,
                               QStringLiteral("--timeout"), QStringLiteral("20")});
    QCOMPARE(r.code, 1);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("lezer 1 \"deur\": geprogrammeerd op sleutel 112233445566"));
    QVERIFY2(lines[1].startsWith(QStringLiteral("lezer 2 \"deur\": mislukt: De lezerkode \"A1F\"")), qPrintable(lines[1]));
    // The same key is used twice, so writing reader 3 destroys the image of reader 1 on it. The
    // result line has to say so, or someone would carry the key to reader 1 as well.
    QCOMPARE(lines[2], QStringLiteral("lezer 3 \"deur\": geprogrammeerd op sleutel 112233445566 (het beeld van lezer 1 "
                                      "op deze sleutel is overschreven)"));
    QVERIFY2(r.err.contains(QStringLiteral("neem de sleutel weg")), qPrintable(r.err));
    // A space for readers 1 and 3, which were programmed, and "X" for reader 2, which is still to
    // be done.
    QCOMPARE(marks(m_folder.path(ReaderFileName), 3), QStringLiteral(" X "));
    // The key holds the last reader's image.
    const ToolRun pages = runTool({QStringLiteral("keyimage"), m_folder.dir()});
    QCOMPARE(sim.stop().mid(1, 16).join(u'\n') + u'\n', pages.out);
    // The short code 0C is filled up with zeros to the three bytes the image reserves for it.
    QVERIFY(pages.out.startsWith(QStringLiteral("0C0000")));
}

// Two marked readers and the key presented once: the first is programmed, the round waits for
// the key to be taken away and presented again, gives up (exit 3) and the second stays marked.
void TestProgramTool::roundKeyPresentedOnce() {
    writeSite(reader(QStringLiteral("A1B2C3"), 18, 300) + reader(QStringLiteral("0C")), holder("1", "1234000000", {1}, {}));
    // Without --return-after the key stays away once it has left, so the wait for reader 2 runs
    // its full 5 seconds.
    Simulator sim({QStringLiteral("--prog"), QStringLiteral("06:112233445566"), QStringLiteral("--pace"),
                   QStringLiteral("--remove-after"), QStringLiteral("11000")});
    QVERIFY(!sim.slave.isEmpty());
    const ToolRun r = runTool({QStringLiteral("round"), m_folder.dir(), QStringLiteral("--port"), sim.slave,
                               QStringLiteral("--timeout"), QStringLiteral("5")});
    QCOMPARE(r.code, 3);
    QVERIFY(r.out.startsWith(QStringLiteral("lezer 1 \"deur\": geprogrammeerd op sleutel 112233445566\n")));
    QVERIFY2(r.out.contains(QStringLiteral("lezer 2 \"deur\": geen Programmeersleutel aangeboden")), qPrintable(r.out));
    QVERIFY(r.err.contains(QStringLiteral("geen Programmeersleutel binnen 5 s")));
    QCOMPARE(marks(m_folder.path(ReaderFileName), 2), QStringLiteral(" X"));
}

void TestProgramTool::roundNoneMarked() {
    QByteArray unmarked = reader(QStringLiteral("01"));
    // reader() delivers a marked record, so the mark has to be taken off by hand.
    unmarked[60] = ' ';
    writeSite(unmarked, QByteArray());
    const ToolRun r = runTool({QStringLiteral("round"), m_folder.dir(), QStringLiteral("--port"), QStringLiteral("/dev/null")});
    // Nothing to do is a success. With /dev/null as the port, the exit code also shows that no
    // adapter or key is needed to find this out.
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("geen gemarkeerde lezers\n"));
}

void TestProgramTool::verifyKey_data() {
    QTest::addColumn<QString>("key"); // what the key holds: the current image, or how it differs
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("says");
    QTest::newRow("current") << "current" << 0 << QStringList{QStringLiteral("lezer 1 \"deur\": actueel")};
    QTest::newRow("out of date")
        << "out of date" << 1
        << QStringList{QStringLiteral("lezer 1 \"deur\": niet actueel"),
                       QStringLiteral("eerste lijst, erbij: 5678 (5678000000)"),
                       QStringLiteral("relaistijd: op de sleutel 44, nu 45")};
    QTest::newRow("another site") << "another site" << 1
                                  << QStringList{QStringLiteral("geen lezer van deze locatie heeft lezerkode 0D0E0F")};
    QTest::newRow("bad CRC") << "bad CRC" << 1 << QStringList{QStringLiteral("CRC-8 (byte 511): FOUT")};
    QTest::newRow("blank") << "blank" << 1 << QStringList{QStringLiteral("de sleutel is leeg")};
}

// Reads a key and compares it with the image its reader would get now; writes nothing.
void TestProgramTool::verifyKey() {
    QFETCH(QString, key);
    QFETCH(int, code);
    QFETCH(QStringList, says);
    writeSite(reader(QStringLiteral("A1B2C3"), 18, 44), holder("1", "1234000000", {1}, {}));
    // The image is built while the site is still in its first state, so the memory taken from it
    // is what a key programmed at that moment would hold.
    QCOMPARE(runTool({QStringLiteral("image"), m_folder.dir(), QStringLiteral("1")}).code, 0);
    QByteArray memory;
    QVERIFY(image::loadKeyImage(m_folder.dir(), memory).isOk());
    // The first three bytes are the reader code. Three bytes replace three, so the memory stays
    // 512 bytes long.
    if (key == u"another site")
        memory.replace(0, 3, QByteArray::fromHex("0D0E0F"));
    // Flips one bit of the last byte, so the stored CRC is certain to differ from the right one
    // whatever its value was.
    if (key == u"bad CRC")
        memory[511] = char(memory[511] ^ 0x40);
    if (key == u"blank")
        memory = QByteArray(512, '\0');
    // Changes the site after the key's memory was taken: one holder more and a relay time of 45 in
    // place of 44. The image file is still the old one and equals the key, so the command has to
    // work out the current image from the site files to see a difference.
    if (key == u"out of date")
        writeSite(reader(QStringLiteral("A1B2C3"), 18, 45), holder("1", "1234000000", {1}, {}) + holder("1", "5678000000", {1}, {}));
    // Taken after the site was changed, so that the comparison at the end covers the verify
    // command alone.
    const QByteArray before = readFile(m_folder.path(ReaderFileName)) + readFile(m_folder.path(ImageFileName));
    Simulator sim({QStringLiteral("--prog"), QStringLiteral("06:112233445566"), QStringLiteral("--memory"),
                   QString::fromLatin1(memory.toHex())});
    QVERIFY(!sim.slave.isEmpty());
    const ToolRun r = runTool({QStringLiteral("verify"), m_folder.dir(), QStringLiteral("--port"), sim.slave,
                               QStringLiteral("--timeout"), QStringLiteral("10")});
    QCOMPARE(r.code, code);
    for (const QString& line : says)
        QVERIFY2(r.out.contains(line), qPrintable(r.out));
    QCOMPARE(readFile(m_folder.path(ReaderFileName)) + readFile(m_folder.path(ImageFileName)), before);
    // The key itself must also be untouched. The dump is in capitals while toHex() gives small
    // letters, hence toUpper().
    QCOMPARE(sim.stop().mid(1, 16).join(QString()), QString::fromLatin1(memory.toHex().toUpper()));
}

// A file-size limit below the image's size, as a full disk: `image` fails with exit code 1 and the
// old "autonoom.hex" stays whole.
void TestProgramTool::imageOnFullDiskChangesNothing() {
    writeSite(reader(QStringLiteral("12AB"), 0, 300), holder("1", "1111000000", {1}, {}));
    const QByteArray old = QByteArray(store::HexRecord::Length, ' ');
    writeFile(m_folder.path(ImageFileName), old);
    QProcess p;
    // Runs in the child process before the tool is started, so the limit does not hold for the
    // test itself. SIGXFSZ would normally kill a process that writes past the limit. Ignored,
    // which carries over into the started program, it turns the write into an ordinary error the
    // tool can report.
    p.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_IGN);
        // 512 bytes is half of the 1024 the image needs, while the one reader record of 128 bytes
        // still fits.
        rlimit limit{512, 512};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/tools/torvane-tool"),
            {QStringLiteral("image"), m_folder.dir(), QStringLiteral("1")});
    QVERIFY(p.waitForFinished(20000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("autonoom.hex")) && err.contains(QStringLiteral("niet veranderd")),
             qPrintable(err));
    QCOMPARE(readFile(m_folder.path(ImageFileName)), old);
    // Hidden files are listed too, so a temporary file left behind by the failed write would show
    // up here. The names come sorted, which fixes the order of the expected list.
    QCOMPARE(
        QDir(m_folder.dir()).entryList(QDir::Files | QDir::Hidden),
        (QStringList{QStringLiteral("asleutel.bst"), QStringLiteral("autonoom.bst"), QStringLiteral("autonoom.hex")}));
}

// Entry point for a runner that combines several test classes. qExec() returns 0 when all tests
// pass, and the runner needs that value to report a failure.
int runTestProgramTool(int argc, char** argv) {
    TestProgramTool t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestProgramTool.moc"
