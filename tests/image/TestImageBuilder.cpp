/*
 * Checks how a reader's image is built from the reader and key-holder files, and how a stored
 * image is turned into the 512 bytes for a key. Each test writes its input files into a fresh data
 * folder, calls the builder or loader, and reads the files back. An image file holds 1024
 * characters, two for each byte: 8 header bytes, 503 bytes of key list and a check byte. Readers
 * and key holders are numbered from 1, while the bits of an access set count from 0, so reader n
 * is bit n - 1.
 */
#include "ImageTests.h"
#include "TestSupport.h"
#include "image/ImageBuilder.h"
#include "site/Operations.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/Records.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace store;
using site::buildImage;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Takes the whole file content, so the getters below pick their fields out of the stored
// characters and not out of anything the builder returned.
HexRecord hexRecordOf(const QByteArray& file) {
    HexRecord h;
    h.setBytes(file);
    return h;
}

} // namespace

class TestImageBuilder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void image_data();
    void image();
    void headerFields_data();
    void headerFields();
    void keyCountStoredRestKept();
    void cutAt251Keys();
    void selectionOfAllReaders();
    void refusals_data();
    void refusals();
    void imageFileTailKept();
    void keyImageCrc();
    void keyImageRefusals_data();
    void keyImageRefusals();

private:
    DataFolder m_folder;
};

// Qt Test runs this before each test function and before each data row, so no row sees the image
// or the key counts of the row before it.
void TestImageBuilder::init() {
    m_folder.reset();
}

void TestImageBuilder::image_data() {
    QTest::addColumn<QByteArray>("holders");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("keyList"); // without the padding blanks
    // The 1-based place of the second list's first key, in hexadecimal: the length of the first
    // list plus 1. It is "FF" when the first list is empty, even if the second one has keys.
    QTest::addColumn<QString>("secondStart");
    QTest::addColumn<int>("count");

    QTest::newRow("no keys") << holder("1", "1111000000", {}, {}) << 1 << ""
                             << "FF" << 0;
    QTest::newRow("no key holders") << QByteArray() << 1 << ""
                                    << "FF" << 0;
    // One byte short of a record, so there is no complete key holder, and the code and access bits
    // in it do not count.
    QTest::newRow("short key-holder file") << holder("1", "1111000000", {1}, {1}).left(511) << 1 << ""
                                           << "FF" << 0;
    QTest::newRow("only second list") << holder("1", "AAAA000000", {}, {2}) + holder("0", "BBBB000000", {}, {2}) << 2
                                      << "AAAABBBB"
                                      << "FF" << 2;
    // Holder 2 is in both lists and its key is written twice. The first list is holders 1, 2 and
    // 3, the second 2 and 4, so the second starts at place 3 + 1 = 4 and the count is 3 + 2 = 5.
    QTest::newRow("three first, two second")
        << holder("1", "0001000000", {3}, {}) + holder("1", "0002000000", {3}, {3}) +
               holder("1", "0003000000", {3}, {}) + holder("0", "0004000000", {}, {3})
        << 3
        << "000100020003"
           "00020004"
        << "04" << 5;
    // Toegang1 counts for a valid holder only, Toegang2 whatever Geldig says. The same bits on a
    // valid holder would give two keys.
    QTest::newRow("invalid holder goes to the second list only") << holder("0", "CCCC000000", {1}, {1}) << 1 << "CCCC"
                                                                 << "FF" << 1;
    QTest::newRow("invalid holder with first bit only") << holder("0", "CCCC000000", {1}, {}) << 1 << ""
                                                        << "FF" << 0;
    QTest::newRow("valid, blank code") << holder("1", "          ", {1}, {1}) << 1 << ""
                                       << "FF" << 0;
    // A code counts as a key only when its first four characters are free of blanks at both ends.
    // These three are passed over as having no key; they are not an error.
    QTest::newRow("three characters captured, leading blank") << holder("1", " ABC      ", {1}, {1}) << 1 << ""
                                                              << "FF" << 0;
    QTest::newRow("three characters captured, trailing blank") << holder("1", "ABC       ", {1}, {1}) << 1 << ""
                                                               << "FF" << 0;
    QTest::newRow("one in both, one second only")
        << holder("1", "1234560000", {1}, {1}) + holder("0", "ABCD000000", {}, {1}) << 1
        << "1234"
           "1234ABCD"
        << "02" << 3;
    // The neighbours 9 and 11 catch a bit that is off by one, and reader 2 catches a lost byte
    // number: it is bit 1 of byte 0, where reader 10 is bit 1 of byte 1.
    QTest::newRow("reader 10 is bit 1 of byte 1")
        << holder("1", "0009000000", {9}, {9}) + holder("1", "0010000000", {10}, {}) +
               holder("1", "0011000000", {11}, {}) + holder("1", "0002000000", {2}, {2})
        << 10 << "0010"
        << "02" << 1;
    QTest::newRow("reader 128 is bit 7 of byte 15") << holder("1", "0128000000", {128}, {}) << 128 << "0128"
                                                    << "02" << 1;
    // Zero bytes as a code would be refused for a holder with access. Here the first record has no
    // access bit, so its code is not looked at.
    QTest::newRow("unfilled holder without access is ignored")
        << QByteArray(512, '\0') + holder("1", "EEEE", {1}, {}) << 1 << "EEEE"
        << "02" << 1;
}

// The one-pass selection of every reader against a plain reading of the rules, holder by holder,
// and against the images the builder writes; readers on both sides of every byte boundary.
void TestImageBuilder::selectionOfAllReaders() {
    // A fixed seed gives the same 300 key holders on every run, so a failure can be repeated.
    QRandomGenerator random(1504);
    QByteArray holders;
    // Three codes with a usable start, one of them in lower case, and three that count as no key.
    // The bad code below fails on its first pair, "G1".
    const char* codes[] = {"1A2B000000", "          ", " ABC      ", "ABC       ", "00FF000000", "ab12000000"};
    const char* badCode = "G12F000000";
    for (int i = 0; i < 300; ++i) {
        QList<int> first, second;
        for (int n = 1; n <= 128; ++n) {
            if (random.bounded(3) == 0)
                first << n;
            if (random.bounded(5) == 0)
                second << n;
        }
        // Bad key codes are rare, so most readers keep lists to compare.
        const char* code = random.bounded(100) < 2 ? badCode : codes[random.bounded(6)];
        // Three holders in four are valid, so both outcomes of the Geldig rule occur for Toegang1.
        holders += holder(random.bounded(4) ? "1" : "0", code, first, second);
    }
    writeFile(m_folder.path(ReaderFileName), readerRecords(128));
    writeFile(m_folder.path(KeyHolderFileName), holders);
    // 200 readers are asked for, but an access set has 16 bytes, so the answer stops at 128.
    const std::vector<image::ReaderKeys> all = image::selectKeyLists(holders, 0, 200);
    QCOMPARE(int(all.size()), 128);
    const std::vector<int> counts = image::keyCounts(holders, 0, 200);
    QCOMPARE(int(counts.size()), 128);
    // A key holder's places, found without the lists, are its places in them.
    const auto placeIn = [](const std::vector<int>& list, int k) {
        // Gives the 0-based place, or -1 for a key holder that is not in the list, the same form
        // as the places compared below.
        const auto it = std::find(list.begin(), list.end(), k);
        return it == list.end() ? -1 : int(it - list.begin());
    };
    // Steps of 13 from 1 end exactly at 300 (1 + 23 * 13), so the first and the last key holder
    // are both among the 24 looked at.
    for (int k = 1; k <= 300; k += 13) {
        const std::vector<image::HolderPlace> places = image::holderPlaces(holders, k, 128);
        QCOMPARE(int(places.size()), 128);
        for (int r = 0; r < 128; ++r) {
            const image::ReaderKeys& keys = all[size_t(r)];
            QCOMPARE(places[size_t(r)].first, placeIn(keys.first, k));
            QCOMPARE(places[size_t(r)].second, placeIn(keys.second, k));
            QCOMPARE(places[size_t(r)].withoutKey, placeIn(keys.withoutKey, k) >= 0);
            QCOMPARE(places[size_t(r)].firstLength, int(keys.first.size()));
        }
    }
    for (int r = 0; r < 128; ++r) {
        std::vector<int> first, second, withoutKey;
        int bad = 0;
        // The plain reading stops at the first bad code. The lists then hold what was collected
        // before it, and the one-pass selection has to agree on those partial lists too.
        for (int i = 0; i < 300 && !bad; ++i) {
            SleutelRecord h;
            h.setBytes(holders.mid(i * 512, 512));
            const bool one = h.isValid() && hasBit(h.Toegang1(), r), two = hasBit(h.Toegang2(), r);
            if (!one && !two)
                continue;
            const QString e = h.SleutelCode().left(4);
            // This test has to come before the hexadecimal one: " ABC" has a blank in its first
            // pair and would otherwise be taken for a bad code instead of a missing key.
            if (e.trimmed().size() != 4)
                withoutKey.push_back(i + 1);
            else if (pairValue(e[0].toLatin1(), e[1].toLatin1()) < 0 || pairValue(e[2].toLatin1(), e[3].toLatin1()) < 0)
                bad = i + 1;
            else {
                if (one)
                    first.push_back(i + 1);
                if (two)
                    second.push_back(i + 1);
            }
        }
        const image::ReaderKeys& keys = all[size_t(r)];
        QCOMPARE(keys.first, first);
        QCOMPARE(keys.second, second);
        QCOMPARE(keys.withoutKey, withoutKey);
        QCOMPARE(keys.badHolder, bad);
        QCOMPARE(image::keyCount(holders, r), int(first.size() + second.size()));
        QCOMPARE(counts[size_t(r)], int(first.size() + second.size()));

        // The builder takes the reader number, from 1, where r is the bit number, from 0. Each
        // round replaces the image of the round before.
        const auto build = buildImage(m_folder.dir(), r + 1);
        QCOMPARE(build.status.isOk(), bad == 0);
        // A refused build writes no image, so the file still belongs to an earlier reader and must
        // not be compared.
        if (bad) {
            QVERIFY(build.status.message().startsWith(QStringLiteral("Sleutelhouder %1 ").arg(bad)));
            continue;
        }
        QString list;
        // First list, then second, each in file order. The code starts at byte 157 of a 512-byte
        // record, so that of holder 3 is at 2 * 512 + 157 = 1181. Its four characters are expected
        // just as the file holds them.
        for (const std::vector<int>* l : {&first, &second})
            for (int n : *l)
                list += QString::fromLatin1(holders.mid((n - 1) * 512 + 157, 4));
        QCOMPARE(hexRecordOf(readFile(m_folder.path(ImageFileName))).KeyList(),
                 list.left(HexRecord::KeyListWidth).leftJustified(HexRecord::KeyListWidth, u' '));
    }
}

void TestImageBuilder::image() {
    QFETCH(QByteArray, holders);
    QFETCH(int, n);
    QFETCH(QString, keyList);
    QFETCH(QString, secondStart);
    QFETCH(int, count);
    writeFile(m_folder.path(ReaderFileName), readerRecords(128));
    writeFile(m_folder.path(KeyHolderFileName), holders);

    const auto build = buildImage(m_folder.dir(), n);
    QVERIFY2(build.status.isOk(), qPrintable(build.status.message()));
    const HexRecord h = hexRecordOf(readFile(m_folder.path(ImageFileName)));
    QCOMPARE(h.KeyList(), keyList.leftJustified(HexRecord::KeyListWidth, u' '));
    QCOMPARE(h.SecondListStart(), secondStart);
    QCOMPARE(build.keyCount(), count);
    QCOMPARE(build.secondListStart, secondStart);
    AutonoomRecord r;
    r.setBytes(readFile(m_folder.path(ReaderFileName)).mid((n - 1) * 128, 128));
    // The count goes into the reader's own record as well, here record n of the 128.
    QCOMPARE(int(r.AantalSleutels()), count);

    // The byte image: the keys from byte 8 on, zeros after them.
    const QByteArray bytes = imageBytes(h.bytes());
    // Four characters are two bytes. A list of 5 keys is 20 characters, so it fills bytes 8 to 17
    // and leaves 503 - 10 = 493 zeros before the check byte.
    QCOMPARE(bytes.mid(8, keyList.size() / 2), QByteArray::fromHex(keyList.toLatin1()));
    QCOMPARE(bytes.mid(8 + keyList.size() / 2, 503 - keyList.size() / 2), QByteArray(503 - keyList.size() / 2, '\0'));
    QCOMPARE(quint8(bytes[5]), quint8(secondStart == QStringLiteral("FF") ? 0xFF : secondStart.toInt(nullptr, 16)));
}

void TestImageBuilder::headerFields_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("werking");
    QTest::addColumn<int>("relais");
    QTest::addColumn<QString>("readerCode");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QByteArray>("firstBytes"); // image bytes 0..7

    // The option and relay bytes take the low byte of the number: 18 is 12, and 300 is 012C, of
    // which 2C is left. A code of four digits is padded with blanks in the file and reads as 12 AB
    // 00 in the bytes.
    QTest::newRow("12AB") << "12AB" << 18 << 300 << "12AB  "
                          << "12"
                          << "2C" << QByteArray::fromHex("12AB000001FF122C");
    QTest::newRow("blank code") << "" << 2 << 5 << "000000"
                                << "02"
                                << "05" << QByteArray::fromHex("0000000001FF0205");
    QTest::newRow("six digits") << "A1B2C3" << 30 << 255 << "A1B2C3"
                                << "1E"
                                << "FF" << QByteArray::fromHex("A1B2C30001FF1EFF");
    // The low byte of -2 is FE, so a negative time is not refused.
    QTest::newRow("two digits, negative time") << "7F" << 0 << -2 << "7F    "
                                               << "00"
                                               << "FE" << QByteArray::fromHex("7F00000001FF00FE");
}

void TestImageBuilder::headerFields() {
    QFETCH(QString, code);
    QFETCH(int, werking);
    QFETCH(int, relais);
    QFETCH(QString, readerCode);
    QFETCH(QString, option);
    QFETCH(QString, relay);
    QFETCH(QByteArray, firstBytes);
    // No key holder is written in this test, so byte 5 of each expected start is FF.
    writeFile(m_folder.path(ReaderFileName), reader(code, quint8(werking), qint16(relais)));

    const auto build = buildImage(m_folder.dir(), 1);
    QVERIFY2(build.status.isOk(), qPrintable(build.status.message()));
    const QByteArray file = readFile(m_folder.path(ImageFileName));
    QCOMPARE(file.size(), HexRecord::Length);
    const HexRecord h = hexRecordOf(file);
    QCOMPARE(h.ReaderCode(), readerCode);
    QCOMPARE(h.HeaderWord(), QStringLiteral("0001"));
    QCOMPARE(h.OptionByte(), option);
    QCOMPARE(h.RelayTime(), relay);
    QCOMPARE(h.CheckByte(), QStringLiteral("AA"));
    QCOMPARE(imageBytes(file).left(8), firstBytes);
    QCOMPARE(quint8(imageBytes(file)[511]), quint8(0xAA));
}

void TestImageBuilder::keyCountStoredRestKept() {
    QByteArray before = readerRecords(3);
    writeFile(m_folder.path(ReaderFileName), before);
    writeFile(m_folder.path(KeyHolderFileName), holder("1", "1234000000", {2}, {2}));
    QVERIFY(buildImage(m_folder.dir(), 2).status.isOk());
    const QByteArray after = readFile(m_folder.path(ReaderFileName));
    // The one holder is in both lists of reader 2, which counts as two keys. Record 2 starts at
    // byte 128 and its count is at 58 in it; comparing whole files then proves that no other byte
    // has moved.
    before[128 + 58] = 2; // AantalSleutels of record 2, little-endian
    before[128 + 59] = 0;
    QCOMPARE(after, before);
}

void TestImageBuilder::cutAt251Keys() {
    writeFile(m_folder.path(ReaderFileName), readerRecords(1));
    // The key list is 1006 characters, room for 251 keys of 4 and half of another. 252 keys are
    // thus cut in the image, but the count reported and stored stays 252.
    writeFile(m_folder.path(KeyHolderFileName), manyHolders(252, 1));
    const auto build = buildImage(m_folder.dir(), 1);
    QVERIFY(build.status.isOk());
    QVERIFY(build.keysCut());
    QCOMPARE(build.keyCount(), 252);
    QVERIFY(build.cutWarning().contains(QStringLiteral("251")));
    const HexRecord h = hexRecordOf(readFile(m_folder.path(ImageFileName)));
    QCOMPARE(h.KeyList().right(6), QStringLiteral("00FA00")); // key 251 (0x00FA) whole, key 252 (0x00FB) half
    QCOMPARE(h.KeyList().left(8), QStringLiteral("00000001"));
    QCOMPARE(h.SecondListStart(), QStringLiteral("FD")); // 252 + 1
    QCOMPARE(h.CheckByte(), QStringLiteral("AA"));
    AutonoomRecord r;
    r.setBytes(readFile(m_folder.path(ReaderFileName)));
    QCOMPARE(int(r.AantalSleutels()), 252);

    // 251 keys take 1004 of the 1006 characters, the largest number that is not cut.
    writeFile(m_folder.path(KeyHolderFileName), manyHolders(251, 1));
    QVERIFY(!buildImage(m_folder.dir(), 1).keysCut());
}

void TestImageBuilder::refusals_data() {
    QTest::addColumn<QByteArray>("readerFile");
    QTest::addColumn<QByteArray>("holders");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("mentions");

    const QByteArray ok = holder("1", "1234000000", {1}, {});
    QTest::newRow("odd code") << reader(QStringLiteral("A1F")) << ok << 1 << "\"A1F\"";
    QTest::newRow("five digits") << reader(QStringLiteral("12345")) << ok << 1 << "\"12345\"";
    QTest::newRow("not hexadecimal") << reader(QStringLiteral("12G4")) << ok << 1 << "\"12G4\"";
    QTest::newRow("inner blank") << reader(QStringLiteral("12 345")) << ok << 1 << "lezerkode";
    QTest::newRow("zero bytes as code") << QByteArray(128, '\0') << ok << 1 << "lezerkode";
    QByteArray unfilled(SleutelRecord::Length, '\0');
    // With its zero bytes this holder is not valid, so only a bit of the second list can bring it
    // in. Its zero characters are not blanks, so it is refused and not passed over as having no
    // key.
    unfilled[307] = 1; // given access to reader 1 in the matrix, never filled in
    QTest::newRow("unfilled holder with access") << reader(QStringLiteral("01")) << ok + unfilled + ok << 1
                                                 << "Sleutelhouder 2 heeft geen sleutelcode (leeg, nooit ingevuld)";
    QTest::newRow("unfilled holder: how to mend it")
        << reader(QStringLiteral("01")) << ok + unfilled << 1 << "Open deze sleutelhouder en druk op \"O.K.\"";
    QTest::newRow("bad entry in the second list")
        << reader(QStringLiteral("01")) << ok + ok + holder("0", "12X4000000", {}, {1}) << 1 << "Sleutelhouder 3";
    // The file does have a record 129, so the refusal comes from the 128 bits of an access set and
    // not from the length of the file.
    QTest::newRow("reader 129") << readerRecords(130) << holder("1", "1234000000", {}, {}) << 129 << "128";
    QTest::newRow("beyond the last reader") << readerRecords(3) << ok << 4 << "Lezer 4 bestaat niet";
    QTest::newRow("reader 0") << readerRecords(3) << ok << 0 << "Lezer 0 bestaat niet";
    QTest::newRow("no reader file") << QByteArray() << ok << 1 << "Lezer 1 bestaat niet";
}

void TestImageBuilder::refusals() {
    QFETCH(QByteArray, readerFile);
    QFETCH(QByteArray, holders);
    QFETCH(int, n);
    QFETCH(QString, mentions);
    // An empty array stands for no file at all; the check on the reader file further down then
    // expects nothing to have been created.
    if (!readerFile.isEmpty())
        writeFile(m_folder.path(ReaderFileName), readerFile);
    writeFile(m_folder.path(KeyHolderFileName), holders);
    // Old content that a build would have to overwrite. With it the checks below show that a
    // refusal comes before the first write, to the image as well as to the key count.
    const QByteArray oldImage = QByteArray(1024, 'E');
    writeFile(m_folder.path(ImageFileName), oldImage);

    const auto build = buildImage(m_folder.dir(), n);
    QVERIFY(!build.status.isOk());
    QVERIFY2(build.status.message().contains(mentions), qPrintable(build.status.message()));
    QCOMPARE(readFile(m_folder.path(ImageFileName)), oldImage);
    QCOMPARE(readFile(m_folder.path(ReaderFileName)), readerFile);
    QCOMPARE(readFile(m_folder.path(KeyHolderFileName)), holders);
}

void TestImageBuilder::imageFileTailKept() {
    writeFile(m_folder.path(ReaderFileName), readerRecords(1));
    // The file is four bytes longer than an image. Only the first 1024 characters are replaced, so
    // its length stays 1028.
    writeFile(m_folder.path(ImageFileName), QByteArray(1024, 'E') + "tail");
    QVERIFY(buildImage(m_folder.dir(), 1).status.isOk());
    const QByteArray file = readFile(m_folder.path(ImageFileName));
    QCOMPARE(file.size(), 1028);
    QCOMPARE(file.right(4), QByteArray("tail"));
    QCOMPARE(file.left(6), QByteArray("010203"));
}

void TestImageBuilder::keyImageCrc() {
    // Bytes 0..510 of an image; the CRC-8 of the whole 511 is computed bit by bit here.
    QByteArray chars = "123456000102"
                       "1E05" +
                       QByteArray("ABCD").leftJustified(1006, ' ') + "AA";
    writeFile(m_folder.path(ImageFileName), chars);
    QByteArray bytes;
    const auto s = image::loadKeyImage(m_folder.dir(), bytes);
    QVERIFY2(s.isOk(), qPrintable(s.message()));
    QCOMPARE(bytes.size(), 512);
    // Blank pairs become zero bytes, so after the 8 header bytes and one key the 501 bytes up to
    // 510 are zero.
    QCOMPARE(bytes.left(10), QByteArray::fromHex("1234560001021E05ABCD"));
    QCOMPARE(bytes.mid(10, 501), QByteArray(501, '\0'));
    quint8 crc = 0;
    // Takes the bits of each byte from the lowest up and shifts the remainder right, so the
    // polynomial is used in its reversed form, 8C. This is the CRC-8 of Dallas 1-Wire devices.
    for (int i = 0; i < 511; ++i)
        for (int bit = 0; bit < 8; ++bit) {
            const bool mix = ((crc ^ (quint8(bytes[i]) >> bit)) & 1) != 0;
            crc = quint8(crc >> 1) ^ (mix ? 0x8C : 0);
        }
    QCOMPARE(quint8(bytes[511]), crc);
    // The file has AA in this place. A CRC that happened to be AA could not show that the check
    // byte had been replaced.
    QVERIFY(crc != 0xAA);
}

void TestImageBuilder::keyImageRefusals_data() {
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<QString>("mentions");
    // Rows are made by spoiling this good file. A pair of blanks is allowed, while a digit with a
    // blank is not.
    const QByteArray good = QByteArray("000000").leftJustified(1022, ' ') + "AA";
    QTest::newRow("missing") << QByteArray() << "ontbreekt";
    QTest::newRow("short") << good.left(1023) << "te kort";
    QTest::newRow("digit and blank") << QByteArray("A1F ").leftJustified(1022, ' ') + "AA"
                                     << "teken 3 en 4";
    QTest::newRow("zero bytes") << QByteArray(1024, '\0') << "teken 1 en 2";
    // Index 1000 is character 1001, as the message counts from 1.
    QTest::newRow("letter") << good.left(1000) + "ZZ" + good.mid(1002) << "teken 1001 en 1002";
}

void TestImageBuilder::keyImageRefusals() {
    QFETCH(QByteArray, file);
    QFETCH(QString, mentions);
    if (!file.isEmpty())
        writeFile(m_folder.path(ImageFileName), file);
    QByteArray bytes;
    const auto s = image::loadKeyImage(m_folder.dir(), bytes);
    QVERIFY(!s.isOk());
    QVERIFY2(s.message().contains(mentions), qPrintable(s.message()));
    // The caller gets no partly converted image after a refusal.
    QVERIFY(bytes.isEmpty());
}

int runTestImageBuilder(int argc, char** argv) {
    TestImageBuilder t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestImageBuilder.moc"
