#pragma once

#include "store/SafeFile.h"
#include "store/Status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace image {

// A key list holds 251 whole keys; the ones after that do not reach the reader.
constexpr int MaxImageKeys = 251;

// What a build of a reader's programming image wrote, or why it wrote nothing.
struct ImageBuild {
    store::Status status = store::Status::ok();
    int readerNumber = 0;
    QString readerCode;      // the image's ReaderCode field
    int firstList = 0;       // valid key holders with this reader's bit in Toegang1
    int secondList = 0;      // key holders with this reader's bit in Toegang2
    QString secondListStart; // "FF" when the first list is empty

    int keyCount() const { return firstList + secondList; } // stored as AantalSleutels
    bool keysCut() const { return keyCount() > MaxImageKeys; }
    // The Dutch warning to show before programming when keysCut().
    QString cutWarning() const;
};

// Composes the programming image of reader `readerNumber` of `dataDir`: `changes` receives the
// new content of "autonoom.hex" (record 1) and of the reader file (the reader's AantalSleutels),
// to be written as one change. A reader that cannot be programmed correctly (no such reader, a
// reader above 128, a reader code or key entry with no byte value) is refused with a Dutch
// message, and `changes` stays empty.
ImageBuild composeImage(const QString& dataDir, int readerNumber, QList<store::FileChange>& changes);

// The 512 bytes a programming key receives from "autonoom.hex" of `dataDir`: the image with its
// last byte replaced by the CRC-8 of the 511 before it. Fails with a Dutch message when the file
// is missing, short or holds a pair with no byte value.
store::Status loadKeyImage(const QString& dataDir, QByteArray& bytes);
// The same from the characters of an "autonoom.hex".
store::Status keyBytes(const QByteArray& imageFileChars, QByteArray& bytes);
// The 512 bytes reader `readerNumber` would get now, composed and not written.
ImageBuild currentKeyImage(const QString& dataDir, int readerNumber, QByteArray& bytes);

// Who one reader's programming image lists: key holders by record number (from 1), in record
// order, the first list before the second. Past MaxImageKeys entries do not reach the reader.
struct ReaderKeys {
    std::vector<int> first;      // valid key holders with the reader's bit in Toegang1
    std::vector<int> second;     // every key holder with the reader's bit in Toegang2
    std::vector<int> withoutKey; // key holders with such access but no four-character key code: left out
    // The first listed key holder whose key entry has no byte value, which refuses the build;
    // 0 when there is none. The lists stop before it.
    int badHolder = 0;
    int count() const { return int(first.size() + second.size()); }
};

// The key lists of the readers with index from..to-1 (record number - 1), selected from the
// key-holder file's content in one pass over the key holders. Readers above 128 get none.
std::vector<ReaderKeys> selectKeyLists(const QByteArray& holders, int from, int to);
// Only how many entries each of those lists would have, ReaderKeys::count(), without the lists.
std::vector<int> keyCounts(const QByteArray& holders, int from, int to);

// Where key holder k (from 1) stands in the lists of readers 0..readers-1, found without making
// them: its place (from 0) in the first and in the second list, -1 where it is not in one; whether
// it is left out for want of a key; and the length of the first list.
struct HolderPlace {
    int first = -1, second = -1;
    bool withoutKey = false;
    int firstLength = 0;
};
std::vector<HolderPlace> holderPlaces(const QByteArray& holders, int k, int readers);

// The readers (record numbers up to readerCount, ascending) in whose key lists the key holders
// of `holders` have an entry: what changes for those readers when the key holders are added.
QList<int> readersWithKeys(const QByteArray& holders, int readerCount);

// The four characters key holder n (from 1) gives a key list.
QString keyEntry(const QByteArray& holders, int n);

// The number of entries reader index `r`'s two key lists take from the key-holder file's
// content (counted up to the first key entry that has no byte value, which refuses the build).
int keyCount(const QByteArray& holders, int r);

// A reader that must be programmed again (its mark "X"), by record number.
struct MarkedReader {
    int reader = 0;
    QString name;
    QString code; // LezerKode as it stands
};
// The marked readers of `dataDir` in record order; nothing is written.
store::Status markedReaders(const QString& dataDir, QList<MarkedReader>& marked);

// Whole-file read; a missing file reads as empty when `missingIsEmpty`.
store::Status readWholeFile(const QString& path, QByteArray& content, bool missingIsEmpty);

} // namespace image
