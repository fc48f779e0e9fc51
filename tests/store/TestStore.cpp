/*
 * Pins down the byte layout of the store's records and the behaviour of the helpers around them,
 * with expected offsets, sizes and bytes written out as literals. Setters are checked against raw
 * bytes and getters against planted bytes, so a matching error in both cannot cancel out. The file
 * tests go one step further: they write a small file in a temporary folder, run one operation and
 * compare what is then on disk. The remaining tests cover text and number conversion, folder names
 * and the access bits that tie key holders to readers. No test depends on the result of another.
 */
#include "TestSupport.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/Folders.h"
#include "store/Numbers.h"
#include "store/RecordFile.h"
#include "store/Records.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace store;
using testsupport::readFile;
using testsupport::recordWith;
using testsupport::writeFile;

// Qt Test runs each private slot as a test and takes the slot of the same name with "_data" as its
// table of rows, so the two must be renamed together. The class has no data members; what a test
// needs it builds itself.
class TestStore : public QObject {
    Q_OBJECT
private slots:
    void freshRecordsAreZero();
    void readerLayout_data();
    void readerLayout();
    void keyHolderLayout();
    void locationLayout();
    void imageLayout();
    void textFieldsPadCutAndKeepZeros();
    void shownText_data();
    void shownText();
    void shownValues();
    void descriptionNamesTheFieldsInPlace();
    void windows1252RoundTrip();
    void lowerBytesFoldEveryLetterOfTheCodePage();
    void werkingTexts_data();
    void werkingTexts();
    void werkingFromTexts_data();
    void werkingFromTexts();
    void hexPairs_data();
    void hexPairs();
    void imageBytesRefusesUndefinedPairs();
    void countDropsRemainder();
    void readPastEndIsZero();
    void writePastEndFillsGap();
    void appendAndMissingFileCreated();
    void deleteRecord_data();
    void deleteRecord();
    void deleteLeavesFileWhenReplaceFails();
    void writeFailureReported();
    void bstFind();
    void findFileFixCase();
    void folderNames_data();
    void folderNames();
    void dataDirLowerCase();
    void bitFind_data();
    void bitFind();
    void bitFindTestMode();
    void deleteReaderShiftsAccessBits();
    void defaultReaderBytes();
    void textValues_data();
    void textValues();
};

// The record sizes are part of the file format: record k starts at (k - 1) times the size, so a
// size that changes by one byte shifts all later records. A fresh record is zero bytes, not
// blanks, and other tests rely on that to recognise fields that were never set.
void TestStore::freshRecordsAreZero() {
    QCOMPARE(AutonoomRecord().bytes(), QByteArray(128, '\0'));
    QCOMPARE(SleutelRecord().bytes(), QByteArray(512, '\0'));
    QCOMPARE(LocatieRecord().bytes(), QByteArray(986, '\0'));
    QCOMPARE(HexRecord().bytes(), QByteArray(1024, '\0'));
}

// The widths follow from the sample bytes: 6 at offset 0, 8 at 14, 20 at 34 and 1 at 60. The last
// field runs from 61 for 67 bytes and so ends exactly at the record length of 128.
void TestStore::readerLayout_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("field");
    QTest::newRow("LezerKode") << 0 << QByteArray("A1F   ") << "LezerKode";
    QTest::newRow("Datum") << 14 << QByteArray("07-04-08") << "Datum";
    QTest::newRow("LezerNaam") << 34 << QByteArray("Hal                 ") << "LezerNaam";
    QTest::newRow("Gewijzigd") << 60 << QByteArray("X") << "Gewijzigd";
    QTest::newRow("Reserve12") << 61 << QByteArray(67, 'r') << "Reserve12";
}

void TestStore::readerLayout() {
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, field);
    AutonoomRecord r;
    // The bytes are planted at a literal offset instead of through a setter, so only the getter is
    // under test. The rows have trailing blanks, which the getter must return untrimmed; trimming
    // for display is the task of shownText.
    r.setBytes(recordWith(128, offset, bytes));
    QString value;
    if (field == u"LezerKode")
        value = r.LezerKode();
    else if (field == u"Datum")
        value = r.Datum();
    else if (field == u"LezerNaam")
        value = r.LezerNaam();
    else if (field == u"Gewijzigd")
        value = r.Gewijzigd();
    else
        value = r.Reserve12();
    QCOMPARE(value, QString::fromLatin1(bytes));
}

// Setters write into a fresh record and the raw bytes are then compared at fixed offsets. Text
// fields are padded with blanks to their full width, while the access sets are stored as raw
// bytes.
void TestStore::keyHolderLayout() {
    SleutelRecord r;
    r.setGeldig(QStringLiteral("1"));
    r.setNaam(QStringLiteral("Jansen"));
    r.setAdres(QStringLiteral("Dorpsstraat 1"));
    r.setWoonplaats(QStringLiteral("Ede"));
    r.setTelefoon(QStringLiteral("0318"));
    r.setMobiel(QStringLiteral("06"));
    r.setSleutelCode(QStringLiteral("23456789AB"));
    r.setMatrixTekst(QStringLiteral("m"));
    r.setToegang1(QByteArray("\x01\x02", 2) + QByteArray(14, '\0'));
    r.setToegang2(QByteArray(15, '\0') + QByteArray("\x80", 1));
    const QByteArray b = r.bytes();
    QCOMPARE(b.mid(0, 1), QByteArray("1"));
    QCOMPARE(b.mid(14, 30), QByteArray("Jansen").leftJustified(30, ' '));
    QCOMPARE(b.mid(44, 30), QByteArray("Dorpsstraat 1").leftJustified(30, ' '));
    // Bytes 74 to 80 lie between two text fields that were set, 44 + 30 = 74 and 81. They must
    // stay zero, which shows that the padding of the address stops at its own width.
    QCOMPARE(b.mid(74, 7), QByteArray(7, '\0'));
    QCOMPARE(b.mid(81, 21), QByteArray("Ede").leftJustified(21, ' '));
    QCOMPARE(b.mid(102, 15), QByteArray("0318").leftJustified(15, ' '));
    QCOMPARE(b.mid(132, 15), QByteArray("06").leftJustified(15, ' '));
    QCOMPARE(b.mid(157, 10), QByteArray("23456789AB"));
    QCOMPARE(b.mid(175, 58), QByteArray("m").leftJustified(58, ' '));
    QCOMPARE(quint8(b[291]), quint8(0x01));
    QCOMPARE(quint8(b[292]), quint8(0x02));
    // The two sets of 16 bytes are adjacent: the first covers 291 to 306, the second 307 to 322.
    // The last byte of the second set is therefore 322, and the untouched rest is 512 - 323 = 189
    // bytes.
    QCOMPARE(quint8(b[307 + 15]), quint8(0x80));
    QCOMPARE(b.mid(323), QByteArray(189, '\0'));
    QVERIFY(r.isValid());
}

// Nine fields follow each other without gaps from offset 12 to 238, after a reserved field of 12
// bytes. A wrong width in one of them would move the ones behind it, so each is compared over its
// full width. The rest, 986 - 239 = 747 bytes, stays zero.
void TestStore::locationLayout() {
    LocatieRecord r;
    r.setReserve1(QStringLiteral("res"));
    r.setLocatie(QStringLiteral("Kantoor"));
    r.setContactpersoon(QStringLiteral("Piet"));
    r.setAdres(QStringLiteral("Weg 2"));
    r.setPlaats(QStringLiteral("Utrecht"));
    r.setTelefoonnr(QStringLiteral("030"));
    r.setFaxnummer(QStringLiteral("031"));
    r.setMobielnr(QStringLiteral("06"));
    r.setInternet(QStringLiteral("www"));
    r.setMap(QStringLiteral("kantoor"));
    const QByteArray b = r.bytes();
    QCOMPARE(b.mid(12, 30), QByteArray("Kantoor").leftJustified(30, ' '));
    QCOMPARE(b.mid(42, 30), QByteArray("Piet").leftJustified(30, ' '));
    QCOMPARE(b.mid(72, 30), QByteArray("Weg 2").leftJustified(30, ' '));
    QCOMPARE(b.mid(102, 30), QByteArray("Utrecht").leftJustified(30, ' '));
    QCOMPARE(b.mid(132, 15), QByteArray("030").leftJustified(15, ' '));
    QCOMPARE(b.mid(147, 15), QByteArray("031").leftJustified(15, ' '));
    QCOMPARE(b.mid(162, 15), QByteArray("06").leftJustified(15, ' '));
    QCOMPARE(b.mid(177, 50), QByteArray("www").leftJustified(50, ' '));
    QCOMPARE(b.mid(227, 12), QByteArray("kantoor").leftJustified(12, ' '));
    QCOMPARE(b.mid(239), QByteArray(747, '\0'));
    QCOMPARE(b.mid(0, 12), QByteArray("res").leftJustified(12, ' '));
}

void TestStore::imageLayout() {
    HexRecord r;
    r.setReaderCode(QStringLiteral("12AB"));
    r.setHeaderWord(QStringLiteral("0001"));
    r.setSecondListStart(QStringLiteral("FF"));
    r.setOptionByte(QStringLiteral("12"));
    r.setRelayTime(QStringLiteral("2C"));
    r.setKeyList(QStringLiteral("2345"));
    r.setCheckByte(QStringLiteral("AA"));
    const QByteArray b = r.bytes();
    // The reader code is 6 characters wide, so "12AB" gets two blanks. With 4 + 2 + 2 + 2
    // characters for the next fields the header comes to 16, after which the key list of 1006 and
    // the check byte's 2 fill the 1024.
    QCOMPARE(b.left(16), QByteArray("12AB  0001FF122C"));
    QCOMPARE(b.mid(16, 1006), QByteArray("2345").leftJustified(1006, ' '));
    QCOMPARE(b.mid(1022), QByteArray("AA"));
    const QByteArray image = imageBytes(b);
    QCOMPARE(image.size(), 512);
    // Two characters make one byte, so 1024 characters give 512 bytes. The blank pair at
    // characters 4 and 5 becomes the third byte, 00, and the key list, which starts at character
    // 16, begins at byte 8 with 23 45.
    QCOMPARE(image.left(10), QByteArray("\x12\xAB\x00\x00\x01\xFF\x12\x2C\x23\x45", 10));
    QCOMPARE(quint8(image[511]), quint8(0xAA));
}

// The order of the two cuts matters: first the text ends at the first zero byte, then trailing
// blanks go. "AB", two blanks and four zero bytes thus gives "AB"; trimming first would leave the
// blanks in front of the zeros. Only blanks at the end are dropped, so a tab or a leading blank
// stays.
void TestStore::shownText_data() {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("shown");
    QTest::newRow("padded") << QByteArray("nieuwe lezer        ") << "nieuwe lezer";
    QTest::newRow("never written") << QByteArray(20, '\0') << "";
    QTest::newRow("blanks") << QByteArray(20, ' ') << "";
    QTest::newRow("cut at the first zero byte") << QByteArray("AB\0CD  ", 8) << "AB";
    QTest::newRow("blanks before zero bytes") << QByteArray("AB  \0\0\0\0", 8) << "AB";
    QTest::newRow("leading blanks kept") << QByteArray("  AB  ") << "  AB";
    QTest::newRow("full width") << QByteArray("0123456789") << "0123456789";
    QTest::newRow("zero byte first") << QByteArray("\0ABC", 4) << "";
    QTest::newRow("Windows-1252") << QByteArray("\x80 caf\xE9 ") << QStringLiteral("€ café");
    QTest::newRow("tab kept") << QByteArray("a\t ") << "a\t";
}

// One rule for every place that shows a text field, whether it reads a record or a whole file.
void TestStore::shownText() {
    QFETCH(QByteArray, field);
    QFETCH(QString, shown);
    // The store:: prefix is required, because inside this class the plain name finds the test slot
    // of the same name. Both overloads, one for decoded text and one for raw bytes, must agree on
    // each row.
    QCOMPARE(store::shownText(decodeText(field.constData(), int(field.size()))), shown);
    QCOMPARE(store::shownText(field.constData(), int(field.size())), shown);
}

// The shown form depends on the kind of field: text is trimmed, numbers are decimal with their
// sign, access sets become a list of reader numbers and other raw bytes become hex pairs. A field
// of zero bytes gives an empty string for text and access sets, but hex bytes are written out, as
// the 00 after 01 AB shows.
void TestStore::shownValues() {
    AutonoomRecord r;
    r.setLezerNaam(QStringLiteral("Hal"));
    r.setRelaisTijd(-2);
    r.setWerking(26);
    QCOMPARE(shownValue(r, AutonoomRecord::field("LezerNaam")), QStringLiteral("Hal"));
    QCOMPARE(shownValue(r, AutonoomRecord::field("LezerKode")), QString()); // zero bytes
    QCOMPARE(shownValue(r, AutonoomRecord::field("RelaisTijd")), QStringLiteral("-2"));
    QCOMPARE(shownValue(r, AutonoomRecord::field("Werking")), QStringLiteral("26"));
    SleutelRecord h;
    h.setToegang1(testsupport::accessSet({1, 3, 128}));
    QCOMPARE(shownValue(h, SleutelRecord::field("Toegang1")), QStringLiteral("1,3,128"));
    QCOMPARE(shownValue(h, SleutelRecord::field("Toegang2")), QString());
    h.setReserve8(QByteArray("\x01\xAB", 2));
    QCOMPARE(shownValue(h, SleutelRecord::field("Reserve8")).left(8), QStringLiteral("01 AB 00"));
}

// The constants that whole-file passes read in place come from the description.
void TestStore::descriptionNamesTheFieldsInPlace() {
    SleutelRecord h;
    QCOMPARE(std::string(SleutelRecord::field("SleutelCode").name), std::string("SleutelCode"));
    // The literals repeat what keyHolderLayout and imageLayout find in the raw bytes. If a field
    // moves or changes width, these constants move with it and this test fails, which is the
    // signal that existing data files no longer match.
    QCOMPARE(SleutelRecord::SleutelCodeOffset, 157);
    QCOMPARE(SleutelRecord::AccessSetLength, 16);
    QCOMPARE(HexRecord::KeyListWidth, 1006);
    h.clear();
    h.setNaam(QStringLiteral("Jansen"));
    QCOMPARE(shownValue(h, SleutelRecord::field("Naam")), QStringLiteral("Jansen"));
    h.setMatrixTekst(QStringLiteral("m"));
    QCOMPARE(shownValue(h, SleutelRecord::field("MatrixTekst")), QStringLiteral("m"));
}

// Text shorter than the field is filled with blanks and longer text is cut: 25 letters in a field
// of 20 keep "a" to "t". An empty string still writes 20 blanks, so an emptied field differs on
// disk from one never written.
void TestStore::textFieldsPadCutAndKeepZeros() {
    AutonoomRecord r;
    r.setLezerNaam(QStringLiteral("nieuwe lezer"));
    QCOMPARE(r.raw(34, 20), QByteArray("nieuwe lezer        "));
    r.setLezerNaam(QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    QCOMPARE(r.LezerNaam(), QStringLiteral("abcdefghijklmnopqrst"));
    r.setLezerNaam(QString());
    QCOMPARE(r.raw(34, 20), QByteArray(20, ' '));
    // Zero bytes read as zero characters (not blanks) and survive a write back.
    AutonoomRecord z;
    QCOMPARE(z.LezerKode(), QString(6, QChar(0)));
    // trimmed() does not treat a zero character as white space, so the length stays 6. Code that
    // tests a field for emptiness with trimmed() alone therefore sees an unwritten field as
    // filled.
    QCOMPARE(z.LezerKode().trimmed().size(), 6);
    z.setLezerKode(z.LezerKode());
    QCOMPARE(z.raw(0, 6), QByteArray(6, '\0'));
}

void TestStore::windows1252RoundTrip() {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // All 256 byte values must survive, also the few that Windows-1252 leaves undefined. Otherwise
    // reading a record and writing it back would change bytes nobody edited.
    QCOMPARE(encodeText(decodeText(all.constData(), 256)), all);
    QCOMPARE(encodeText(QStringLiteral("€é")), QByteArray("\x80\xE9"));
    // Characters outside the code page become a replacement, never a byte sequence.
    QCOMPARE(encodeText(QString::fromUtf8("a\u4e2db")), QByteArray("a?b"));
    AutonoomRecord r;
    r.setLezerNaam(QString::fromUtf8("Zaal \u4e2d"));
    // The replacement is one byte per character, so field widths still hold: "Zaal ", the "?" and
    // one blank of padding make up the 7 bytes compared.
    QCOMPARE(r.raw(34, 7), QByteArray("Zaal ? "));
}

// The rows show how the bits combine. Bit 8 selects Extern, and bit 16 then decides between Extern
// (24 = 16 + 8) and Extern Invers (8). Without bit 8 the text is Intern whatever bit 16 says. Bit
// 4 gives Houd, as in 14 = 8 + 4 + 2; bit 2 alone leaves Tijd.
void TestStore::werkingTexts_data() {
    QTest::addColumn<int>("werking");
    QTest::addColumn<QString>("led");
    QTest::addColumn<QString>("relais");
    QTest::newRow("new reader") << 0 << "Intern"
                                << "Tijd";
    QTest::newRow("24") << 24 << "Extern"
                        << "Tijd";
    QTest::newRow("8") << 8 << "Extern Invers"
                       << "Tijd";
    QTest::newRow("14") << 14 << "Extern Invers"
                        << "Houd";
    QTest::newRow("intern ignores 16") << 2 << "Intern"
                                       << "Tijd";
}

void TestStore::werkingTexts() {
    QFETCH(int, werking);
    QFETCH(QString, led);
    QFETCH(QString, relais);
    QCOMPARE(werking::ledText(quint8(werking)), led);
    QCOMPARE(werking::relaisText(quint8(werking)), relais);
}

// The way back is not an exact inverse. A new reader's 0 reads as Intern and Tijd, but those texts
// give 18 = 16 + 2, so saving unchanged texts can alter the byte. Empty texts are taken as Intern
// and Tijd.
void TestStore::werkingFromTexts_data() {
    QTest::addColumn<QString>("led");
    QTest::addColumn<QString>("relais");
    QTest::addColumn<int>("werking");
    QTest::newRow("Extern Invers, Houd") << "Extern Invers"
                                         << "Houd" << 14;
    QTest::newRow("Intern, Tijd") << "Intern"
                                  << "Tijd" << 18;
    QTest::newRow("Extern, Tijd") << "Extern"
                                  << "Tijd" << 26;
    QTest::newRow("empty") << ""
                           << "" << 18;
}

void TestStore::werkingFromTexts() {
    QFETCH(QString, led);
    QFETCH(QString, relais);
    QFETCH(int, werking);
    QCOMPARE(int(werking::fromTexts(led, relais)), werking);
}

// Only the low byte is kept: 300 is 0x12C and gives "2C". Negative values wrap in the same way, so
// -300 + 512 = 212 gives "D4". The result is two capital digits, with a leading zero where needed.
void TestStore::hexPairs_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("pair");
    QTest::newRow("5") << 5 << "05";
    QTest::newRow("300") << 300 << "2C";
    QTest::newRow("0") << 0 << "00";
    QTest::newRow("255") << 255 << "FF";
    QTest::newRow("-1") << -1 << "FF";
    QTest::newRow("-300") << -300 << "D4";
}

void TestStore::hexPairs() {
    QFETCH(int, value);
    QFETCH(QString, pair);
    QCOMPARE(hexPair(value), pair);
}

void TestStore::imageBytesRefusesUndefinedPairs() {
    QByteArray chars(1024, ' ');
    chars.replace(0, 6, "A1F   "); // the pair "F " has no byte value
    int bad = -1;
    QVERIFY(imageBytes(chars, &bad).isEmpty());
    // The index counts pairs, not characters: "A1" is pair 0 and "F " is pair 1. A pair of two
    // blanks does count as 00, so only a half-filled pair is refused. A text of the wrong length
    // also gives an empty result.
    QCOMPARE(bad, 1);
    QVERIFY(imageBytes(QByteArray(1000, ' '), &bad).isEmpty());
    QCOMPARE(imageBytes(QByteArray(1024, ' ')), QByteArray(512, '\0'));
}

// A file need not be a whole number of records. 300 bytes hold two records of 128 with 44 bytes
// over, and those 44 do not count as a third; 1000 bytes hold one record of 512.
void TestStore::countDropsRemainder() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("autonoom.bst"));
    writeFile(path, QByteArray(300, 'x'));
    QCOMPARE(RecordFile::count(path, 128), 2);
    RecordFile file(path, 128);
    QVERIFY(file.open());
    QCOMPARE(file.count(), 2);
    writeFile(path, QByteArray(1000, 'x'));
    QCOMPARE(RecordFile::count(path, 512), 1);
}

void TestStore::readPastEndIsZero() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bst"));
    writeFile(path, QByteArray(3 * 128, 'x'));
    RecordFile file(path, 128);
    QVERIFY(file.open());
    AutonoomRecord r;
    r.setLezerNaam(QStringLiteral("left over"));
    // Reading past the end succeeds with a zeroed record instead of failing. The name set
    // beforehand proves that the old content of the record is overwritten, so a caller that reuses
    // one record in a loop gets no leftovers.
    QVERIFY(file.read(5, r));
    QCOMPARE(r.bytes(), QByteArray(128, '\0'));
    QVERIFY(file.read(2, r));
    QCOMPARE(r.bytes(), QByteArray(128, 'x'));
}

// Record 5 starts at 4 * 128 = 512, while the file ends at 384 + 44 = 428. The 84 bytes between
// are filled with zeros, and the partial record becomes the start of record 4.
void TestStore::writePastEndFillsGap() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bst"));
    writeFile(path, QByteArray(3 * 128, 'x') + QByteArray(44, 'y'));
    RecordFile file(path, 128);
    QVERIFY(file.open());
    AutonoomRecord r;
    r.setBytes(QByteArray(128, 'z'));
    QVERIFY(file.write(5, r));
    file.close();
    const QByteArray data = readFile(path);
    QCOMPARE(data.size(), 5 * 128);
    QCOMPARE(data.mid(0, 384), QByteArray(384, 'x'));
    QCOMPARE(data.mid(384, 44), QByteArray(44, 'y')); // the old partial bytes stay where they were
    QCOMPARE(data.mid(428, 84), QByteArray(84, '\0'));
    QCOMPARE(data.mid(512), QByteArray(128, 'z'));
}

// Opening creates a missing file, so a caller that only wants to know whether a file exists must
// not use open() for it. Each append adds after the last record, also when the same record is
// passed twice.
void TestStore::appendAndMissingFileCreated() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.bst"));
    RecordFile file(path, 512);
    QVERIFY(file.open());
    QVERIFY(QFile::exists(path));
    QCOMPARE(file.count(), 0);
    SleutelRecord r;
    r.setNaam(QStringLiteral("een"));
    QVERIFY(file.append(r));
    QVERIFY(file.append(r));
    QCOMPARE(file.count(), 2);
}

// Record numbers start at 1. In the last row the 17 loose bytes behind record 4 are not carried
// over, so a delete also brings the file back to a whole number of records.
void TestStore::deleteRecord_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("k");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("2 of 4") << 4 << 0 << 2 << QByteArray("134");
    QTest::newRow("3 of 5") << 5 << 0 << 3 << QByteArray("1245");
    QTest::newRow("only record") << 1 << 0 << 1 << QByteArray();
    QTest::newRow("partial tail dropped") << 4 << 17 << 2 << QByteArray("134");
}

void TestStore::deleteRecord() {
    QFETCH(int, records);
    QFETCH(int, extra);
    QFETCH(int, k);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("locatie.bst"));
    QByteArray old;
    for (int i = 1; i <= records; ++i)
        old.append(QByteArray(986, char('0' + i)));
    old.append(QByteArray(extra, 'p'));
    writeFile(path, old);
    QVERIFY(RecordFile::deleteRecord(path, 986, k));
    QByteArray want;
    for (char c : expected)
        want.append(QByteArray(986, c));
    QCOMPARE(readFile(path), want);
    // "tmp.bst" holds the file as it was before the delete, byte for byte and including the
    // partial tail that the new file loses.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("tmp.bst"))), old);
}

// A delete first saves the old content in "tmp.bst" and then replaces the data file. The test lets
// the first step pass and the second fail, and the data file must then be unchanged, with a
// message in the status.
void TestStore::deleteLeavesFileWhenReplaceFails() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("autonoom.bst"));
    const QByteArray old = QByteArray(128, '1') + QByteArray(128, '2');
    writeFile(path, old);
    // "tmp.bst" can be written, but nothing else can be created in the folder afterwards.
    writeFile(dir.filePath(QStringLiteral("tmp.bst")), QByteArray());
    testsupport::FolderLock lock(dir.path());
    if (!lock.locked())
        QSKIP("this machine cannot make a folder unwritable");
    const Status s = RecordFile::deleteRecord(path, 128, 1);
    // The folder is unlocked before the checks because a failing QVERIFY leaves the function at
    // once.
    lock.unlock();
    QVERIFY(!s);
    QVERIFY(!s.message().isEmpty());
    QCOMPARE(readFile(path), old);
}

void TestStore::writeFailureReported() {
    QTemporaryDir dir;
    RecordFile missingFolder(dir.filePath(QStringLiteral("nope/a.bst")), 128);
    const Status s = missingFolder.open();
    QVERIFY(!s);
    QVERIFY(s.message().contains(QStringLiteral("kan niet worden geopend")));
    RecordFile closed(dir.filePath(QStringLiteral("b.bst")), 128);
    // A write on a file that was never opened fails and does not open or create the file by
    // itself. Only open() brings a file into being.
    QVERIFY(!closed.write(1, AutonoomRecord()));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("b.bst"))));
}

// The search ignores case and renames what it finds to lower case, so it changes the disk and is
// more than a query. It matters on file systems that tell "Bestanden" and "bestanden" apart.
void TestStore::bstFind() {
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QDir(folder).mkdir(QStringLiteral("Bestanden"));
    QVERIFY(bst_find(folder, QStringLiteral("bestanden")));
    QVERIFY(QDir(folder + QStringLiteral("bestanden")).exists());
    // The names in the listing are compared as well, because on a file system that ignores case
    // the check for existence would succeed without a rename.
    QVERIFY(!QDir(folder).entryList(QDir::Dirs).contains(QStringLiteral("Bestanden")));
    // A file of that name is no folder.
    QTemporaryDir other;
    writeFile(other.filePath(QStringLiteral("bestanden")), "x");
    QVERIFY(!bst_find(other.path() + u'/', QStringLiteral("bestanden")));
    // A name given in capitals finds and lowers the folder too.
    QDir(folder).mkdir(QStringLiteral("KANTOOR"));
    QVERIFY(bst_find(folder, QStringLiteral("Kantoor")));
    QVERIFY(QDir(folder + QStringLiteral("kantoor")).exists());
    QVERIFY(!bst_find(folder, QStringLiteral("magazijn")));
}

void TestStore::findFileFixCase() {
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    writeFile(folder + QStringLiteral("AUTONOOM.BST"), QByteArray(128, 'a'));
    // The prefix store:: avoids the test slot of the same name. The file is renamed with its
    // content intact, and the search for a name that is absent returns false and creates nothing.
    QVERIFY(store::findFileFixCase(folder, QStringLiteral("autonoom.bst")));
    QCOMPARE(readFile(folder + QStringLiteral("autonoom.bst")), QByteArray(128, 'a'));
    QVERIFY(!QFile::exists(folder + QStringLiteral("AUTONOOM.BST")));
    QVERIFY(!store::findFileFixCase(folder, QStringLiteral("asleutel.bst")));
    // ensureDataFile keeps a found file and creates a missing one with its first record.
    QVERIFY(ensureDataFile(folder, QStringLiteral("autonoom.bst"), defaultReader(QDate(2026, 12, 18))));
    QCOMPARE(readFile(folder + QStringLiteral("autonoom.bst")), QByteArray(128, 'a'));
    QVERIFY(ensureDataFile(folder, QStringLiteral("asleutel.bst"), SleutelRecord()));
    QCOMPARE(readFile(folder + QStringLiteral("asleutel.bst")), QByteArray(512, '\0'));
}

// A name typed by the user becomes one folder level below the data folder, so anything that could
// lead elsewhere is refused: separators of both kinds, the two dot names and a drive prefix.
// Control characters are refused too. Surrounding blanks and an empty name are accepted.
void TestStore::folderNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "kantoor" << true;
    QTest::newRow("blanks around") << "  Kantoor " << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("inner blank") << "hal 2" << true;
    QTest::newRow("dotdot") << ".." << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("absolute") << "/etc" << false;
    QTest::newRow("drive") << "C:temp" << false;
    QTest::newRow("control") << QStringLiteral("a\tb") << false;
    QTest::newRow("zero byte") << QString(QChar(0)) + QStringLiteral("x") << false;
}

void TestStore::folderNames() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(checkFolderName(name).isOk(), accepted);
    Folders folders(QStringLiteral("/srv/torvane"));
    // dataDir applies the same rule and returns an empty path for a refused name, so callers must
    // test for that before they append a file name. An accepted empty name still gives a path, but
    // the next check leaves it out.
    QCOMPARE(folders.dataDir(name).isEmpty(), !accepted);
    if (accepted && !name.trimmed().isEmpty())
        QVERIFY(folders.dataDir(name).startsWith(QStringLiteral("/srv/torvane/bestanden/")));
}

// The path is built as text, trimmed, in lower case and ending in a slash, so that file names can
// be appended directly. The base folder here need not exist; creating a folder is left to
// ensureSubFolder, which applies the lower case as well.
void TestStore::dataDirLowerCase() {
    Folders folders(QStringLiteral("/srv/torvane"));
    QCOMPARE(folders.baseDir(), QStringLiteral("/srv/torvane/bestanden/"));
    QCOMPARE(folders.dataDir(QStringLiteral("  Kantoor ")), QStringLiteral("/srv/torvane/bestanden/kantoor/"));
    QTemporaryDir dir;
    QVERIFY(ensureSubFolder(dir.path() + u'/', QStringLiteral("Kantoor")));
    QVERIFY(QDir(dir.filePath(QStringLiteral("kantoor"))).exists());
    QVERIFY(!ensureSubFolder(dir.path() + u'/', QStringLiteral("../x")));
}

// The index is the reader number less one: the byte is index / 8 and the bit is index % 8, lowest
// bit first. Reader 10 has index 9, so byte 1 and mask 0x02; reader 128 is the top bit of the last
// byte.
void TestStore::bitFind_data() {
    QTest::addColumn<int>("reader");
    QTest::addColumn<int>("byteIndex");
    QTest::addColumn<int>("mask");
    QTest::newRow("1") << 1 << 0 << 0x01;
    QTest::newRow("8") << 8 << 0 << 0x80;
    QTest::newRow("9") << 9 << 1 << 0x01;
    QTest::newRow("10") << 10 << 1 << 0x02;
    QTest::newRow("128") << 128 << 15 << 0x80;
}

void TestStore::bitFind() {
    QFETCH(int, reader);
    QFETCH(int, byteIndex);
    QFETCH(int, mask);
    QByteArray set(16, '\0');
    // Mode 1 sets the bit and mode 2 clears it. The mode is passed by reference and can come back
    // changed, so it is assigned again before each call.
    int mode = 1;
    BitFind(set, reader - 1, mode);
    QByteArray want(16, '\0');
    want[byteIndex] = char(mask);
    QCOMPARE(set, want);
    mode = 1;
    BitFind(set, reader - 1, mode); // setting a set bit changes nothing
    QCOMPARE(set, want);
    mode = 2;
    BitFind(set, reader - 1, mode);
    QCOMPARE(set, QByteArray(16, '\0'));
    mode = 2;
    BitFind(set, reader - 1, mode);
    QCOMPARE(set, QByteArray(16, '\0'));
}

void TestStore::bitFindTestMode() {
    QByteArray set(16, char(0xFF));
    // 0xFD is 1111 1101, so in byte 1 only the second bit is clear, which is index 9. Testing it
    // gives mode 0, while index 8, whose bit is set, gives 3. The 7 passed in shows that the
    // answer replaces the mode.
    set[1] = char(0xFD);
    int mode = 0;
    BitFind(set, 9, mode);
    QCOMPARE(mode, 0);
    mode = 7;
    BitFind(set, 8, mode);
    QCOMPARE(mode, 3);
    mode = 1;
    // Index 128 would fall in byte 16, just past the set. The call must not lengthen the set,
    // since it has a fixed place of 16 bytes in the record.
    BitFind(set, 128, mode); // reader 129 has no bit
    QCOMPARE(set.size(), 16);
    QVERIFY(!hasBit(set, 128));
}

// Access bits are tied to reader numbers, so when a reader is removed the bits of all later
// readers must move down by one in both sets of each holder. If they stayed, holders would get
// access to the wrong doors.
void TestStore::deleteReaderShiftsAccessBits() {
    QTemporaryDir dir;
    const QString data = dir.path() + u'/';
    QByteArray readers;
    for (int i = 1; i <= 4; ++i)
        readers.append(QByteArray(128, char('0' + i)));
    writeFile(data + QStringLiteral("autonoom.bst"), readers);
    // Holder 1 may open readers 1 and 3, holder 2 reader 4 (second set) and 128.
    SleutelRecord a, b;
    a.setToegang1(QByteArray("\x05", 1) + QByteArray(15, '\0'));
    b.setToegang2(QByteArray("\x08", 1) + QByteArray(14, '\0') + QByteArray("\x80", 1));
    writeFile(data + QStringLiteral("asleutel.bst"), a.bytes() + b.bytes());
    QVERIFY(deleteReader(data, 2));
    QCOMPARE(readFile(data + QStringLiteral("autonoom.bst")).size(), 3 * 128);
    QCOMPARE(readFile(data + QStringLiteral("tmp.bst")), readers);
    const QByteArray holders = readFile(data + QStringLiteral("asleutel.bst"));
    SleutelRecord a2, b2;
    a2.setBytes(holders.mid(0, 512));
    b2.setBytes(holders.mid(512, 512));
    // Old reader 3 is now 2 and keeps holder 1; old reader 4 is now 3 and keeps holder 2.
    QCOMPARE(a2.Toegang1(), QByteArray("\x03", 1) + QByteArray(15, '\0'));
    // 0x08 for reader 4 becomes 0x04, and 0x80 in the last byte, reader 128, becomes 0x40, reader
    // 127. Nothing moves into the top bit.
    QCOMPARE(b2.Toegang2(), QByteArray("\x04", 1) + QByteArray(14, '\0') + QByteArray("\x40", 1));
    QCOMPARE(a2.raw(0, 291), a.raw(0, 291));
}

// Only the code, the date as day-month-year with two digits, the padded name and a blank at offset
// 60 are filled in. All other bytes stay zero, so a change to the default of any other field fails
// here.
void TestStore::defaultReaderBytes() {
    const AutonoomRecord r = defaultReader(QDate(2008, 4, 7));
    QByteArray want(128, '\0');
    want.replace(0, 6, "000000");
    want.replace(14, 8, "07-04-08");
    want.replace(34, 20, QByteArray("nieuwe lezer").leftJustified(20, ' '));
    want[60] = ' ';
    QCOMPARE(r.bytes(), want);
}

// Conversion takes the number at the start of the text and ignores what follows. Text without a
// number gives 0 and not an error, so a caller cannot tell "abc" from "0".
void TestStore::textValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("leading blank") << " 7" << 7.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("trailing text") << "12ab" << 12.0;
    QTest::newRow("negative") << "-3" << -3.0;
    QTest::newRow("decimal") << "2.5" << 2.5;
    QTest::newRow("no number") << "abc" << 0.0;
}

void TestStore::textValues() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(textValue(text), value);
}

void TestStore::lowerBytesFoldEveryLetterOfTheCodePage() {
    QByteArray bytes;
    QVERIFY(lowerBytes(QStringLiteral("AbZ ÀÉÖŠŒŽŸ 1;"), &bytes));
    QCOMPARE(bytes, encodeText(QStringLiteral("abz àéöšœžÿ 1;")));
    // The distance between capital and small letter varies in this code page: 0x10 for Š, 0x20 for
    // A to Z. Adding 0x20 to the whole range from 0xC0 to 0xDF would turn × into ÷ and ß into ÿ,
    // so those two must stay as they are.
    QCOMPARE(lowerByte(quint8(0x8A)), quint8(0x9A)); // Š -> š
    QCOMPARE(lowerByte(quint8(0xDF)), quint8(0xDF)); // ß has no capital here
    QCOMPARE(lowerByte(quint8(0xD7)), quint8(0xD7)); // × is no letter
    // Unlike encodeText, which puts in a "?", lowerBytes reports failure for a character outside
    // the code page.
    QVERIFY(!lowerBytes(QStringLiteral("a\u4E00"), &bytes));
}

QTEST_GUILESS_MAIN(TestStore)
#include "TestStore.moc"
