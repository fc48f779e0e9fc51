#pragma once

#include "Record.h"

// The four record layouts of the data files, each described once, field by field: its name,
// byte offset, width and kind. The description is a table code can iterate (tools, the change
// log) and it makes the accessors, so both always agree. Reserved fields have accessors too, so
// tools can show them; no window changes them.

#include <string_view>

namespace store {

// How a field is stored and shown.
enum class FieldKind {
    Text,      // single-byte text, stored blank-padded and cut (Record::setText), shown by shownText
    Int16,     // 16-bit little-endian, shown in decimal
    Byte,      // one unsigned byte, shown in decimal
    AccessSet, // 16 bytes, one bit per reader, shown as the readers' numbers ("1,3")
    Bytes,     // reserved bytes of any value, shown in hexadecimal
};

struct FieldDescription {
    std::string_view name; // the program's own name for the field: "LezerNaam"
    int offset;
    int width;
    FieldKind kind;
};

// The field `name` of a layout; a name that is not there does not compile.
template <std::size_t N>
consteval FieldDescription fieldNamed(const FieldDescription (&fields)[N], std::string_view name) {
    for (const FieldDescription& f : fields)
        if (f.name == name)
            return f;
    throw "no such field";
}

// Whether the fields lie one after the other from byte 0 and fill exactly `length` bytes.
template <std::size_t N> constexpr bool fillsRecord(const FieldDescription (&fields)[N], int length) {
    int at = 0;
    for (const FieldDescription& f : fields) {
        const int expected = f.kind == FieldKind::Int16 ? 2 : f.kind == FieldKind::Byte ? 1 : f.width;
        if (f.offset != at || f.width != expected || f.width <= 0)
            return false;
        at += f.width;
    }
    return at == length;
}

} // namespace store

#define TORVANE_DESCRIBE(Name, Offset, Width, Kind) {#Name, Offset, Width, store::FieldKind::Kind},
#define TORVANE_ACCESSORS(Name, Offset, Width, Kind) TORVANE_##Kind##_FIELD(Name, Offset, Width)
#define TORVANE_Text_FIELD(Name, Offset, Width)                                                                        \
    QString Name() const {                                                                                             \
        return text(Offset, Width);                                                                                    \
    }                                                                                                                  \
    void set##Name(const QString& value) {                                                                             \
        setText(Offset, Width, value);                                                                                 \
    }
#define TORVANE_Int16_FIELD(Name, Offset, Width)                                                                       \
    qint16 Name() const {                                                                                              \
        return int16(Offset);                                                                                          \
    }                                                                                                                  \
    void set##Name(qint16 value) {                                                                                     \
        setInt16(Offset, value);                                                                                       \
    }
#define TORVANE_Byte_FIELD(Name, Offset, Width)                                                                        \
    quint8 Name() const {                                                                                              \
        return byte(Offset);                                                                                           \
    }                                                                                                                  \
    void set##Name(quint8 value) {                                                                                     \
        setByte(Offset, value);                                                                                        \
    }
#define TORVANE_Bytes_FIELD(Name, Offset, Width)                                                                       \
    QByteArray Name() const {                                                                                          \
        return raw(Offset, Width);                                                                                     \
    }                                                                                                                  \
    void set##Name(const QByteArray& value) {                                                                          \
        setRaw(Offset, Width, value);                                                                                  \
    }
#define TORVANE_AccessSet_FIELD(Name, Offset, Width) TORVANE_Bytes_FIELD(Name, Offset, Width)

// A record class's description and accessors from its field list.
#define TORVANE_LAYOUT(List)                                                                                           \
    static constexpr store::FieldDescription Fields[] = {List(TORVANE_DESCRIBE)};                                      \
    static consteval store::FieldDescription field(std::string_view name) {                                            \
        return store::fieldNamed(Fields, name);                                                                        \
    }                                                                                                                  \
    List(TORVANE_ACCESSORS)

namespace store {

#define TORVANE_AUTONOOM_FIELDS(F)                                                                                     \
    F(LezerKode, 0, 6, Text)                                                                                           \
    F(Reserve1, 6, 4, Text)                                                                                            \
    F(Werking, 10, 1, Byte)                                                                                            \
    F(Reserve2, 11, 1, Text)                                                                                           \
    F(RelaisTijd, 12, 2, Int16)                                                                                        \
    F(Datum, 14, 8, Text)                                                                                              \
    F(Reserve3, 22, 4, Text)                                                                                           \
    F(Reserve4, 26, 2, Int16)                                                                                          \
    F(Reserve5, 28, 2, Int16)                                                                                          \
    F(Reserve6, 30, 2, Int16)                                                                                          \
    F(Reserve7, 32, 2, Int16)                                                                                          \
    F(LezerNaam, 34, 20, Text)                                                                                         \
    F(Reserve8, 54, 1, Text)                                                                                           \
    F(Reserve9, 55, 1, Text)                                                                                           \
    F(Reserve10, 56, 1, Text)                                                                                          \
    F(Reserve11, 57, 1, Text)                                                                                          \
    F(AantalSleutels, 58, 2, Int16)                                                                                    \
    F(Gewijzigd, 60, 1, Text)                                                                                          \
    F(Reserve12, 61, 67, Text)

#define TORVANE_SLEUTEL_FIELDS(F)                                                                                      \
    F(Geldig, 0, 1, Text)                                                                                              \
    F(Reserve1, 1, 1, Text)                                                                                            \
    F(Reserve2, 2, 12, Text)                                                                                           \
    F(Naam, 14, 30, Text)                                                                                              \
    F(Adres, 44, 30, Text)                                                                                             \
    F(Reserve3, 74, 7, Text)                                                                                           \
    F(Woonplaats, 81, 21, Text)                                                                                        \
    F(Telefoon, 102, 15, Text)                                                                                         \
    F(Reserve4, 117, 15, Text)                                                                                         \
    F(Mobiel, 132, 15, Text)                                                                                           \
    F(Reserve5, 147, 10, Text)                                                                                         \
    F(SleutelCode, 157, 10, Text)                                                                                      \
    F(Reserve6, 167, 8, Text)                                                                                          \
    F(MatrixTekst, 175, 58, Text)                                                                                      \
    F(Reserve7, 233, 58, Text)                                                                                         \
    F(Toegang1, 291, 16, AccessSet)                                                                                    \
    F(Toegang2, 307, 16, AccessSet)                                                                                    \
    F(Reserve8, 323, 189, Bytes)

#define TORVANE_LOCATIE_FIELDS(F)                                                                                      \
    F(Reserve1, 0, 12, Text)                                                                                           \
    F(Locatie, 12, 30, Text)                                                                                           \
    F(Contactpersoon, 42, 30, Text)                                                                                    \
    F(Adres, 72, 30, Text)                                                                                             \
    F(Plaats, 102, 30, Text)                                                                                           \
    F(Telefoonnr, 132, 15, Text)                                                                                       \
    F(Faxnummer, 147, 15, Text)                                                                                        \
    F(Mobielnr, 162, 15, Text)                                                                                         \
    F(Internet, 177, 50, Text)                                                                                         \
    F(Map, 227, 12, Text)                                                                                              \
    F(Reserve2, 239, 50, Text)                                                                                         \
    F(Reserve3, 289, 697, Text)

#define TORVANE_HEX_FIELDS(F)                                                                                          \
    F(ReaderCode, 0, 6, Text)                                                                                          \
    F(HeaderWord, 6, 4, Text)                                                                                          \
    F(SecondListStart, 10, 2, Text)                                                                                    \
    F(OptionByte, 12, 2, Text)                                                                                         \
    F(RelayTime, 14, 2, Text)                                                                                          \
    F(KeyList, 16, 1006, Text)                                                                                         \
    F(CheckByte, 1022, 2, Text)

// A reader, "autonoom.bst".
class AutonoomRecord : public Record {
public:
    static constexpr int Length = 128;
    AutonoomRecord() : Record(Length) {}

    TORVANE_LAYOUT(TORVANE_AUTONOOM_FIELDS)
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
    SleutelRecord() : Record(Length) {}

    TORVANE_LAYOUT(TORVANE_SLEUTEL_FIELDS)

    // The fields read in place by whole-file passes.
    static constexpr int GeldigOffset = fieldNamed(Fields, "Geldig").offset;
    static constexpr int NaamOffset = fieldNamed(Fields, "Naam").offset;
    static constexpr int NaamWidth = fieldNamed(Fields, "Naam").width;
    static constexpr int SleutelCodeOffset = fieldNamed(Fields, "SleutelCode").offset;
    static constexpr int SleutelCodeWidth = fieldNamed(Fields, "SleutelCode").width;
    static constexpr int Toegang1Offset = fieldNamed(Fields, "Toegang1").offset;
    static constexpr int Toegang2Offset = fieldNamed(Fields, "Toegang2").offset;
    static constexpr int AccessSetLength = fieldNamed(Fields, "Toegang1").width;

    bool isValid() const { return Geldig() == QStringLiteral("1"); }
};

// A site, "locatie.bst".
class LocatieRecord : public Record {
public:
    static constexpr int Length = 986;
    LocatieRecord() : Record(Length) {}

    TORVANE_LAYOUT(TORVANE_LOCATIE_FIELDS)
};

// The programming image, record 1 of "autonoom.hex".
class HexRecord : public Record {
public:
    static constexpr int Length = 1024;
    static constexpr int ImageSize = 512;
    HexRecord() : Record(Length) {}

    TORVANE_LAYOUT(TORVANE_HEX_FIELDS)

    static constexpr int KeyListWidth = fieldNamed(Fields, "KeyList").width;
};

static_assert(fillsRecord(AutonoomRecord::Fields, AutonoomRecord::Length));
static_assert(fillsRecord(SleutelRecord::Fields, SleutelRecord::Length));
static_assert(fillsRecord(LocatieRecord::Fields, LocatieRecord::Length));
static_assert(fillsRecord(HexRecord::Fields, HexRecord::Length));

// A field of `record` as it is shown: text by shownText, numbers in decimal, an access set as
// its readers' numbers ("1,3", empty when none), reserved bytes in hexadecimal.
QString shownValue(const Record& record, const FieldDescription& field);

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
