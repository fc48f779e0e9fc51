/*
 * Checks a programming key against the images that the site's readers would get now. checkKey
 * decodes the key's bytes, picks the readers whose code fits and passes each to checkReader, which
 * builds the reader's present image, decodes it the same way and keeps the differences as data.
 * ReaderCheck::differences turns these into text, and both the verdict and the report rest on that
 * text. A new kind of difference therefore needs a line there, or a reader that differs would
 * count as current.
 */
#include "image/KeyCheck.h"

#include "image/ImageBuilder.h"
#include "store/DataFiles.h"
#include "store/Records.h"

namespace image {

namespace {

using store::AutonoomRecord;
using store::SleutelRecord;

// Pads to two digits, so 10 gives "0A"; a value above 0xFF would come out longer, which is why
// callers split a word into bytes first.
QString hex2(int v) {
    return QStringLiteral("%1").arg(v, 2, 16, QChar(u'0')).toUpper();
}

// The key holders whose key code begins with `entry`.
QStringList holdersOf(const QByteArray& holders, const QString& entry) {
    QStringList names;
    // The bound skips an incomplete record at the end. A holder without a key code is not named,
    // as an empty code cannot begin with the four digits of an entry.
    for (qsizetype at = 0; at + SleutelRecord::Length <= holders.size(); at += SleutelRecord::Length) {
        SleutelRecord r;
        r.setBytes(holders.mid(at, SleutelRecord::Length));
        const QString code = r.SleutelCode().remove(QChar(0)).trimmed(), name = r.Naam().remove(QChar(0)).trimmed();
        if (code.startsWith(entry, Qt::CaseInsensitive))
            names << (name.isEmpty() ? code : QStringLiteral("%1 (%2)").arg(name, code));
    }
    return names;
}

// The entries of `a` that `b` lacks, counted: one entry twice in `a` and once in `b` is once in the result.
QStringList missingFrom(const QStringList& a, QStringList b) {
    // `b` is passed by value, so each match can be used up without changing the caller's list.
    // Order plays no part in the result.
    QStringList out;
    for (const QString& e : a)
        if (!b.removeOne(e))
            out << e;
    return out;
}

QList<EntryChange> changes(const QStringList& entries, const QByteArray& holders) {
    QList<EntryChange> out;
    for (const QString& e : entries)
        out.append({e, holdersOf(holders, e)});
    return out;
}

void entryLines(QStringList& lines, const QString& what, const QList<EntryChange>& list) {
    for (const EntryChange& c : list)
        lines << QStringLiteral("%1: %2%3")
                     .arg(what, c.entry,
                          c.holders.isEmpty() ? QStringLiteral(" (geen sleutelhouder)")
                                              : QStringLiteral(" (%1)").arg(c.holders.join(QStringLiteral(", "))));
}

QString optionText(int options) {
    return QStringLiteral("%1 (LED %2, relais %3)")
        .arg(hex2(options), store::werking::ledText(quint8(options)), store::werking::relaisText(quint8(options)));
}

ReaderCheck checkReader(const QString& dataDir, int n, const AutonoomRecord& r, const DecodedImage& key,
                        const QByteArray& holders) {
    ReaderCheck c;
    c.reader = n;
    c.name = r.LezerNaam().remove(QChar(0)).trimmed();
    QByteArray bytes;
    // When the image cannot be built, the lists and options keep their defaults and only the
    // status tells the outcome.
    c.status = currentKeyImage(dataDir, n, bytes).status;
    if (!c.status)
        return c;
    const DecodedImage now = decodeImage(bytes, DecodedImage::Source::KeyMemory);
    // The argument order sets the direction: with 1A2B and 3C4D on the key and 1A2B and 5E6F now,
    // 5E6F is added and 3C4D removed.
    c.firstAdded = changes(missingFrom(now.firstList, key.firstList), holders);
    c.firstRemoved = changes(missingFrom(key.firstList, now.firstList), holders);
    c.secondAdded = changes(missingFrom(now.secondList, key.secondList), holders);
    c.secondRemoved = changes(missingFrom(key.secondList, now.secondList), holders);
    c.keyOptions = key.optionByte;
    c.nowOptions = now.optionByte;
    c.keyRelay = key.relayTime;
    // The comparison that follows covers bytes 0 to 510, not the CRC-8, and counts only if nothing
    // above differs. It catches whatever the separate comparisons do not see.
    c.nowRelay = now.relayTime;
    // The lists may hold the same entries and still be cut differently, or be in another order.
    c.secondStartDiffers = key.bytes.left(511) != now.bytes.left(511) && c.firstAdded.isEmpty() &&
                           c.firstRemoved.isEmpty() && c.secondAdded.isEmpty() && c.secondRemoved.isEmpty() &&
                           c.keyOptions == c.nowOptions && c.keyRelay == c.nowRelay;
    return c;
}

} // namespace

bool ReaderCheck::current() const {
    return status && differences().isEmpty();
}

// A failed status yields its message alone, since the other fields were then never filled.
QStringList ReaderCheck::differences() const {
    QStringList lines;
    if (!status)
        return {status.message()};
    entryLines(lines, QStringLiteral("eerste lijst, erbij"), firstAdded);
    entryLines(lines, QStringLiteral("eerste lijst, eraf"), firstRemoved);
    entryLines(lines, QStringLiteral("tweede lijst, erbij"), secondAdded);
    entryLines(lines, QStringLiteral("tweede lijst, eraf"), secondRemoved);
    if (keyOptions != nowOptions)
        lines << QStringLiteral("werking: op de sleutel %1, nu %2").arg(optionText(keyOptions), optionText(nowOptions));
    if (keyRelay != nowRelay)
        lines << QStringLiteral("relaistijd: op de sleutel %1, nu %2").arg(keyRelay).arg(nowRelay);
    if (secondStartDiffers)
        lines << QStringLiteral("de volgorde of indeling van de sleutellijsten is anders");
    return lines;
}

bool KeyCheck::readerImage() const {
    return !key.blank() && key.lastByteRight() && key.headerWord == 1;
}

// One matching reader is enough, because several may share a code. Without readers, or when no
// image could be built, the answer is false.
bool KeyCheck::current() const {
    if (!readerImage())
        return false;
    for (const ReaderCheck& r : readers)
        if (r.current())
            return true;
    return false;
}

// A wrong CRC-8 or header word does not end the report. A reader can thus be listed as "actueel"
// while KeyCheck::current() is false, since the readers' lines do not look at the key's own CRC-8.
QStringList KeyCheck::report() const {
    QStringList lines;
    if (key.blank())
        return {QStringLiteral("de sleutel is leeg: er is nooit een programmeerbeeld in geschreven")};
    lines << QStringLiteral("lezerkode op de sleutel: %1").arg(key.readerCode);
    lines << (key.lastByteRight()
                  ? QStringLiteral("CRC-8 (byte 511): goed")
                  : QStringLiteral("CRC-8 (byte 511): FOUT, %1 in plaats van %2").arg(hex2(key.lastByte), hex2(key.crc)));
    if (key.headerWord != 1)
        lines << QStringLiteral("geen programmeerbeeld van een lezer (bytes 3 en 4 zijn %1%2, niet 0001)")
                     .arg(hex2(key.headerWord >> 8), hex2(key.headerWord & 0xFF));
    if (readers.isEmpty())
        lines << QStringLiteral("geen lezer van deze locatie heeft lezerkode %1").arg(key.readerCode);
    for (const ReaderCheck& r : readers) {
        const QStringList diff = r.differences();
        // The name goes in together with the last text in one arg() call, so a "%1" inside a name
        // is not taken for a place to fill.
        lines << QStringLiteral("lezer %1 \"%2\": %3")
                     .arg(r.reader)
                     .arg(r.name, diff.isEmpty() ? QStringLiteral("actueel") : QStringLiteral("niet actueel"));
        for (const QString& d : diff)
            lines << QStringLiteral("  ") + d;
    }
    return lines;
}

KeyCheck checkKey(const QString& dataDir, const QByteArray& memory) {
    KeyCheck check;
    check.key = decodeImage(memory, DecodedImage::Source::KeyMemory);
    // A blank key must stop here: its code reads as 000000, which would match the readers that
    // have no code.
    if (check.key.blank())
        return check;
    QByteArray readers, holders;
    if (!readWholeFile(dataDir + store::ReaderFileName, readers, true) ||
        !readWholeFile(dataDir + store::KeyHolderFileName, holders, true))
        return check;
    for (qsizetype at = 0; at + AutonoomRecord::Length <= readers.size(); at += AutonoomRecord::Length) {
        AutonoomRecord r;
        r.setBytes(readers.mid(at, AutonoomRecord::Length));
        // Code "1A2B" fits "1A2B00" on the key, as both remaining digits are zero, but not
        // "1A2B07", where only one of the two is.
        const QString code = r.LezerKode().trimmed().isEmpty() ? QStringLiteral("000000") : r.LezerKode().trimmed();
        // The image holds the code as three bytes: a shorter code is its first digits.
        if (check.key.readerCode.startsWith(code.toUpper()) &&
            check.key.readerCode.mid(code.size()).count(u'0') == check.key.readerCode.size() - code.size())
            check.readers << checkReader(dataDir, int(at / AutonoomRecord::Length) + 1, r, check.key, holders);
    }
    return check;
}

} // namespace image
