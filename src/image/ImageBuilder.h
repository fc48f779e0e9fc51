#pragma once

#include "store/Status.h"

#include <QByteArray>
#include <QString>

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

// Builds the programming image of reader `readerNumber` of `dataDir`: record 1 of "autonoom.hex"
// and the reader's AantalSleutels. A reader that cannot be programmed correctly (no such reader,
// a reader above 128, a reader code or key entry with no byte value) is refused with a Dutch
// message, and then no file is changed.
ImageBuild buildImage(const QString& dataDir, int readerNumber);

// The 512 bytes a programming key receives from "autonoom.hex" of `dataDir`: the image with its
// last byte replaced by the CRC-8 of the 511 before it. Fails with a Dutch message when the file
// is missing, short or holds a pair with no byte value.
store::Status loadKeyImage(const QString& dataDir, QByteArray& bytes);

// Clears reader n's mark (Gewijzigd a blank), as after a complete transfer; nothing else changes.
store::Status clearReaderMark(const QString& dataDir, int n);

// The number of entries reader index `r`'s two key lists take from the key-holder file's
// content (counted up to the first key entry that has no byte value, which refuses the build).
int keyCount(const QByteArray& holders, int r);

// Whole-file read; a missing file reads as empty when `missingIsEmpty`.
store::Status readWholeFile(const QString& path, QByteArray& content, bool missingIsEmpty);

} // namespace image
