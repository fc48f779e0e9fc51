/*
 * Drives the "image" and "keyimage" subcommands through runTool and checks exit code, standard
 * output, standard error and the files left behind. The records come from two builders; writeSite
 * puts them in one temporary data folder, which init empties before each test, so no test can lean
 * on files of another. The exit codes form the contract: 0 for success, 1 when the data is
 * refused, 2 when the command line is wrong. A refusal prints nothing on standard output and
 * exactly one line on standard error.
 */
#include "ProgrammingTests.h"
#include "TestSupport.h"
#include "programming/ImageBuilder.h"
#include "store/DataFiles.h"
#include "store/Records.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace store;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The relay time of 300 does not fit in one byte: 300 is 0x12C, and the tests below expect its low
// byte, "2C", in the image.
QByteArray readerWithCode(const QString& code) {
    AutonoomRecord r = defaultReader(QDate(2026, 12, 18));
    r.setLezerKode(code);
    r.setRelaisTijd(300);
    return r.bytes();
}

// Reader numbers count from 1 and 0 means no access in that list. The 16-byte sets hold 128 bits,
// so a number above 128 would index past their end.
QByteArray holderOf(const QByteArray& code, int reader1, int reader2) {
    SleutelRecord h;
    h.setGeldig(QStringLiteral("1"));
    h.setSleutelCode(QString::fromLatin1(code));
    QByteArray set1(16, '\0'), set2(16, '\0');
    // Eight readers per byte, lowest bit first: reader 2 gives byte 0 the value 2, reader 9 gives
    // byte 1 the value 1.
    if (reader1)
        set1[(reader1 - 1) / 8] = char(1 << ((reader1 - 1) % 8));
    if (reader2)
        set2[(reader2 - 1) / 8] = char(1 << ((reader2 - 1) % 8));
    h.setToegang1(set1);
    h.setToegang2(set2);
    return h.bytes();
}

} // namespace

// QtTest pairs a slot with its "_data" slot by name, and QFETCH finds a column by name and type,
// so rename both sides together.
class TestProgramTool : public QObject {
    Q_OBJECT
private slots:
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

private:
    QTemporaryDir m_dir;
    // Ends in a slash because file names are appended directly; the tool itself is given the
    // folder without one.
    QString dataDir() const { return m_dir.path() + u'/'; }
    QString path(const QString& name) const { return dataDir() + name; }
    void writeSite(const QByteArray& readers, const QByteArray& holders) {
        writeFile(path(ReaderFileName), readers);
        writeFile(path(KeyHolderFileName), holders);
    }
};

// Runs before every test function and every data row. m_dir outlives them all, and the checks that
// no image exists need an empty folder.
void TestProgramTool::init() {
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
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
    // Larger than a 32-bit int can hold, so the number must be refused, not wrapped into a valid
    // one.
    QTest::newRow("image N huge") << QStringList{QStringLiteral("image"), dir, QStringLiteral("99999999999")} << 2;
    QTest::newRow("image three arguments")
        << QStringList{QStringLiteral("image"), dir, QStringLiteral("1"), QStringLiteral("2")} << 2;
    QTest::newRow("image unknown option")
        << QStringList{QStringLiteral("image"), dir, QStringLiteral("1"), QStringLiteral("--port"), QStringLiteral("x")}
        << 2;
    QTest::newRow("image missing folder")
        << QStringList{QStringLiteral("image"), QStringLiteral("/nonexistent/x"), QStringLiteral("1")} << 2;
    QTest::newRow("keyimage help") << QStringList{QStringLiteral("keyimage"), QStringLiteral("-h")} << 0;
    QTest::newRow("keyimage no folder") << QStringList{QStringLiteral("keyimage")} << 2;
    QTest::newRow("keyimage two arguments") << QStringList{QStringLiteral("keyimage"), dir, QStringLiteral("1")} << 2;
}

void TestProgramTool::usage() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    // A valid site, so that an exit code of 2 can only come from the arguments.
    writeSite(readerWithCode(QStringLiteral("01")), QByteArray());
    args.replaceInStrings(QStringLiteral("DIR"), m_dir.path());
    const ToolRun r = runTool(args);
    QCOMPARE(r.code, code);
    if (code == 2) {
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY(!QFile::exists(path(ImageFileName)));
    }
}

void TestProgramTool::imageSummary() {
    // Key 1111 opens both lists of reader 2, 2222 only the second and 3333 only the first. The
    // first list is thus 1111 3333 and the second 1111 2222, which starts at position 3.
    writeSite(readerWithCode(QStringLiteral("00")) + readerWithCode(QStringLiteral("12AB")),
              holderOf("1111000000", 2, 2) + holderOf("2222000000", 0, 2) + holderOf("3333000000", 2, 0));
    const ToolRun r = runTool({QStringLiteral("image"), m_dir.path(), QStringLiteral("2")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QStringLiteral("lezer: 2\nlezerkode: 12AB\neerste lijst: 2\ntweede lijst: 2\n"
                                   "SecondListStart: 03\n"));
    HexRecord h;
    h.setBytes(readFile(path(ImageFileName)));
    QCOMPARE(h.KeyList().trimmed(), QStringLiteral("1111333311112222"));
    QCOMPARE(h.RelayTime(), QStringLiteral("2C"));
    // Records are 128 bytes, so this is reader 2 as the build left it. Its count is 4 because key
    // 1111 counts once in each list.
    AutonoomRecord reader;
    reader.setBytes(readFile(path(ReaderFileName)).mid(128));
    QCOMPARE(int(reader.AantalSleutels()), 4);
}

// A key image has 512 bytes; 8 before the keys and 1 at the end leave 503, room for 251 keys of
// two bytes. The summary still gives all 260, and the cut is a warning with exit code 0.
void TestProgramTool::imageWarnsWhenKeysAreCut() {
    QByteArray holders;
    for (int i = 0; i < 260; ++i)
        holders += holderOf(QByteArray::number(1000 + i) + "000000", 1, 0);
    writeSite(readerWithCode(QStringLiteral("01")), holders);
    const ToolRun r = runTool({QStringLiteral("image"), m_dir.path(), QStringLiteral("1")});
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
    const QByteArray keys = holderOf("1234000000", 1, 0);
    QByteArray many;
    for (int i = 0; i < 129; ++i)
        many += readerWithCode(QStringLiteral("01"));
    // Three digits do not make whole bytes.
    QTest::newRow("odd reader code") << readerWithCode(QStringLiteral("A1F")) << keys << "1"
                                     << "\"A1F\"";
    // The first holder is good, so the message must count to the second one, whose code has a
    // space among the digits used.
    QTest::newRow("bad key entry") << readerWithCode(QStringLiteral("01")) << keys + holderOf("12 4000000", 0, 1) << "1"
                                   << "Sleutelhouder 2";
    // All 129 records exist, so the refusal comes from the limit of 128 and not from a missing
    // reader.
    QTest::newRow("reader above 128") << many << keys << "129"
                                      << "128";
    QTest::newRow("beyond the last reader") << readerWithCode(QStringLiteral("01")) << keys << "2"
                                            << "Lezer 2";
}

void TestProgramTool::imageRefusals() {
    QFETCH(QByteArray, readers);
    QFETCH(QByteArray, holders);
    QFETCH(QString, n);
    QFETCH(QString, mentions);
    writeSite(readers, holders);
    // An image from an earlier build must survive a refusal byte for byte, as must the reader
    // file, which a successful build updates.
    const QByteArray oldImage(1024, '0');
    writeFile(path(ImageFileName), oldImage);
    const ToolRun r = runTool({QStringLiteral("image"), m_dir.path(), n});
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
    QCOMPARE(readFile(path(ImageFileName)), oldImage);
    QCOMPARE(readFile(path(ReaderFileName)), readers);
}

void TestProgramTool::keyImagePages() {
    writeSite(readerWithCode(QStringLiteral("A1B2C3")), holderOf("BEEF000000", 1, 1));
    QVERIFY(programming::buildImage(dataDir(), 1).status.isOk());
    const ToolRun r = runTool({QStringLiteral("keyimage"), m_dir.path()});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    const QStringList lines = r.out.split(u'\n');
    // Sixteen pages and the empty piece after the final newline.
    QCOMPARE(lines.size(), 17);
    QCOMPARE(lines.last(), QString());
    for (int i = 0; i < 16; ++i)
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{64}$")).match(lines[i]).hasMatch(), qPrintable(lines[i]));
    // After the code come, among others, 02, the start of the second list behind a single
    // first-list key, and 2C for the relay time. BEEF appears twice because the key is in both
    // lists.
    QCOMPARE(lines[0].left(24), QStringLiteral("A1B2C3000102002CBEEFBEEF"));
    QByteArray expected;
    QVERIFY(programming::loadKeyImage(dataDir(), expected).isOk());
    // fromHex skips the newlines, so the whole output decodes in one go.
    QCOMPARE(QByteArray::fromHex(r.out.toLatin1()), expected);
}

void TestProgramTool::keyImageRefusals_data() {
    QTest::addColumn<QByteArray>("file"); // empty: none
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("short") << QByteArray(1000, '0');
    // The third pair, "5 ", is the bad one; the length of 1024 is right, so only the content can
    // cause the refusal.
    QTest::newRow("pair with no byte value") << QByteArray("12345 ").leftJustified(1024, '0');
}

void TestProgramTool::keyImageRefusals() {
    QFETCH(QByteArray, file);
    // With no file written the folder stays empty, which is the "missing" case.
    if (!file.isEmpty())
        writeFile(path(ImageFileName), file);
    const ToolRun r = runTool({QStringLiteral("keyimage"), m_dir.path()});
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count(u'\n'), 1);
}

int runTestProgramTool(int argc, char** argv) {
    TestProgramTool t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestProgramTool.moc"
