#include "image/ImageBuilder.h"

#include "onewire/Crc8.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/RecordFile.h"
#include "store/Records.h"
#include "store/SafeFile.h"

#include <QFile>
#include <QFileInfo>

namespace image {
namespace {

using store::Status;

// The text without its leading and trailing blanks (blanks only, as the record fields pad).
QString blankTrimmed(const QString& text) {
    qsizetype a = 0, b = text.size();
    while (a < b && text[a] == u' ')
        ++a;
    while (b > a && text[b - 1] == u' ')
        --b;
    return text.mid(a, b - a);
}

// Whether every pair of characters has a byte value in the image.
bool pairsDefined(const QString& text) {
    const QByteArray chars = text.toLatin1();
    for (qsizetype i = 0; i + 1 < chars.size(); i += 2)
        if (store::pairValue(chars[i], chars[i + 1]) < 0)
            return false;
    return chars.size() % 2 == 0;
}

// Fields shown in messages: the blanks around them dropped, control characters made visible.
QString shown(const QString& text) {
    QString out = blankTrimmed(text);
    for (QChar& c : out)
        if (c.unicode() < 0x20)
            c = u'?';
    return out;
}

struct KeyLists {
    QString first, second;
    int firstCount = 0, secondCount = 0;
};

// Collects the reader's keys from the key-holder file's content, in record order.
Status collectKeys(const QByteArray& holders, int r, KeyLists& lists) {
    const int k = int(holders.size() / store::SleutelRecord::Length);
    store::SleutelRecord holder;
    for (int i = 0; i < k; ++i) {
        holder.setBytes(holders.mid(qsizetype(i) * store::SleutelRecord::Length, store::SleutelRecord::Length));
        const QString e = holder.SleutelCode().left(4);
        if (blankTrimmed(e).size() != 4)
            continue; // no key captured yet
        const bool first = store::hasBit(holder.Toegang1(), r) && holder.isValid();
        const bool second = store::hasBit(holder.Toegang2(), r);
        if ((first || second) && holder.SleutelCode() == QString(10, QChar(0)))
            return Status::fail(
                QStringLiteral("Sleutelhouder %1 heeft geen sleutelcode (leeg, nooit ingevuld) maar wel toegang tot "
                               "deze lezer. Open deze sleutelhouder en druk op \"O.K.\", of haal zijn toegang weg, "
                               "en probeer het opnieuw.")
                    .arg(i + 1));
        if ((first || second) && !pairsDefined(e))
            return Status::fail(
                QStringLiteral("Sleutelhouder %1 heeft de ongeldige sleutelcode \"%2\": een sleutelcode "
                               "begint met vier hexadecimale cijfers (0-9, A-F). Verbeter of wis de "
                               "sleutelcode van deze sleutelhouder en probeer het opnieuw.")
                    .arg(i + 1)
                    .arg(shown(holder.SleutelCode())));
        if (first) {
            lists.first += e;
            ++lists.firstCount;
        }
        if (second) {
            lists.second += e;
            ++lists.secondCount;
        }
    }
    return Status::ok();
}

// The reader record n, refused when it cannot be given a correct image.
Status readReader(const QString& dataDir, int n, store::AutonoomRecord& reader) {
    QByteArray readers;
    Status s = readWholeFile(dataDir + store::ReaderFileName, readers, true);
    if (!s)
        return s;
    const int count = int(readers.size() / store::AutonoomRecord::Length);
    if (n < 1 || n > count)
        return Status::fail(QStringLiteral("Lezer %1 bestaat niet: het bestand \"%2\" bevat %3 lezer(s).")
                                .arg(n)
                                .arg(store::ReaderFileName)
                                .arg(count));
    if (n > store::MaxAccessReaders)
        return Status::fail(QStringLiteral("Lezer %1 kan niet worden geprogrammeerd: alleen de lezers 1 tot en met %2 "
                                           "hebben toegangsrechten voor sleutelhouders.")
                                .arg(n)
                                .arg(store::MaxAccessReaders));
    reader.setBytes(readers.mid(qsizetype(n - 1) * store::AutonoomRecord::Length, store::AutonoomRecord::Length));
    return Status::ok();
}

Status writeImage(const QString& dataDir, const store::HexRecord& image) {
    const QString path = dataDir + store::ImageFileName;
    QByteArray old;
    Status s = readWholeFile(path, old, true);
    if (!s)
        return s;
    // Whatever follows the one record stays as it was.
    return store::RecordFile::replaceFile(path, image.bytes() + old.mid(store::HexRecord::Length));
}

Status writeReader(const QString& dataDir, int n, const store::AutonoomRecord& reader) {
    store::RecordFile file(dataDir + store::ReaderFileName, store::AutonoomRecord::Length);
    Status s = file.open();
    return s ? file.write(n, reader) : s;
}

} // namespace

int keyCount(const QByteArray& holders, int r) {
    KeyLists lists;
    (void)collectKeys(holders, r, lists);
    return lists.firstCount + lists.secondCount;
}

QString ImageBuild::cutWarning() const {
    return QStringLiteral("Lezer %1 heeft %2 sleutels, maar een Programmeersleutel bevat er ten hoogste %3. "
                          "De sleutels na de %3e komen niet in de lezer.")
        .arg(readerNumber)
        .arg(keyCount())
        .arg(MaxImageKeys);
}

Status readWholeFile(const QString& path, QByteArray& content, bool missingIsEmpty) {
    return store::readDataFile(path, content, missingIsEmpty);
}

ImageBuild buildImage(const QString& dataDir, int readerNumber) {
    ImageBuild build;
    build.readerNumber = readerNumber;
    store::AutonoomRecord reader;
    build.status = readReader(dataDir, readerNumber, reader);
    if (!build.status)
        return build;

    build.readerCode = blankTrimmed(reader.LezerKode()).isEmpty() ? QStringLiteral("000000") : reader.LezerKode();
    if (!pairsDefined(build.readerCode)) {
        build.status =
            Status::fail(QStringLiteral("De lezerkode \"%1\" van lezer %2 is ongeldig: een lezerkode bestaat "
                                        "uit 2, 4 of 6 hexadecimale cijfers (0-9, A-F). Verbeter de "
                                        "lezerkode en probeer het opnieuw.")
                             .arg(shown(reader.LezerKode()))
                             .arg(readerNumber));
        return build;
    }

    QByteArray holders;
    KeyLists lists;
    build.status = readWholeFile(dataDir + store::KeyHolderFileName, holders, true);
    if (build.status)
        build.status = collectKeys(holders, readerNumber - 1, lists);
    if (!build.status)
        return build;
    build.firstList = lists.firstCount;
    build.secondList = lists.secondCount;
    build.secondListStart = lists.firstCount == 0 ? QStringLiteral("FF") : store::hexPair(lists.firstCount + 1);

    store::HexRecord image;
    image.setReaderCode(build.readerCode);
    image.setHeaderWord(QStringLiteral("0001"));
    image.setSecondListStart(build.secondListStart);
    image.setOptionByte(store::hexPair(reader.Werking()));
    image.setRelayTime(store::hexPair(reader.RelaisTijd()));
    image.setKeyList(lists.first + lists.second); // padded with blanks or cut to its width
    image.setCheckByte(QStringLiteral("AA"));

    build.status = writeImage(dataDir, image);
    reader.setAantalSleutels(qint16(std::min(build.keyCount(), 32767)));
    if (build.status)
        build.status = writeReader(dataDir, readerNumber, reader);
    return build;
}

Status clearReaderMark(const QString& dataDir, int n) {
    store::AutonoomRecord reader;
    Status s = readReader(dataDir, n, reader);
    if (!s)
        return s;
    reader.setGewijzigd(QStringLiteral(" "));
    return writeReader(dataDir, n, reader);
}

Status loadKeyImage(const QString& dataDir, QByteArray& bytes) {
    bytes.clear();
    const QString path = dataDir + store::ImageFileName;
    QByteArray chars;
    if (!QFileInfo::exists(path))
        return Status::fail(QStringLiteral("Geen programmeergegevens: \"%1\" ontbreekt").arg(store::ImageFileName));
    Status s = readWholeFile(path, chars, false);
    if (!s)
        return s;
    if (chars.size() < store::HexRecord::Length)
        return Status::fail(QStringLiteral("\"%1\" is te kort (%2 van %3 tekens)")
                                .arg(store::ImageFileName)
                                .arg(chars.size())
                                .arg(store::HexRecord::Length));
    int bad = -1;
    bytes = store::imageBytes(chars, &bad);
    if (bytes.isEmpty())
        return Status::fail(QStringLiteral("\"%1\" is ongeldig: teken %2 en %3 vormen geen hexadecimaal getal")
                                .arg(store::ImageFileName)
                                .arg(2 * bad + 1)
                                .arg(2 * bad + 2));
    bytes[store::HexRecord::ImageSize - 1] = char(onewire::crc8(bytes.left(store::HexRecord::ImageSize - 1)));
    return Status::ok();
}

} // namespace image
