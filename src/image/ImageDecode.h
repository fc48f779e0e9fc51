#pragma once

#include "store/Status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace image {

// A programming image taken apart: what a reader will learn from it, and what is wrong with it.
struct DecodedImage {
    // What the 512 bytes are: a programming key's memory (byte 511 the CRC-8 of the bytes
    // before it), or the image in "autonoom.hex" (byte 511 "AA", replaced on the way to the key).
    enum class Source { KeyMemory, ImageFile };

    Source source = Source::KeyMemory;
    QByteArray bytes;           // the 512 image bytes; an undefined pair counts as 0x00
    QString readerCode;         // bytes 0 to 2, six hexadecimal digits
    int headerWord = 0;         // bytes 3 and 4, 0x0001 in every image
    int secondListStart = 0xFF; // byte 5: 1-based entry number, 0xFF when the first list is empty
    int optionByte = 0;         // byte 6, `Werking` of the reader
    int relayTime = 0;          // byte 7
    QStringList firstList;      // entries of four hexadecimal digits, in image order
    QStringList secondList;
    bool halfKey = false;      // byte 510 holds the first half of a 252nd key
    int lastByte = 0;          // byte 511 as found
    int crc = 0;               // the CRC-8 of bytes 0 to 510
    QList<int> undefinedPairs; // image-file pairs that are neither two hex digits nor two blanks
    QStringList problems;      // one Dutch sentence per fault found

    bool lastByteRight() const; // the CRC-8 in key memory, "AA" in the image file
    bool blank() const;         // every byte zero: a key that was never written
    QString ledText() const;    // "Intern", "Extern" or "Extern Invers"
    QString relaisText() const; // "Houd" or "Tijd"
};

// Decodes 512 image bytes (shorter input is padded with zeros).
DecodedImage decodeImage(const QByteArray& bytes, DecodedImage::Source source);

// Decodes a file's content: 512 bytes of key memory, the same as 16 lines of 64 hexadecimal
// digits (as "torvane-tool keyimage" prints them) or as OWFS's hex dump (one line of 1024
// hexadecimal digits whose last byte is the CRC-8 of the others), or an "autonoom.hex" of 1024
// characters. `asMemory` reads any line of 1024 hexadecimal digits as key memory. Fails with a
// Dutch message when the content is none of these.
store::Status decodeImageData(const QByteArray& content, DecodedImage& image, bool asMemory = false);
store::Status decodeImageFile(const QString& path, DecodedImage& image, bool asMemory = false);

// The decoding as Dutch text lines, problems last; the same for the simulator window and the tool.
QStringList describeImage(const DecodedImage& image);

} // namespace image
