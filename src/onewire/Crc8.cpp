/*
 * Computes the 1-Wire CRC-8 by table lookup and turns family codes into display text. crc8 runs
 * its bytes through the table that Crc8Table builds on the first call and then keeps; FamilyNames
 * uses neither.
 */
#include "Crc8.h"

namespace onewire {

const std::array<quint8, 256>& Crc8Table() {
    static const std::array<quint8, 256> table = [] {
        std::array<quint8, 256> t{};
        for (int i = 0; i < 256; ++i) {
            // For i = 1 the steps give 0x8C, 0x46, 0x23, 0x9D, 0xC2, 0x61, 0xBC, 0x5E, so t[1] is
            // 0x5E.
            quint8 v = quint8(i);
            for (int step = 0; step < 8; ++step)
                v = (v & 1) ? quint8((v >> 1) ^ 0x8C) : quint8(v >> 1);
            t[size_t(i)] = v;
        }
        return t;
    }();
    return table;
}

quint8 crc8(const QByteArray& bytes) {
    // Empty input returns this 0 too, so a zero result alone does not prove that data was there.
    quint8 crc = 0;
    // Where char is signed, a byte from 0x80 up would give a negative index without the quint8
    // cast.
    for (const char b : bytes)
        crc = Crc8Table()[crc ^ quint8(b)];
    return crc;
}

QString FamilyNames(int family) {
    struct Name {
        int code;
        const char16_t* text;
    };
    static const Name names[] = {
        {0x01, u"DS1990A"},    {0x04, u"DS1994(klok)"}, {0x06, u"DS1993(prog)"}, {0x08, u"DS1992"},
        {0x09, u"DS1982"},     {0x0A, u"DS1995"},       {0x0B, u"DS1985"},       {0x0C, u"DS1986"},
        {0x14, u"DS1971"},     {0x1A, u"DS1963"},       {0x21, u"Thermochron"},  {0x22, u"DS1963S"},
        {0x23, u"DS1973"},     {0x82, u"DS1991"},       {0x89, u"DS1982 U"},     {0xB3, u"Lexmark"},
        {0xED, u"Prox kaart"},
    };
    for (const Name& n : names)
        if (n.code == family)
            return QString::fromUtf16(n.text);
    // Codes without a name (and the few outside the table, 0x00 and 0xF2 up) show in decimal.
    return QString::number(family);
}

} // namespace onewire
