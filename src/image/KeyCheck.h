#pragma once

#include "image/ImageDecode.h"
#include "store/Status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace image {

// An entry that a key list on the key lacks or has too many, with the key holders whose key
// code begins with it ("Anna de Vries (1A2B000000)").
struct EntryChange {
    QString entry;
    QStringList holders;
};

// One reader whose code the key holds, and how the image it would get now differs from the key.
struct ReaderCheck {
    int reader = 0;
    QString name;
    store::Status status = store::Status::ok(); // why its image cannot be built now
    QList<EntryChange> firstAdded, firstRemoved, secondAdded, secondRemoved;
    int keyOptions = 0, nowOptions = 0;
    int keyRelay = 0, nowRelay = 0;
    bool secondStartDiffers = false;

    bool current() const;
    QStringList differences() const; // Dutch lines, empty when current
};

// What a programming key holds, checked against the site's data as they are now; nothing is written.
struct KeyCheck {
    DecodedImage key;
    QList<ReaderCheck> readers; // every reader whose lezerkode the key holds (codes need not be unique)

    bool readerImage() const; // a reader's image with the right CRC-8
    bool current() const;     // and one of its readers would get exactly this now
    QStringList report() const;
};

// `memory`: the key's 512 bytes. Reads the site's files, writes none.
KeyCheck checkKey(const QString& dataDir, const QByteArray& memory);

} // namespace image
