#pragma once

#include "Record.h"

// The four record layouts of the data files, field by field at their byte offsets.
// Reserved fields have accessors too, so tools can show them; no window changes them.

#define TORVANE_TEXT_FIELD(Name, Offset, Width)                                                                        \
    QString Name() const {                                                                                             \
        return text(Offset, Width);                                                                                    \
    }                                                                                                                  \
    void set##Name(const QString& value) {                                                                             \
        setText(Offset, Width, value);                                                                                 \
    }
#define TORVANE_INT16_FIELD(Name, Offset)                                                                              \
    qint16 Name() const {                                                                                              \
        return int16(Offset);                                                                                          \
    }                                                                                                                  \
    void set##Name(qint16 value) {                                                                                     \
        setInt16(Offset, value);                                                                                       \
    }
#define TORVANE_BYTE_FIELD(Name, Offset)                                                                               \
    quint8 Name() const {                                                                                              \
        return byte(Offset);                                                                                           \
    }                                                                                                                  \
    void set##Name(quint8 value) {                                                                                     \
        setByte(Offset, value);                                                                                        \
    }
#define TORVANE_RAW_FIELD(Name, Offset, Width)                                                                         \
    QByteArray Name() const {                                                                                          \
        return raw(Offset, Width);                                                                                     \
    }                                                                                                                  \
    void set##Name(const QByteArray& value) {                                                                          \
        setRaw(Offset, Width, value);                                                                                  \
    }

namespace store {

// A reader, "autonoom.bst".
class AutonoomRecord : public Record {
public:
    static constexpr int Length = 128;
    AutonoomRecord() : Record(Length) {}

    TORVANE_TEXT_FIELD(LezerKode, 0, 6)
    TORVANE_TEXT_FIELD(Reserve1, 6, 4)
    TORVANE_BYTE_FIELD(Werking, 10)
    TORVANE_TEXT_FIELD(Reserve2, 11, 1)
    TORVANE_INT16_FIELD(RelaisTijd, 12)
    TORVANE_TEXT_FIELD(Datum, 14, 8)
    TORVANE_TEXT_FIELD(Reserve3, 22, 4)
    TORVANE_INT16_FIELD(Reserve4, 26)
    TORVANE_INT16_FIELD(Reserve5, 28)
    TORVANE_INT16_FIELD(Reserve6, 30)
    TORVANE_INT16_FIELD(Reserve7, 32)
    TORVANE_TEXT_FIELD(LezerNaam, 34, 20)
    TORVANE_TEXT_FIELD(Reserve8, 54, 1)
    TORVANE_TEXT_FIELD(Reserve9, 55, 1)
    TORVANE_TEXT_FIELD(Reserve10, 56, 1)
    TORVANE_TEXT_FIELD(Reserve11, 57, 1)
    TORVANE_INT16_FIELD(AantalSleutels, 58)
    TORVANE_TEXT_FIELD(Gewijzigd, 60, 1)
    TORVANE_TEXT_FIELD(Reserve12, 61, 67)
};

// Option bits of `Werking`.
namespace werking {
constexpr quint8 Saved = 2;  // set by every save from the reader grid
constexpr quint8 Houd = 4;   // relay holds; clear: timed ("Tijd")
constexpr quint8 Extern = 8; // LED external; clear: internal
constexpr quint8 NotInverted = 16;

QString ledText(quint8 w);    // "Intern", "Extern" or "Extern Invers"
QString relaisText(quint8 w); // "Houd" or "Tijd"
// The byte a grid row saves: 2, plus the bits its LED and relay texts stand for.
quint8 fromTexts(const QString& led, const QString& relais);
} // namespace werking

// A key holder, "asleutel.bst".
class SleutelRecord : public Record {
public:
    static constexpr int Length = 512;
    static constexpr int AccessSetLength = 16;
    // The fields read in place by whole-file passes.
    static constexpr int GeldigOffset = 0;
    static constexpr int NaamOffset = 14, NaamWidth = 30;
    static constexpr int SleutelCodeOffset = 157, SleutelCodeWidth = 10;
    static constexpr int Toegang1Offset = 291;
    static constexpr int Toegang2Offset = 307;
    SleutelRecord() : Record(Length) {}

    TORVANE_TEXT_FIELD(Geldig, GeldigOffset, 1)
    TORVANE_TEXT_FIELD(Reserve1, 1, 1)
    TORVANE_TEXT_FIELD(Reserve2, 2, 12)
    TORVANE_TEXT_FIELD(Naam, NaamOffset, NaamWidth)
    TORVANE_TEXT_FIELD(Adres, 44, 30)
    TORVANE_TEXT_FIELD(Reserve3, 74, 7)
    TORVANE_TEXT_FIELD(Woonplaats, 81, 21)
    TORVANE_TEXT_FIELD(Telefoon, 102, 15)
    TORVANE_TEXT_FIELD(Reserve4, 117, 15)
    TORVANE_TEXT_FIELD(Mobiel, 132, 15)
    TORVANE_TEXT_FIELD(Reserve5, 147, 10)
    TORVANE_TEXT_FIELD(SleutelCode, SleutelCodeOffset, SleutelCodeWidth)
    TORVANE_TEXT_FIELD(Reserve6, 167, 8)
    TORVANE_TEXT_FIELD(MatrixTekst, 175, 58)
    TORVANE_TEXT_FIELD(Reserve7, 233, 58)
    TORVANE_RAW_FIELD(Toegang1, Toegang1Offset, AccessSetLength)
    TORVANE_RAW_FIELD(Toegang2, Toegang2Offset, AccessSetLength)
    TORVANE_RAW_FIELD(Reserve8, 323, 189)

    bool isValid() const { return Geldig() == QStringLiteral("1"); }
};

// A site, "locatie.bst".
class LocatieRecord : public Record {
public:
    static constexpr int Length = 986;
    LocatieRecord() : Record(Length) {}

    TORVANE_TEXT_FIELD(Reserve1, 0, 12)
    TORVANE_TEXT_FIELD(Locatie, 12, 30)
    TORVANE_TEXT_FIELD(Contactpersoon, 42, 30)
    TORVANE_TEXT_FIELD(Adres, 72, 30)
    TORVANE_TEXT_FIELD(Plaats, 102, 30)
    TORVANE_TEXT_FIELD(Telefoonnr, 132, 15)
    TORVANE_TEXT_FIELD(Faxnummer, 147, 15)
    TORVANE_TEXT_FIELD(Mobielnr, 162, 15)
    TORVANE_TEXT_FIELD(Internet, 177, 50)
    TORVANE_TEXT_FIELD(Map, 227, 12)
    TORVANE_TEXT_FIELD(Reserve2, 239, 50)
    TORVANE_TEXT_FIELD(Reserve3, 289, 697)
};

// The programming image, record 1 of "autonoom.hex".
class HexRecord : public Record {
public:
    static constexpr int Length = 1024;
    static constexpr int KeyListWidth = 1006;
    static constexpr int ImageSize = 512;
    HexRecord() : Record(Length) {}

    TORVANE_TEXT_FIELD(ReaderCode, 0, 6)
    TORVANE_TEXT_FIELD(HeaderWord, 6, 4)
    TORVANE_TEXT_FIELD(SecondListStart, 10, 2)
    TORVANE_TEXT_FIELD(OptionByte, 12, 2)
    TORVANE_TEXT_FIELD(RelayTime, 14, 2)
    TORVANE_TEXT_FIELD(KeyList, 16, 1006)
    TORVANE_TEXT_FIELD(CheckByte, 1022, 2)
};

// Two upper-case hex digits: the last two characters of "00" and the value's hex text
// (a negative 16-bit value gives its low byte).
QString hexPair(int value);

// The byte of a character pair of the image: two hex digits, or two blanks for 0x00.
// -1 for a pair with no defined byte value.
int pairValue(char high, char low);

// The 512 image bytes of a 1024-character image, as they go into the key before the last
// byte is replaced by the check value. Empty, with `badPair` set to the first undefined
// pair's index, when a pair has no byte value or the text is short.
QByteArray imageBytes(const QByteArray& chars, int* badPair = nullptr);

} // namespace store
