/*
 * Builds a reader's programming image from the reader and key-holder files, and turns image
 * characters into the 512 bytes for a programming key. composeImage checks the reader, selects its
 * two key lists, fills the image record and hands back both new file contents for the caller to
 * write. Selecting, counting and placing key holders share one template pass, walkKeyLists, so
 * that their results follow the same rules. keyBytes is the last step on the way to a key, for an
 * image read from disk and for one just composed.
 */
#include "image/ImageBuilder.h"

#include "onewire/Crc8.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/RecordFile.h"
#include "store/Records.h"
#include "store/SafeFile.h"
#include "store/TextCodec.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <bit>

namespace {
// Gives the free functions below a tr() with the translation context image::ImageBuilder.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(image::ImageBuilder)
};
} // namespace

namespace image {
namespace {

using store::Status;

// Where the one-pass selection reads a key-holder record in place.
constexpr int CodeOffset = store::SleutelRecord::SleutelCodeOffset;
constexpr int Toegang1Offset = store::SleutelRecord::Toegang1Offset;
constexpr int Toegang2Offset = store::SleutelRecord::Toegang2Offset;

// Whether the text holds blanks only: a reader code the builder takes as "000000".
bool allBlanks(const QString& text) {
    // An empty text passes as well, so an empty reader code is also taken as "000000".
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' '; });
}

// Whether every pair of characters has a byte value in the image.
bool pairsDefined(const QString& text) {
    const QByteArray chars = text.toLatin1();
    // The bound leaves the last character of an odd length unpaired; the size test after the loop
    // then refuses it. "12345" has 12 and 34 looked up and fails on its length.
    for (qsizetype i = 0; i + 1 < chars.size(); i += 2)
        if (store::pairValue(chars[i], chars[i + 1]) < 0)
            return false;
    return chars.size() % 2 == 0;
}

// Fields shown in messages: as every field is shown, control characters made visible.
QString shown(const QString& text) {
    QString out = store::shownText(text);
    for (QChar& c : out)
        if (c.unicode() < 0x20)
            c = u'?';
    return out;
}

// The key list text of one reader, or why it cannot be built.
Status keyListText(const QByteArray& holders, const ReaderKeys& keys, QString& text) {
    // Record numbers count from 1, so 0 can mean that no holder stands in the way.
    if (keys.badHolder) {
        store::SleutelRecord holder;
        const qsizetype at = qsizetype(keys.badHolder - 1) * store::SleutelRecord::Length;
        holder.setBytes(holders.constData() + at, store::SleutelRecord::Length);
        // Ten NUL characters are a code that was never filled in. They would be unreadable in the
        // general message below, so this case has its own.
        if (holder.SleutelCode() == QString(10, QChar(0)))
            return Status::fail(
                Text::tr("Sleutelhouder %1 heeft geen sleutelcode (leeg, nooit ingevuld) maar wel toegang tot "
                         "deze lezer. Open deze sleutelhouder en druk op \"O.K.\", of haal zijn toegang weg, "
                         "en probeer het opnieuw.")
                    .arg(keys.badHolder));
        return Status::fail(Text::tr("Sleutelhouder %1 heeft de ongeldige sleutelcode \"%2\": een sleutelcode "
                                     "begint met vier hexadecimale cijfers (0-9, A-F). Verbeter of wis de "
                                     "sleutelcode van deze sleutelhouder en probeer het opnieuw.")
                                .arg(keys.badHolder)
                                .arg(shown(holder.SleutelCode())));
    }
    text.clear();
    text.reserve(4 * keys.count());
    // The first list must come before the second without a gap: composeImage derives the start of
    // the second list from the length of the first.
    for (const std::vector<int>* list : {&keys.first, &keys.second})
        for (int n : *list)
            text += keyEntry(holders, n);
    return Status::ok();
}

// The reader record n, refused when it cannot be given a correct image.
Status readReader(const QString& dataDir, int n, store::AutonoomRecord& reader) {
    QByteArray readers;
    // A missing reader file reads as empty, which gives a count of 0 and so the message that the
    // reader does not exist.
    Status s = readWholeFile(dataDir + store::ReaderFileName, readers, true);
    if (!s)
        return s;
    // The division drops an incomplete record at the end of the file.
    const int count = int(readers.size() / store::AutonoomRecord::Length);
    if (n < 1 || n > count)
        return Status::fail(Text::tr("Lezer %1 bestaat niet: het bestand \"%2\" bevat %3 lezer(s).")
                                .arg(n)
                                .arg(store::ReaderFileName)
                                .arg(count));
    // The access sets have no bit for a higher reader. This refusal also guarantees composeImage
    // exactly one element from selectKeyLists.
    if (n > store::MaxAccessReaders)
        return Status::fail(Text::tr("Lezer %1 kan niet worden geprogrammeerd: alleen de lezers 1 tot en met %2 "
                                     "hebben toegangsrechten voor sleutelhouders.")
                                .arg(n)
                                .arg(store::MaxAccessReaders));
    reader.setBytes(readers.mid(qsizetype(n - 1) * store::AutonoomRecord::Length, store::AutonoomRecord::Length));
    return Status::ok();
}

// The image file's new content: whatever follows the one record stays as it was.
Status imageChange(const QString& dataDir, const store::HexRecord& image, store::FileChange& change) {
    change.path = dataDir + store::ImageFileName;
    QByteArray old;
    if (Status s = readWholeFile(change.path, old, true); !s)
        return s;
    // For a missing or short file mid() gives nothing, and the new content is the record alone.
    change.content = image.bytes() + old.mid(store::HexRecord::Length);
    return Status::ok();
}

} // namespace

namespace {

// What one key-holder record gives the key lists, read in place.
struct ListedHolder {
    bool hasKey;       // four characters, the padding's blanks not counted (others may be inside)
    bool definedPairs; // the four characters are two bytes
    const quint8* first;
    const quint8* second;
    bool valid;
    // Only the first list depends on validity. The bits of the second set count for an invalid key
    // holder too, so they are read directly.
    unsigned firstBits(int byte) const { return valid ? first[byte] : 0u; }
};

// The result points into the record at `h` and copies nothing of the access sets, so the file
// content must outlive it.
ListedHolder listed(const char* h) {
    const char* code = h + CodeOffset;
    // Only the first and fourth characters are tested for a blank: "12 4" has a key, "123 " has
    // none. NUL characters are not blanks, so a code that was never filled in passes here and is
    // left to the pair test.
    return {code[0] != ' ' && code[3] != ' ',
            store::pairValue(code[0], code[1]) >= 0 && store::pairValue(code[2], code[3]) >= 0,
            reinterpret_cast<const quint8*>(h + Toegang1Offset), reinterpret_cast<const quint8*>(h + Toegang2Offset),
            h[store::SleutelRecord::GeldigOffset] == '1'};
}

} // namespace

namespace {

// A list, or only its length.
void add(std::vector<int>& list, int holder) {
    list.push_back(holder);
}
// Leaves the holder's number unused. The overload lets walkKeyLists fill either vectors or plain
// counters, depending on the type of the fields in `Lists`.
void add(int& length, int) {
    ++length;
}

// What a reader's lists come to, counted.
struct KeyCount {
    // The names must match those in ReaderKeys, since the template uses them for both types.
    // badHolder stays a record number here too and is not a count.
    int first = 0, second = 0, withoutKey = 0;
    int badHolder = 0;
};

// The one pass that selects the lists (or counts them) for the readers from..to-1, going on from
// what `readers` holds; `holders` starts at record number `before` + 1.
template <class Lists>
void walkKeyLists(const QByteArray& holders, int from, int to, std::vector<Lists>& readers, int before = 0) {
    const int k = int(holders.size() / store::SleutelRecord::Length);
    for (int n = 0; n < k && from < to; ++n) {
        // `holders` may be a slice of the file; `before` turns the place in the slice back into a
        // place in the whole file.
        const int i = before + n;
        const ListedHolder h = listed(holders.constData() + qsizetype(n) * store::SleutelRecord::Length);
        // Visits only the access bytes that cover the range: readers 10 to 17 (from 10, to 18)
        // need bytes 1 and 2.
        for (int byte = from / 8; byte <= (to - 1) / 8; ++byte) {
            const unsigned first = h.firstBits(byte), second = h.second[byte];
            // Each round clears the lowest set bit, so the work depends on the access a holder has
            // and not on the number of readers.
            for (unsigned bits = first | second; bits; bits &= bits - 1) {
                // Bit 0 of byte 0 is reader index 0. In byte 1 the value 0x04 has its lowest set
                // bit at 2, which gives index 10, record number 11.
                const int r = byte * 8 + std::countr_zero(bits);
                // The outer bytes can also hold bits of readers outside the range, for which
                // `readers` has no element.
                if (r < from || r >= to)
                    continue;
                Lists& keys = readers[size_t(r - from)];
                const unsigned mask = 1u << (r % 8);
                // Once a bad holder is found, this reader's lists stay as they are and the first
                // such holder is kept. Other readers go on, as they may not list that holder.
                if (keys.badHolder)
                    continue;
                // This test comes before the pair test, so that a holder without a key is left out
                // and does not refuse the whole build.
                if (!h.hasKey)
                    add(keys.withoutKey, i + 1);
                else if (!h.definedPairs)
                    keys.badHolder = i + 1;
                else {
                    // Two separate tests: a holder with both bits gets an entry in each list and
                    // counts twice.
                    if (first & mask)
                        add(keys.first, i + 1);
                    if (second & mask)
                        add(keys.second, i + 1);
                }
            }
        }
    }
}

template <class Lists> std::vector<Lists> walkedKeyLists(const QByteArray& holders, int from, int to) {
    // After this clamping the result can be shorter than the range asked for, and element 0
    // belongs to the clamped `from`. A range wholly outside the access readers gives an empty
    // vector.
    from = std::max(from, 0);
    to = std::min(to, store::MaxAccessReaders);
    std::vector<Lists> readers(size_t(std::max(to - from, 0)));
    walkKeyLists(holders, from, to, readers);
    return readers;
}

} // namespace

std::vector<ReaderKeys> selectKeyLists(const QByteArray& holders, int from, int to) {
    return walkedKeyLists<ReaderKeys>(holders, from, to);
}

std::vector<int> keyCounts(const QByteArray& holders, int from, int to) {
    std::vector<int> counts;
    // Holders without a key are in neither count, as they take no place in the image.
    for (const KeyCount& c : walkedKeyLists<KeyCount>(holders, from, to))
        counts.push_back(c.first + c.second);
    return counts;
}

std::vector<HolderPlace> holderPlaces(const QByteArray& holders, int k, int readers) {
    constexpr int L = store::SleutelRecord::Length;
    readers = std::clamp(readers, 0, store::MaxAccessReaders);
    std::vector<KeyCount> counts(static_cast<size_t>(readers));
    // The file is walked in three parts with the same counters: the holders before k, holder k
    // itself, and those after. A bad holder found in one part also stops that reader's counts in
    // the later parts.
    walkKeyLists(holders.left(qsizetype(k - 1) * L), 0, readers, counts);
    const std::vector<KeyCount> before = counts;
    walkKeyLists(holders.mid(qsizetype(k - 1) * L, L), 0, readers, counts, k - 1);
    std::vector<HolderPlace> places(static_cast<size_t>(readers));
    for (size_t r = 0; r < places.size(); ++r) {
        // One record adds at most one entry to a list, at its end. If the count goes from 2 to 3,
        // holder k is at place 2, the count before it.
        places[r].first = counts[r].first > before[r].first ? before[r].first : -1;
        places[r].second = counts[r].second > before[r].second ? before[r].second : -1;
        places[r].withoutKey = counts[r].withoutKey > before[r].withoutKey;
    }
    // The remaining holders cannot move k; they are walked only to complete the length of the
    // first list.
    walkKeyLists(holders.mid(qsizetype(k) * L), 0, readers, counts, k);
    for (size_t r = 0; r < places.size(); ++r)
        places[r].firstLength = counts[r].first;
    return places;
}

QList<int> readersWithKeys(const QByteArray& holders, int readerCount) {
    // Collects the access bits of all holders with a key, one bit per reader, so that the bits
    // become record numbers just once.
    quint8 listing[store::SleutelRecord::AccessSetLength] = {};
    const int k = int(holders.size() / store::SleutelRecord::Length);
    for (int i = 0; i < k; ++i) {
        const ListedHolder h = listed(holders.constData() + qsizetype(i) * store::SleutelRecord::Length);
        if (h.hasKey)
            for (int byte = 0; byte < store::SleutelRecord::AccessSetLength; ++byte)
                listing[byte] |= quint8(h.firstBits(byte) | h.second[byte]);
    }
    QList<int> readers = store::readersWithBit(
        QByteArray(reinterpret_cast<const char*>(listing), store::SleutelRecord::AccessSetLength));
    // The numbers ascend, so those above readerCount are all at the end.
    while (!readers.isEmpty() && readers.constLast() > readerCount)
        readers.removeLast();
    return readers;
}

QString keyEntry(const QByteArray& holders, int n) {
    // Nothing checks `n` here; it must be the number of a record in `holders`. For n = 3 the four
    // characters are read after two whole records.
    return store::decodeText(holders.constData() + qsizetype(n - 1) * store::SleutelRecord::Length + CodeOffset, 4);
}

int keyCount(const QByteArray& holders, int r) {
    const std::vector<ReaderKeys> keys = selectKeyLists(holders, r, r + 1);
    // A reader index outside the access readers gives an empty vector, and so a count of 0.
    return keys.empty() ? 0 : keys.front().count();
}

QString ImageBuild::cutWarning() const {
    // %3 stands in the text twice; the last arg() fills both.
    return Text::tr("Lezer %1 heeft %2 sleutels, maar een Programmeersleutel bevat er ten hoogste %3. "
                    "De sleutels na de %3e komen niet in de lezer.")
        .arg(readerNumber)
        .arg(keyCount())
        .arg(MaxImageKeys);
}

Status readWholeFile(const QString& path, QByteArray& content, bool missingIsEmpty) {
    return store::readDataFile(path, content, missingIsEmpty);
}

ImageBuild composeImage(const QString& dataDir, int readerNumber, QList<store::FileChange>& changes) {
    // Cleared first and filled only at the very end, so that each early return leaves no changes
    // to write.
    changes.clear();
    ImageBuild build;
    build.readerNumber = readerNumber;
    store::AutonoomRecord reader;
    build.status = readReader(dataDir, readerNumber, reader);
    if (!build.status)
        return build;

    // The blank code is replaced before the pair check, and the build keeps the code as the image
    // has it.
    build.readerCode = allBlanks(reader.LezerKode()) ? QStringLiteral("000000") : reader.LezerKode();
    if (!pairsDefined(build.readerCode)) {
        build.status = Status::fail(Text::tr("De lezerkode \"%1\" van lezer %2 is ongeldig: een lezerkode bestaat "
                                             "uit 2, 4 of 6 hexadecimale cijfers (0-9, A-F). Verbeter de "
                                             "lezerkode en probeer het opnieuw.")
                                        .arg(shown(reader.LezerKode()))
                                        .arg(readerNumber));
        return build;
    }

    QByteArray holders;
    // Without a key-holder file the reader still gets an image, with two empty lists.
    build.status = readWholeFile(dataDir + store::KeyHolderFileName, holders, true);
    if (!build.status)
        return build;
    const ReaderKeys keys = selectKeyLists(holders, readerNumber - 1, readerNumber).front();
    QString keyList;
    build.status = keyListText(holders, keys, keyList);
    if (!build.status)
        return build;
    build.firstList = int(keys.first.size());
    build.secondList = int(keys.second.size());
    // The start is an entry number from 1: three keys in the first list give "04".
    build.secondListStart = build.firstList == 0 ? QStringLiteral("FF") : store::hexPair(build.firstList + 1);

    store::HexRecord image;
    image.setReaderCode(build.readerCode);
    image.setHeaderWord(QStringLiteral("0001"));
    image.setSecondListStart(build.secondListStart);
    image.setOptionByte(store::hexPair(reader.Werking()));
    image.setRelayTime(store::hexPair(reader.RelaisTijd()));
    image.setKeyList(keyList); // padded with blanks or cut to its width
    // The file carries this fixed value; keyBytes puts the CRC-8 in its place on the way to a key.
    image.setCheckByte(QStringLiteral("AA"));

    store::FileChange imageFile;
    build.status = imageChange(dataDir, image, imageFile);
    if (!build.status)
        return build;
    QByteArray readers;
    // The whole file is needed here, because the change replaces its full content and the other
    // readers must be kept.
    build.status = readWholeFile(dataDir + store::ReaderFileName, readers, true);
    if (!build.status)
        return build;
    // The field is a signed 16-bit number, so the count stops at 32767. It is the full count,
    // including keys past MaxImageKeys that the image cuts off.
    reader.setAantalSleutels(qint16(std::min(build.keyCount(), 32767)));
    readers.replace(qsizetype(readerNumber - 1) * store::AutonoomRecord::Length, store::AutonoomRecord::Length,
                    reader.bytes());
    // The image must stay first: currentKeyImage takes its characters from the first change.
    changes = {imageFile, {dataDir + store::ReaderFileName, readers}};
    return build;
}

Status loadKeyImage(const QString& dataDir, QByteArray& bytes) {
    bytes.clear();
    const QString path = dataDir + store::ImageFileName;
    QByteArray chars;
    // Tested separately so that a missing image gets its own message instead of a general read
    // error.
    if (!QFileInfo::exists(path))
        return Status::fail(Text::tr("Geen programmeergegevens: \"%1\" ontbreekt").arg(store::ImageFileName));
    Status s = readWholeFile(path, chars, false);
    if (!s)
        return s;
    return keyBytes(chars, bytes);
}

Status keyBytes(const QByteArray& chars, QByteArray& bytes) {
    bytes.clear();
    if (chars.size() < store::HexRecord::Length)
        return Status::fail(Text::tr("\"%1\" is te kort (%2 van %3 tekens)")
                                .arg(store::ImageFileName)
                                .arg(chars.size())
                                .arg(store::HexRecord::Length));
    int bad = -1;
    // An empty result means a pair without a byte value, with its index from 0 in `bad`. Index 5
    // is reported as characters 11 and 12.
    bytes = store::imageBytes(chars, &bad);
    if (bytes.isEmpty())
        return Status::fail(Text::tr("\"%1\" is ongeldig: teken %2 en %3 vormen geen hexadecimaal getal")
                                .arg(store::ImageFileName)
                                .arg(2 * bad + 1)
                                .arg(2 * bad + 2));
    // The CRC-8 covers bytes 0 to 510 and overwrites byte 511, whatever the file had there.
    bytes[store::HexRecord::ImageSize - 1] = char(onewire::crc8(bytes.left(store::HexRecord::ImageSize - 1)));
    return Status::ok();
}

Status markedReaders(const QString& dataDir, QList<MarkedReader>& marked) {
    marked.clear();
    QByteArray readers;
    const Status s = readWholeFile(dataDir + store::ReaderFileName, readers, true);
    // A failed read skips the loop and its status is returned; an incomplete record at the end is
    // ignored.
    for (qsizetype at = 0; s && at + store::AutonoomRecord::Length <= readers.size();
         at += store::AutonoomRecord::Length) {
        store::AutonoomRecord r;
        r.setBytes(readers.mid(at, store::AutonoomRecord::Length));
        if (r.Gewijzigd() == QStringLiteral("X"))
            marked.append({int(at / store::AutonoomRecord::Length) + 1, r.LezerNaam().remove(QChar(0)).trimmed(),
                           r.LezerKode().remove(QChar(0)).trimmed()});
    }
    return s;
}

ImageBuild currentKeyImage(const QString& dataDir, int readerNumber, QByteArray& bytes) {
    bytes.clear();
    QList<store::FileChange> changes;
    ImageBuild build = composeImage(dataDir, readerNumber, changes);
    // When composing fails, `bytes` stays empty. Otherwise only the one record is converted,
    // without what follows it in the file.
    if (build.status && !changes.isEmpty())
        build.status = keyBytes(changes.first().content.left(store::HexRecord::Length), bytes);
    return build;
}

} // namespace image
