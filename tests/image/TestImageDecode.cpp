/*
 * Checks the way back from a programming image to readable fields and lists. A small key memory is
 * built by hand, rewritten in each form the decoder accepts, and then damaged in one place at a
 * time. Two kinds of failure are kept apart: content that is no image gives a failed status, while
 * a readable image with faults decodes and lists them in problems. The same cases go through the
 * "decode" command of the tool, and one test decodes what the builder wrote.
 */
#include "ImageTests.h"
#include "TestSupport.h"
#include "site/Operations.h"
#include "image/ImageBuilder.h"
#include "image/ImageDecode.h"
#include "onewire/Crc8.h"
#include "store/DataFiles.h"

#include <QTemporaryDir>
#include <QtTest>

using image::DecodedImage;
using Source = DecodedImage::Source;
using testsupport::writeFile;

namespace {

// The key memory of reader A1B2C3 ("Extern", "Tijd", relay time 5) with the first list 1A2B E1D2
// and the second list E1D2 AA99, built byte by byte, its last byte the CRC-8.
QByteArray keyMemory() {
    QByteArray b(512, '\0');
    // Byte 5 is 3: the second list starts at the third key, so the first list has two. The keys
    // take two bytes each from byte 8 on, and E1D2 appears once in each list.
    const quint8 head[] = {0xA1, 0xB2, 0xC3, 0x00, 0x01, 0x03, 0x1A, 0x05,
                           0x1A, 0x2B, 0xE1, 0xD2, 0xE1, 0xD2, 0xAA, 0x99};
    for (int i = 0; i < int(sizeof head); ++i)
        b[i] = char(head[i]);
    // The CRC covers bytes 0 to 510 and must be set after the others.
    b[511] = char(onewire::crc8(b.left(511)));
    return b;
}

// The same image as "autonoom.hex" writes it: pairs of digits, blanks after the keys, "AA" last.
QByteArray imageFile(const QByteArray& memory) {
    QByteArray chars = memory.left(8).toHex().toUpper();
    // Only bytes 8 to 15, the four keys of keyMemory(), are copied; later bytes would be lost. The
    // 32 digits are then followed by 990 blanks.
    chars += memory.mid(8, 8).toHex().toUpper();
    chars += QByteArray(1022 - chars.size(), ' ');
    return chars + "AA";
}

// What "torvane-tool keyimage" prints: 16 lines of 64 digits.
QByteArray pageLines(const QByteArray& memory) {
    QByteArray out;
    // Each line is 64 digits and a line end, 65 characters; the tests below use that to find a
    // line.
    for (int page = 0; page < 16; ++page)
        out += memory.mid(page * 32, 32).toHex().toUpper() + '\n';
    return out;
}

// Repairs the last byte of a changed memory, so that the change itself is the only fault left to
// report.
QByteArray withCrc(QByteArray memory) {
    memory[511] = char(onewire::crc8(memory.left(511)));
    return memory;
}

} // namespace

// As in the builder's test, each _data function supplies the rows of the test named after it. The
// tests share no files or members.
class TestImageDecode : public QObject {
    Q_OBJECT
private slots:
    void goodImage_data();
    void goodImage();
    void faults_data();
    void faults();
    void undefinedPairsNamed();
    void emptyFirstList();
    void fullList();
    void unreadable_data();
    void unreadable();
    void builderImageDecodes();
    void tool_data();
    void tool();
    void hexDumpAsMemory();
};

// One and the same image in each accepted form, with either line end and either case. The hex dump
// and the image file are both 1024 characters long, so the decoder has to tell them apart by
// content.
void TestImageDecode::goodImage_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("source");
    QTest::newRow("512-byte dump") << keyMemory() << int(Source::KeyMemory);
    QTest::newRow("keyimage lines") << pageLines(keyMemory()) << int(Source::KeyMemory);
    QTest::newRow("keyimage lines, CRLF") << pageLines(keyMemory()).replace("\n", "\r\n") << int(Source::KeyMemory);
    QTest::newRow("OWFS hex dump") << keyMemory().toHex().toUpper() + '\n' << int(Source::KeyMemory);
    QTest::newRow("OWFS hex dump, lower case, CRLF") << keyMemory().toHex() + "\r\n" << int(Source::KeyMemory);
    QTest::newRow("OWFS hex dump, no line end") << keyMemory().toHex() << int(Source::KeyMemory);
    QTest::newRow("autonoom.hex") << imageFile(keyMemory()) << int(Source::ImageFile);
    QTest::newRow("autonoom.hex, lower case") << imageFile(keyMemory()).toLower() << int(Source::ImageFile);
}

// Whatever the form, the decoded fields must be equal; only source may differ.
void TestImageDecode::goodImage() {
    QFETCH(QByteArray, content);
    QFETCH(int, source);
    DecodedImage d;
    QVERIFY(image::decodeImageData(content, d).isOk());
    QCOMPARE(int(d.source), source);
    QCOMPARE(d.problems, QStringList());
    QCOMPARE(d.readerCode, QStringLiteral("A1B2C3"));
    QCOMPARE(d.headerWord, 1);
    QCOMPARE(d.ledText(), QStringLiteral("Extern"));
    QCOMPARE(d.relaisText(), QStringLiteral("Tijd"));
    QCOMPARE(d.relayTime, 5);
    QCOMPARE(d.firstList, (QStringList{QStringLiteral("1A2B"), QStringLiteral("E1D2")}));
    QCOMPARE(d.secondList, (QStringList{QStringLiteral("E1D2"), QStringLiteral("AA99")}));
    // crc is the value computed over the bytes and not the last byte itself, so it is the same for
    // an image file, which ends in AA.
    QCOMPARE(d.crc, int(quint8(keyMemory()[511])));
    // What counts as right depends on the source: the CRC-8 in a key memory, AA in an image file.
    QVERIFY(d.lastByteRight());
    const QStringList lines = image::describeImage(d);
    QVERIFY(lines.contains(QStringLiteral("Werking: 0x1A (LED Extern, relais Tijd)")));
    QVERIFY(lines.contains(QStringLiteral("    1A2B E1D2")));
    QVERIFY(lines.filter(QStringLiteral("FOUT")).isEmpty());
}

// Each row carries a single fault. Changes to a key memory go through withCrc() unless the CRC
// itself is the subject.
void TestImageDecode::faults_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");

    QByteArray crc = keyMemory();
    crc[511] = char(quint8(crc[511]) ^ 0x01);
    QTest::newRow("wrong CRC") << crc << QStringLiteral("Byte 511 is");
    QTest::newRow("wrong CRC, lines") << pageLines(crc) << QStringLiteral("de CRC-8 van de bytes 0 tot en met 510");
    QByteArray changed = keyMemory();
    changed[200] = 0x01; // a byte changed after the CRC was taken
    QTest::newRow("byte changed") << changed << QStringLiteral("beschadigd");

    QByteArray pair = imageFile(keyMemory());
    // Index 5 is the second digit of the third pair, so characters 5 and 6, counted from 1, are "C
    // " and belong to byte 2.
    pair[5] = ' '; // a five-digit reader code leaves "3 "
    QTest::newRow("undefined pair") << pair << QStringLiteral("Teken 5 en 6 (\"C \", byte 2) vormen geen byte");
    QByteArray letter = imageFile(keyMemory());
    // Index 20 is the first character of byte 10, reported as characters 21 and 22.
    letter[20] = 'G';
    QTest::newRow("non-hex letter") << letter << QStringLiteral("Teken 21 en 22");

    QByteArray past = keyMemory();
    past[5] = 0x06; // five entries in the first list, but only four keys
    QTest::newRow("second list past the keys")
        << withCrc(past) << QStringLiteral("bij sleutel 6, maar het beeld bevat maar 4");
    QByteArray zero = keyMemory();
    // Keys are numbered from 1, so 0 can't be the start of a list.
    zero[5] = 0x00;
    QTest::newRow("second list at 0") << withCrc(zero) << QStringLiteral("Byte 5");
    QByteArray header = keyMemory();
    header[4] = 0x02;
    QTest::newRow("header") << withCrc(header) << QStringLiteral("0002 in plaats van 0001");
    QByteArray check = imageFile(keyMemory());
    check[1023] = 'B';
    QTest::newRow("check byte") << check << QStringLiteral("CheckByte) is AB");
}

void TestImageDecode::faults() {
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    DecodedImage d;
    // The status is good although the image has a fault; callers must look at problems as well.
    QVERIFY(image::decodeImageData(content, d).isOk());
    // Exactly one: a fault must not draw further messages after it.
    QCOMPARE(d.problems.size(), 1);
    QVERIFY2(d.problems.first().contains(problem), qPrintable(d.problems.first()));
    QCOMPARE(image::describeImage(d).filter(QStringLiteral("FOUT: ")).size(), 1);
}

void TestImageDecode::undefinedPairsNamed() {
    QByteArray chars = imageFile(keyMemory());
    // Spoils the first digit of bytes 100 to 119, which gives 20 pairs without a value.
    for (int i = 100; i < 120; ++i)
        chars[2 * i] = '?';
    DecodedImage d;
    QVERIFY(image::decodeImageData(chars, d).isOk());
    QCOMPARE(d.undefinedPairs.size(), 20);
    QCOMPARE(d.undefinedPairs.first(), 100);
    QCOMPARE(d.problems.size(), 9); // eight named, the rest counted
    // 20 pairs less the 8 that are named leaves 12 for the closing message.
    QVERIFY(d.problems.last().contains(QStringLiteral("12")));
    // A pair without a value is read as zero, so later bytes keep their places.
    QCOMPARE(d.bytes[100], '\0');
}

void TestImageDecode::emptyFirstList() {
    QByteArray b = keyMemory();
    // FF means that there is no first list, so the four keys move to the second. It is not taken
    // as a start past the end of the keys.
    b[5] = char(0xFF);
    DecodedImage d = image::decodeImage(withCrc(b), Source::KeyMemory);
    QCOMPARE(d.problems, QStringList());
    QVERIFY(d.firstList.isEmpty());
    QCOMPARE(d.secondList.size(), 4);
    QVERIFY(image::describeImage(d).contains(QStringLiteral("Eerste lijst: leeg")));
}

// 252 first-list keys: 251 whole entries and the first byte of the 252nd in byte 510.
void TestImageDecode::fullList() {
    QByteArray b(512, '\0');
    b[4] = 0x01;
    b[5] = char(0xFD); // 252 + 1, as two hexadecimal digits
    // Bytes 8 to 510 are 503 bytes: 251 keys and one byte over. Zeros would read as unused space,
    // so each byte gets a value.
    for (int i = 8; i <= 510; ++i)
        b[i] = char(0x11);
    DecodedImage d = image::decodeImage(withCrc(b), Source::KeyMemory);
    QVERIFY(d.halfKey);
    QCOMPARE(d.firstList.size(), 251);
    QVERIFY(d.secondList.isEmpty());
    // The start in byte 5 is 253, which implies 252 keys before it, while 251 are whole.
    QCOMPARE(d.problems.size(), 1); // the first list cannot hold the 252nd key
    QVERIFY(image::describeImage(d).contains(QStringLiteral("Byte 510: 11, de eerste helft van een 252e sleutel")));
}

void TestImageDecode::unreadable_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("niet 0 byte(s)");
    QTest::newRow("a reader file") << QByteArray(128, 'x') << QStringLiteral("niet 128 byte(s)");
    // Fifteen complete lines of 65 characters. The message speaks of lines instead of bytes,
    // because the content was recognised as lines.
    QTest::newRow("15 lines") << pageLines(keyMemory()).left(15 * 65) << QStringLiteral("15 regel(s)");
    QByteArray bad = pageLines(keyMemory());
    bad[65 * 3 + 10] = 'Z';
    QTest::newRow("bad line") << bad << QStringLiteral("regel 4");
    QTest::newRow("short image file") << imageFile(keyMemory()).left(1000) << QStringLiteral("niet 1000 byte(s)");
}

// Content that can't be read must fail with a message that gives the size or place found.
void TestImageDecode::unreadable() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    DecodedImage d;
    const store::Status s = image::decodeImageData(content, d);
    QVERIFY(!s);
    QVERIFY2(s.message().contains(message), qPrintable(s.message()));
}

// What the builder writes and the key receives decodes to the builder's lists.
void TestImageDecode::builderImageDecodes() {
    QTemporaryDir dir;
    const QString data = dir.path() + u'/';
    writeFile(data + store::ReaderFileName, reader(QStringLiteral("12AB"), 14, 300));
    // The second holder is invalid, so despite both access bits ABCD may appear only in the second
    // list. The third is valid and appears in both.
    writeFile(data + store::KeyHolderFileName, holder("1", "1234000000", {1}, {}) +
                                                   holder("0", "ABCD000000", {1}, {1}) +
                                                   holder("1", "5678000000", {1}, {1}));
    QVERIFY(site::buildImage(data, 1).status.isOk());
    QByteArray memory;
    // Turns the file into what a key holds, with the CRC-8 in the last byte.
    QVERIFY(image::loadKeyImage(data, memory).isOk());
    const DecodedImage d = image::decodeImage(memory, Source::KeyMemory);
    QCOMPARE(d.problems, QStringList());
    QCOMPARE(d.readerCode, QStringLiteral("12AB00"));
    QCOMPARE(d.ledText(), QStringLiteral("Extern Invers"));
    QCOMPARE(d.relaisText(), QStringLiteral("Houd"));
    // 300 is 0x012C, of which the image keeps the low byte.
    QCOMPARE(d.relayTime, 0x2C);
    QCOMPARE(d.firstList, (QStringList{QStringLiteral("1234"), QStringLiteral("5678")}));
    QCOMPARE(d.secondList, (QStringList{QStringLiteral("ABCD"), QStringLiteral("5678")}));

    DecodedImage file;
    QVERIFY(image::decodeImageFile(data + store::ImageFileName, file).isOk());
    QCOMPARE(file.problems, QStringList());
    // The file ends in AA, yet the CRC computed from it must match the one loadKeyImage() stored.
    QCOMPARE(file.crc, int(quint8(memory[511])));
}

// The exit code is 0 only for an image without faults. A faulty image and unreadable content both
// give 1 and differ in what is printed.
void TestImageDecode::tool_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected"); // on stdout, or on stderr when the code is 1 without a decoding
    // The %1 stays in the text until tool() fills in the computed CRC.
    QTest::newRow("good dump") << keyMemory() << 0 << QStringLiteral("Byte 511: %1, de juiste CRC-8");
    QByteArray crc = keyMemory();
    crc[511] = 0;
    QTest::newRow("wrong CRC") << pageLines(crc) << 1 << QStringLiteral("FOUT: Byte 511 is 00");
    QByteArray pair = imageFile(keyMemory());
    pair[0] = ' ';
    QTest::newRow("undefined pair") << pair << 1 << QStringLiteral("FOUT: Teken 1 en 2");
    QTest::newRow("unreadable") << QByteArray("hallo") << 1 << QStringLiteral("geen programmeerbeeld");
}

void TestImageDecode::tool() {
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dump"));
    writeFile(path, content);
    const ToolRun run = runTool({QStringLiteral("decode"), path});
    QCOMPARE(run.code, code);
    const QString crc = QStringLiteral("%1").arg(quint8(keyMemory()[511]), 2, 16, QChar(u'0')).toUpper();
    if (expected.contains(QStringLiteral("%1")))
        expected = expected.arg(crc);
    // Output and errors are searched together, since the row does not say where its text appears.
    QVERIFY2((run.out + run.err).contains(expected), qPrintable(run.out + run.err));

    // A wrong number of paths is a usage error, code 2; a file that isn't there is a failed
    // decoding, code 1.
    QCOMPARE(runTool({QStringLiteral("decode")}).code, 2);
    QCOMPARE(runTool({QStringLiteral("decode"), path, path}).code, 2);
    QCOMPARE(runTool({QStringLiteral("decode"), dir.filePath(QStringLiteral("missing"))}).code, 1);
}

// A line of 1024 digits whose last byte is not the CRC-8 reads as an autonoom.hex, unless --memory
// says it is a key's memory; --memory refuses what is no key memory at all.
void TestImageDecode::hexDumpAsMemory() {
    QByteArray memory = keyMemory();
    // An XOR with a value other than zero is sure to change the byte, so the CRC can't be right by
    // chance.
    memory[511] = char(memory[511] ^ 0x5A);
    const QByteArray dump = memory.toHex().toUpper() + '\n';
    DecodedImage d;
    QVERIFY(image::decodeImageData(dump, d).isOk());
    QCOMPARE(d.source, Source::ImageFile);
    // The third argument settles the source. The wrong CRC is then reported as such, and the lists
    // can still be read.
    QVERIFY(image::decodeImageData(dump, d, true).isOk());
    QCOMPARE(d.source, Source::KeyMemory);
    QVERIFY(!d.lastByteRight());
    QCOMPARE(d.firstList, (QStringList{QStringLiteral("1A2B"), QStringLiteral("E1D2")}));
    // The blanks after the keys can't occur in a dump of a memory, so this is refused instead of
    // read as zeros.
    const store::Status refused = image::decodeImageData(imageFile(keyMemory()), d, true);
    QVERIFY2(!refused && refused.message().contains(QStringLiteral("geen sleutelinhoud")),
             qPrintable(refused.message()));
    QVERIFY(image::decodeImageData(pageLines(keyMemory()), d, true).isOk()); // the other forms of key memory stay

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memory"));
    writeFile(path, dump);
    const ToolRun run = runTool({QStringLiteral("decode"), path, QStringLiteral("--memory")});
    // The decoding is printed in full, but the wrong CRC still makes the command fail.
    QCOMPARE(run.code, 1);
    QVERIFY2(run.out.contains(QStringLiteral("Inhoud van een Programmeersleutel")) &&
                 run.out.contains(QStringLiteral("NIET de juiste CRC-8")),
             qPrintable(run.out + run.err));
    // With the right CRC the dump is recognised without the option.
    writeFile(path, keyMemory().toHex() + '\n');
    QCOMPARE(runTool({QStringLiteral("decode"), path}).code, 0);
}

// Called by main() under the name of the class; a result other than 0 means that a test failed.
int runTestImageDecode(int argc, char** argv) {
    TestImageDecode t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestImageDecode.moc"
