/*
 * Translates between stored bytes and the texts people see: a reader's option byte, a field of any
 * layout, and the hex pairs of the programming image. shownValue works from the field description
 * alone, so it serves every record class. imageBytes relies on pairValue to tell a blank pair,
 * which is zero, from an undefined one.
 */
#include "Records.h"

#include "AccessBits.h"

#include <QStringList>

namespace store {
namespace werking {

QString ledText(quint8 w) {
    if (!(w & Extern))
        return QStringLiteral("Intern");
    return (w & NotInverted) ? QStringLiteral("Extern") : QStringLiteral("Extern Invers");
}

QString relaisText(quint8 w) {
    return (w & Houd) ? QStringLiteral("Houd") : QStringLiteral("Tijd");
}

// "Extern Invers" with "Tijd" gives 2 + 8 = 10; "Intern" with "Houd" gives 2 + 4 + 16 = 22.
quint8 fromTexts(const QString& led, const QString& relais) {
    quint8 w = Saved;
    if (relais == QStringLiteral("Houd"))
        w |= Houd;
    if (led.left(6) == QStringLiteral("Extern"))
        w |= Extern;
    if (led.right(6) != QStringLiteral("Invers"))
        w |= NotInverted;
    return w;
}

} // namespace werking

QString shownValue(const Record& record, const FieldDescription& field) {
    switch (field.kind) {
    case FieldKind::Text:
        return shownText(record.bytes().constData() + field.offset, field.width);
    case FieldKind::Int16:
        return QString::number(record.int16(field.offset));
    case FieldKind::Byte:
        return QString::number(record.byte(field.offset));
    case FieldKind::AccessSet: {
        QStringList numbers;
        for (int n : readersWithBit(record.raw(field.offset, field.width)))
            numbers << QString::number(n);
        return numbers.join(u',');
    }
    case FieldKind::Bytes:
        break;
    }
    return QString::fromLatin1(record.raw(field.offset, field.width).toHex(' ').toUpper());
}

QString hexPair(int value) {
    // 5 gives "005" and so "05"; 300 is 12C and gives "2C"; -1 is FFFF and gives "FF".
    return (QStringLiteral("00") + QString::number(quint16(qint16(value)), 16).toUpper()).right(2);
}

int pairValue(char high, char low) {
    // Only a pair of blanks counts as zero; one blank beside a digit gives -1.
    if (high == ' ' && low == ' ')
        return 0;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    const int h = digit(high), l = digit(low);
    return (h < 0 || l < 0) ? -1 : h * 16 + l;
}

QByteArray imageBytes(const QByteArray& chars, int* badPair) {
    QByteArray out(HexRecord::ImageSize, '\0');
    for (int i = 0; i < HexRecord::ImageSize; ++i) {
        // A missing character counts as a bad pair: 1023 characters fail at pair 511.
        const int v = 2 * i + 1 < chars.size() ? pairValue(chars[2 * i], chars[2 * i + 1]) : -1;
        if (v < 0) {
            if (badPair)
                *badPair = i;
            return {};
        }
        out[i] = char(v);
    }
    return out;
}

} // namespace store
