/*
 * Reads a programming image back into its fields, two key lists and a list of problems, and
 * describes it in lines of text. decodeImageFile reads the file, decodeImageData recognises its
 * form, and each accepted form is reduced to 512 bytes for decodeImage. Wrong values inside an
 * image do not refuse it: they are added to `problems`, and decoding goes on. The source, key
 * memory or image file, goes along because it decides what the last byte must be.
 */
#include "image/ImageDecode.h"

#include "onewire/Crc8.h"
#include "store/Records.h"
#include "store/SafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cctype>

namespace {
// Gives the free functions below a tr() with the translation context image::ImageDecode.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(image::ImageDecode)
};
} // namespace

namespace image {
namespace {

using store::Status;

constexpr int ImageSize = store::HexRecord::ImageSize;
// Where a field of autonoom.hex lands in the image: two characters make one byte.
consteval int imageByte(std::string_view field) {
    // Being consteval, the places are worked out during compilation from the record's own layout.
    // A field at character 6 starts at byte 3.
    return store::HexRecord::field(field).offset / 2;
}
constexpr int HeaderByte = imageByte("HeaderWord");           // 3 and 4
constexpr int SecondListByte = imageByte("SecondListStart");  // 5
constexpr int OptionByte = imageByte("OptionByte");           // 6
constexpr int RelayByte = imageByte("RelayTime");             // 7
constexpr int KeyListStart = imageByte("KeyList");            // 8
constexpr int WholeKeys = store::HexRecord::KeyListWidth / 4; // 251: bytes 8 to 509
constexpr int HalfKeyByte = imageByte("CheckByte") - 1;       // 510 holds half a key at most
constexpr int CheckByte = 0xAA;
constexpr int EntriesPerLine = 12;
constexpr int PairsNamed = 8; // undefined pairs named one by one; the rest are counted

QString hex2(int value) {
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QChar(u'0')).toUpper();
}

// `key` counts from 0: key 0 is bytes 8 and 9, key 2 is bytes 12 and 13.
QString entry(const QByteArray& bytes, int key) {
    return QString::fromLatin1(bytes.mid(KeyListStart + 2 * key, 2).toHex().toUpper());
}

// The number of keys in the list: up to the last entry that is not 0000. A 252nd half key
// means the list is full.
int keysInList(const QByteArray& bytes, bool halfKey) {
    if (halfKey)
        return WholeKeys;
    // Searches from the end, so an entry 0000 between other keys still counts: 1A2B, 0000, 3C4D
    // and then zeros is three keys.
    for (int key = WholeKeys - 1; key >= 0; --key)
        if (bytes[KeyListStart + 2 * key] != '\0' || bytes[KeyListStart + 2 * key + 1] != '\0')
            return key + 1;
    return 0;
}

// Splits the keys over the two lists at byte 5, and says when byte 5 cannot be right.
void splitLists(DecodedImage& d) {
    // Needs `bytes`, `halfKey` and `secondListStart`, so decodeImage must set these before it
    // calls here.
    const int keys = keysInList(d.bytes, d.halfKey);
    int first = 0;
    // With 00 `first` stays 0, so all keys are shown in the second list.
    if (d.secondListStart == 0) {
        d.problems << Text::tr("Byte 5 (begin van de tweede lijst) is 00: een begin telt vanaf 01, of is FF "
                               "bij een lege eerste lijst.");
    } else if (d.secondListStart != 0xFF) {
        // Byte 5 is the entry number, from 1, where the second list starts: 04 means three keys in
        // the first list.
        first = d.secondListStart - 1;
        // A start just past the last key is right and means an empty second list. With three keys,
        // 04 is accepted; 06 would give five first keys, so it is reported and cut to three.
        if (first > keys) {
            d.problems << Text::tr("De tweede lijst begint volgens byte 5 bij sleutel %1, maar het beeld bevat "
                                   "maar %2 sleutel(s).")
                              .arg(d.secondListStart)
                              .arg(keys);
            first = keys;
        }
    }
    for (int key = 0; key < keys; ++key)
        (key < first ? d.firstList : d.secondList) << entry(d.bytes, key);
}

void checkLastByte(DecodedImage& d) {
    if (d.lastByteRight())
        return;
    // In a key's memory a wrong last byte means that the content does not match its CRC-8; in an
    // image file it only differs from the fixed AA.
    if (d.source == DecodedImage::Source::KeyMemory)
        d.problems << Text::tr("Byte 511 is %1, maar de CRC-8 van de bytes 0 tot en met 510 is %2: de inhoud "
                               "van de sleutel is beschadigd of onvolledig.")
                          .arg(hex2(d.lastByte), hex2(d.crc));
    else
        d.problems << Text::tr("Byte 511 (CheckByte) is %1 in plaats van AA.").arg(hex2(d.lastByte));
}

// Entries in lines of a readable width, indented under their heading.
void listLines(QStringList& lines, const QString& heading, const QStringList& entries) {
    if (entries.isEmpty()) {
        lines << heading + Text::tr(": leeg");
        return;
    }
    lines << Text::tr("%1: %2 sleutel(s)").arg(heading).arg(entries.size());
    // mid() stops at the end of the list, so 30 entries give lines of 12, 12 and 6.
    for (qsizetype i = 0; i < entries.size(); i += EntriesPerLine)
        lines << QStringLiteral("    ") + entries.mid(i, EntriesPerLine).join(u' ');
}

// 16 lines of 64 hexadecimal digits; false with the line at fault in `why`.
bool pageLines(const QByteArray& content, QByteArray& bytes, QString& why) {
    static const QRegularExpression pageLine(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    QStringList lines = QString::fromLatin1(content).split(u'\n');
    // A newline at the end of the file leaves an empty last line after the split, which must not
    // count as a seventeenth.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.size() != 16) {
        why = Text::tr("%1 regel(s) in plaats van 16 regels van 64 hexadecimale cijfers").arg(lines.size());
        return false;
    }
    bytes.clear();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return of a CR LF line end.
        const QString line = lines[i].trimmed();
        if (!pageLine.match(line).hasMatch()) {
            why = Text::tr("regel %1 bestaat niet uit 64 hexadecimale cijfers").arg(i + 1);
            return false;
        }
        // Each line adds 32 bytes, 512 in all. After a failure on a later line `bytes` holds only
        // part of them, and the caller must not use it.
        bytes += QByteArray::fromHex(line.toLatin1());
    }
    return true;
}

// OWFS's hex dump of a key's memory ("owread --hex"): one line of 1024 hexadecimal digits, no blanks.
bool hexDumpLine(QByteArray line, QByteArray& bytes) {
    // Removes at most one line end, LF before CR as they stand at the end in reverse order. The
    // line is passed by value because chop() changes it.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    // The digits are tested beforehand because fromHex() skips characters that are not hexadecimal
    // and would return fewer bytes without an error.
    if (line.size() != 2 * ImageSize ||
        !std::all_of(line.cbegin(), line.cend(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return false;
    bytes = QByteArray::fromHex(line);
    return true;
}

// The 512 pairs of an image file; undefined pairs give 0x00 and are listed.
DecodedImage imageFile(const QByteArray& chars) {
    // Starts as zeros, so an undefined pair needs only to be noted. `chars` must hold two
    // characters for each byte; decodeImageData checks the length.
    QByteArray bytes(ImageSize, '\0');
    QList<int> undefined;
    for (int i = 0; i < ImageSize; ++i) {
        const int v = store::pairValue(chars[2 * i], chars[2 * i + 1]);
        if (v < 0)
            undefined << i;
        else
            bytes[i] = char(v);
    }
    DecodedImage d = decodeImage(bytes, DecodedImage::Source::ImageFile);
    d.undefinedPairs = undefined;
    QStringList named;
    for (qsizetype k = 0; k < undefined.size() && k < PairsNamed; ++k) {
        const int i = undefined[k];
        QString pair = QString::fromLatin1(chars.mid(2 * i, 2));
        // Characters outside printable ASCII would disturb the message, so they are shown as
        // question marks.
        for (QChar& c : pair)
            if (c.unicode() < 0x20 || c.unicode() > 0x7E)
                c = u'?';
        named << Text::tr("Teken %1 en %2 (\"%3\", byte %4) vormen geen byte: twee hexadecimale cijfers of twee "
                          "spaties verwacht.")
                     .arg(2 * i + 1)
                     .arg(2 * i + 2)
                     .arg(pair)
                     .arg(i);
    }
    // Ten undefined pairs give eight messages and one line for the other two.
    if (undefined.size() > PairsNamed)
        named << Text::tr("En nog %1 paar/paren zonder bytewaarde.").arg(undefined.size() - PairsNamed);
    // The pairs come first, since the zeros put in their place can cause the problems that
    // decodeImage found.
    d.problems = named + d.problems;
    return d;
}

} // namespace

bool DecodedImage::lastByteRight() const {
    return lastByte == (source == Source::KeyMemory ? crc : CheckByte);
}

bool DecodedImage::blank() const {
    // Also true for an empty array, where both numbers are 0.
    return bytes.count('\0') == bytes.size();
}

QString DecodedImage::ledText() const {
    return store::werking::ledText(quint8(optionByte));
}

QString DecodedImage::relaisText() const {
    return store::werking::relaisText(quint8(optionByte));
}

DecodedImage decodeImage(const QByteArray& bytes, DecodedImage::Source source) {
    DecodedImage d;
    d.source = source;
    d.bytes = bytes.left(ImageSize);
    // Short input is filled up with zeros and long input was cut above, so the fixed byte places
    // below are always present.
    d.bytes.append(ImageSize - d.bytes.size(), '\0');
    // Goes through quint8 because char can be signed, and a byte such as 0xFF would then become
    // negative.
    const auto at = [&](int i) { return int(quint8(d.bytes[i])); };
    // The reader code is all that comes before the header word: three bytes, six digits.
    d.readerCode = QString::fromLatin1(d.bytes.left(HeaderByte).toHex().toUpper());
    // The high byte comes first, so the bytes 00 01 give 0x0001.
    d.headerWord = at(HeaderByte) << 8 | at(HeaderByte + 1);
    d.secondListStart = at(SecondListByte);
    d.optionByte = at(OptionByte);
    d.relayTime = at(RelayByte);
    d.halfKey = at(HalfKeyByte) != 0;
    d.lastByte = at(ImageSize - 1);
    d.crc = onewire::crc8(d.bytes.left(ImageSize - 1));
    if (d.headerWord != 0x0001)
        d.problems << Text::tr("Bytes 3 en 4 zijn %1%2 in plaats van 0001.")
                          .arg(hex2(at(HeaderByte)), hex2(at(HeaderByte + 1)));
    // Both checks read the fields set above and add to `problems`, so they come last.
    splitLists(d);
    checkLastByte(d);
    return d;
}

Status decodeImageData(const QByteArray& content, DecodedImage& image, bool asMemory) {
    // An image file's byte 511 is "AA", a key's the CRC-8: a dump with the right CRC-8 is a key's.
    if (QByteArray memory; hexDumpLine(content, memory) &&
                           (asMemory || quint8(memory[ImageSize - 1]) == onewire::crc8(memory.left(ImageSize - 1)))) {
        // Without asMemory, a dump whose last byte is not the CRC-8 does not get here; it goes on
        // to be read as the characters of an image file.
        image = decodeImage(memory, DecodedImage::Source::KeyMemory);
        return Status::ok();
    }
    // With asMemory an image file is refused. What passes is raw memory of the exact size, or text
    // with a line break near its start, which pageLines still has to accept.
    if (asMemory && content.size() != ImageSize && !content.left(store::HexRecord::Length).contains('\n'))
        return Status::fail(Text::tr("geen sleutelinhoud: verwacht 512 bytes, 16 regels van 64 of één regel van "
                                     "1024 hexadecimale cijfers"));
    // The size is tested before the search for a line break, because raw memory can contain the
    // byte 0x0A itself.
    if (content.size() == ImageSize) {
        image = decodeImage(content, DecodedImage::Source::KeyMemory);
        return Status::ok();
    }
    // Only the first record is searched and decoded, since an image file may have more content
    // after it.
    const QByteArray record = content.left(store::HexRecord::Length);
    if (record.contains('\n')) {
        QByteArray bytes;
        QString why;
        if (!pageLines(content, bytes, why))
            return Status::fail(Text::tr("geen sleutelinhoud: %1").arg(why));
        image = decodeImage(bytes, DecodedImage::Source::KeyMemory);
        return Status::ok();
    }
    if (record.size() < store::HexRecord::Length)
        return Status::fail(Text::tr("geen programmeerbeeld: verwacht 512 bytes sleutelinhoud, 16 regels van 64 "
                                     "hexadecimale cijfers of een autonoom.hex van %1 tekens, niet %2 byte(s)")
                                .arg(store::HexRecord::Length)
                                .arg(content.size()));
    image = imageFile(record);
    return Status::ok();
}

Status decodeImageFile(const QString& path, DecodedImage& image, bool asMemory) {
    // Any file the user names, through a link too; but never a pipe or a device, which would
    // leave the command waiting or reading without end. Much longer than an image is no image.
    QByteArray content;
    if (Status s = store::readInputFile(path, content, 64 * 1024); !s)
        return s;
    return decodeImageData(content, image, asMemory);
}

QStringList describeImage(const DecodedImage& d) {
    QStringList lines;
    lines << (d.source == DecodedImage::Source::KeyMemory ? Text::tr("Inhoud van een Programmeersleutel")
                                                          : Text::tr("Programmeerbeeld uit autonoom.hex"));
    lines << Text::tr("Lezerkode: %1").arg(d.readerCode);
    lines << Text::tr("Werking: 0x%1 (LED %2, relais %3)").arg(hex2(d.optionByte), d.ledText(), d.relaisText());
    lines << Text::tr("Relaistijd: %1").arg(d.relayTime);
    listLines(lines, Text::tr("Eerste lijst"), d.firstList);
    listLines(lines, Text::tr("Tweede lijst"), d.secondList);
    // FF marks an empty first list and is no entry number, so it is not shown as key 255.
    lines << (d.secondListStart == 0xFF ? Text::tr("Begin tweede lijst: FF (geen eerste lijst)")
                                        : Text::tr("Begin tweede lijst: sleutel %1").arg(d.secondListStart));
    if (d.halfKey)
        lines << Text::tr("Byte 510: %1, de eerste helft van een 252e sleutel").arg(hex2(quint8(d.bytes[HalfKeyByte])));
    // For a key's memory the last byte is judged against the CRC-8. For an image file the CRC-8 is
    // only announced, as the value that the key will get there.
    if (d.source == DecodedImage::Source::KeyMemory)
        lines << (d.lastByteRight()
                      ? Text::tr("Byte 511: %1, de juiste CRC-8").arg(hex2(d.lastByte))
                      : Text::tr("Byte 511: %1, NIET de juiste CRC-8 (%2)").arg(hex2(d.lastByte), hex2(d.crc)));
    else
        lines << Text::tr("Byte 511: %1; de Programmeersleutel krijgt daar de CRC-8 %2")
                     .arg(hex2(d.lastByte), hex2(d.crc));
    // The problems close the description, each with its own prefix, in the order in which decoding
    // put them.
    for (const QString& p : d.problems)
        lines << Text::tr("FOUT: ") + p;
    return lines;
}

} // namespace image
