#include "site/KeyHolderCsv.h"

#include "store/AccessBits.h"
#include "store/Csv.h"
#include "store/TextCodec.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringEncoder>
#include <charconv>
#include <iterator>
#include <utility>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(site::KeyHolderCsv)
};
} // namespace

namespace site {

namespace {

using store::SleutelRecord;

// The order must match keyHolderColumns(): a name's index there is used as a Column, and a Column
// is used as an index into the names.
enum Column { Nummer, Geldig, Naam, Adres, Woonplaats, Telefoon, Mobiel, SleutelCode, MatrixTekst, Toegang1, Toegang2 };
constexpr int ColumnCount = Toegang2 + 1;

// The text columns and their fields.
struct TextColumn {
    Column column;
    store::FieldDescription field;
};
constexpr TextColumn TextColumns[] = {{Naam, SleutelRecord::field("Naam")},
                                      {Adres, SleutelRecord::field("Adres")},
                                      {Woonplaats, SleutelRecord::field("Woonplaats")},
                                      {Telefoon, SleutelRecord::field("Telefoon")},
                                      {Mobiel, SleutelRecord::field("Mobiel")},
                                      {MatrixTekst, SleutelRecord::field("MatrixTekst")}};

constexpr int CodeWidth = SleutelRecord::field("SleutelCode").width;
const QString NoKeyZeros = QStringLiteral("0000000000");

// Blank and ten zeros both mean no key. The zeros are compared as they stand, so callers trim
// first.
bool isNoKey(const QString& code) {
    return code.trimmed().isEmpty() || code == NoKeyZeros;
}

// Takes upper case only; rowRecord converts the code before asking, so a lower-case code in the
// file is still accepted.
bool isHexCode(const QString& code) {
    if (code.size() != CodeWidth)
        return false;
    for (QChar c : code)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// The value of a code isHexCode() accepts.
quint64 codeValue(QStringView code) {
    quint64 value = 0;
    for (QChar c : code)
        value = value << 4 | (c <= u'9' ? c.unicode() - u'0' : c.unicode() - u'A' + 10);
    return value;
}

// Why a text cannot go into a field of `width` characters; empty when it can.
QString textFault(QStringView text, int width) {
    if (text.size() > width)
        return Text::tr("is langer dan %1 tekens").arg(width);
    for (QChar c : text)
        if (c.unicode() >= 0x80 && !store::isRepresentable(c))
            return Text::tr("bevat het teken \"%1\", dat niet in het bestand kan").arg(c);
    return {};
}

QString notUtf8() {
    return Text::tr("de tekst is geen UTF-8, maar het bestand wel; sla het bestand opnieuw op als \"CSV UTF-8\"");
}

// The access set a toegang field names (reader numbers separated by blanks) set into the zero
// bits at `bits`; false with the reason in `fault` when it is refused.
bool readerSet(QStringView text, int readers, char* bits, QString* fault) {
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    for (const char16_t* p = begin; p != end;) {
        if (*p == u' ') {
            ++p;
            continue;
        }
        const char16_t* const start = p;
        // A word of at most four digits, its value taken as it is read; anything else is refused
        // once the word ends.
        unsigned n = 0;
        bool number = true;
        do {
            const unsigned d = unsigned(*p) - u'0';
            if (d > 9 || n > 999)
                number = false;
            n = n * 10 + d;
        } while (++p != end && *p != u' ');
        if (!number || n < 1 || n > unsigned(store::MaxAccessReaders)) {
            *fault = Text::tr("\"%1\" is geen lezernummer van 1 tot en met %2")
                         .arg(text.sliced(start - begin, p - start))
                         .arg(store::MaxAccessReaders);
            return false;
        }
        if (n > unsigned(readers)) {
            *fault = Text::tr("lezer %1 bestaat niet (de laatste lezer is %2)").arg(n).arg(readers);
            return false;
        }
        bits[(n - 1) / 8] = char(quint8(bits[(n - 1) / 8]) | 1u << ((n - 1) % 8));
    }
    return true;
}

// The columns of the header, by position; refusals when it is not a key-holder header.
QList<int> headerColumns(const store::csv::Row& header, QStringList& refusals) {
    const auto refuse = [&](const QString& why) { refusals << Text::tr("rij %1: %2").arg(header.number).arg(why); };
    QList<int> columns;
    if (!header.validText)
        refuse(notUtf8());
    else if (header.fields.join(QString()).contains(QChar(0)))
        refuse(Text::tr("de kopregel bevat nul-bytes: het bestand is geen tekst, of UTF-16 zonder byte-order "
                        "mark; sla het bestand op als \"CSV UTF-8\""));
    else if (header.fields.size() == 1 && header.fields.front().contains(u','))
        refuse(Text::tr("de kolommen zijn gescheiden door \",\"; Torvane verwacht \";\". Sla het bestand op als CSV "
                        "met \";\" als scheidingsteken."));
    for (const QString& name : header.fields) {
        const int c = int(keyHolderColumns().indexOf(name.trimmed().toLower()));
        if (c < 0 && refusals.isEmpty())
            refuse(Text::tr("onbekende kolom \"%1\"; bekend zijn: %2")
                       .arg(name, keyHolderColumns().join(QStringLiteral(", "))));
        else if (c >= 0 && columns.contains(c))
            refuse(Text::tr("de kolom \"%1\" staat er twee keer in").arg(name));
        columns << c;
    }
    if (refusals.isEmpty() && !columns.contains(Naam))
        refuse(Text::tr("de kolom \"naam\" ontbreekt"));
    return columns;
}

} // namespace

// Built on the first call and shared after that. The names are in lower case because headerColumns
// looks up the header in lower case.
const QStringList& keyHolderColumns() {
    static const QStringList columns{
        QStringLiteral("nummer"),   QStringLiteral("geldig"),      QStringLiteral("naam"),
        QStringLiteral("adres"),    QStringLiteral("woonplaats"),  QStringLiteral("telefoon"),
        QStringLiteral("mobiel"),   QStringLiteral("sleutelcode"), QStringLiteral("matrixtekst"),
        QStringLiteral("toegang1"), QStringLiteral("toegang2")};
    return columns;
}

QByteArray exportKeyHolders(const Site& site) {
    // The columns naam .. matrixtekst, in their order.
    static constexpr store::FieldDescription Texts[] = {
        SleutelRecord::field("Naam"),     SleutelRecord::field("Adres"),       SleutelRecord::field("Woonplaats"),
        SleutelRecord::field("Telefoon"), SleutelRecord::field("Mobiel"),      SleutelRecord::field("SleutelCode"),
        SleutelRecord::field("MatrixTekst")};
    static_assert(Naam + std::size(Texts) == Toegang1);
    // The lines go to UTF-8 a few dozen at a time, so the file is never held as UTF-16 too.
    constexpr qsizetype ConvertedAt = 16 * 1024;
    QByteArray bytes = store::csv::bom();
    bytes.reserve(qsizetype(site.holderCount()) * 256);
    QStringEncoder utf8(QStringEncoder::Utf8);
    QString text;
    const auto convert = [&] {
        const qsizetype at = bytes.size();
        bytes.resize(at + utf8.requiredSpace(text.size()));
        bytes.truncate(utf8.appendToBuffer(bytes.data() + at, text) - bytes.constData());
        text.resize(0);
    };
    store::csv::appendLine(text, keyHolderColumns());
    convert();
    const int readers = site.readerCount();
    // A row's fields go one after the other into `row`, which keeps its room from row to row, and
    // are written from there: no text of its own per field.
    QString row;
    qsizetype ends[ColumnCount];
    QStringView fields[ColumnCount];
    for (int k = 1; k <= site.holderCount(); ++k) {
        const char* h = site.holderData(k);
        if (isZeroRecord(h, SleutelRecord::Length))
            continue; // nobody: what a new site starts with, and the matrix shows no one either
        row.resize(0);
        int c = 0;
        char digits[12];
        row += QLatin1StringView(digits, std::to_chars(digits, digits + sizeof digits, k).ptr);
        ends[c++] = row.size();
        row += h[SleutelRecord::GeldigOffset] == '1' ? u'1' : u'0';
        ends[c++] = row.size();
        for (const store::FieldDescription& f : Texts) {
            store::appendText(row, h + f.offset, store::shownLength(h + f.offset, f.width));
            ends[c++] = row.size();
        }
        for (const int set : {SleutelRecord::Toegang1Offset, SleutelRecord::Toegang2Offset}) {
            appendReaderNumbers(row, h + set, readers);
            ends[c++] = row.size();
        }
        for (c = 0; c < ColumnCount; ++c)
            fields[c] = QStringView(row).sliced(c == 0 ? 0 : ends[c - 1], ends[c] - (c == 0 ? 0 : ends[c - 1]));
        store::csv::appendLine(text, fields);
        if (text.size() >= ConvertedAt)
            convert();
    }
    convert();
    return bytes;
}

// Shown in the chosen language, written into the change log in Dutch.
const char* const SummaryText = QT_TRANSLATE_NOOP("site::KeyHolderCsv", "%1 sleutelhouder(s), %2 lezer(s) gemarkeerd");

QString ImportPlan::summary() const {
    return Text::tr(SummaryText).arg(holders.size()).arg(marked.size());
}

changelog::Change ImportPlan::logLine(const Site& site, const QString& fileName) const {
    const int first = reuseFirst ? 1 : site.holderCount() + 1;
    QStringList readers;
    for (int n : marked)
        readers << QString::number(n);
    return {changelog::handeling::Import,
            QStringLiteral("sleutelhouders %1 tot en met %2").arg(first).arg(first + holders.size() - 1),
            QStringLiteral("%1 uit %2; gemarkeerde lezers: %3")
                .arg(QString::fromUtf8(SummaryText).arg(holders.size()).arg(marked.size()), fileName,
                     readers.isEmpty() ? QStringLiteral("geen") : readers.join(u' '))};
}

namespace {

// One row into `h`, a fresh record (all zero bytes: nothing is carried over from another one);
// false with the reasons added to `refusals` when the row is not acceptable. `codes` holds every key code taken so far
// and takes the row's.
bool rowRecord(const store::csv::Row& row, const QList<int>& columns, int readers, QHash<quint64, int>& codes,
               QStringList& refusals, SleutelRecord& h) {
    const auto before = refusals.size();
    const auto refuse = [&](const QString& why) { refusals << Text::tr("rij %1: %2").arg(row.number).arg(why); };
    if (!row.validText) {
        refuse(notUtf8());
        return false;
    }
    if (row.fields.size() > columns.size()) {
        refuse(Text::tr("%1 velden, maar de kopregel heeft %2 kolommen").arg(row.fields.size()).arg(columns.size()));
        return false;
    }
    // Read where the row holds them: the row's texts are used again for the next row.
    QStringView value[ColumnCount];
    for (qsizetype f = 0; f < row.fields.size(); ++f)
        value[columns[f]] = row.fields[f];

    const QStringView geldig = value[Geldig].trimmed().isEmpty() ? u"1" : value[Geldig].trimmed();
    if (geldig != u"1" && geldig != u"0")
        refuse(Text::tr("geldig is \"%1\"; toegestaan zijn 1 en 0").arg(value[Geldig]));
    for (const TextColumn& t : TextColumns)
        if (const QString fault = textFault(value[t.column], t.field.width); !fault.isEmpty())
            refuse(QStringLiteral("%1 %2").arg(keyHolderColumns()[t.column], fault));
    const QString code = value[SleutelCode].trimmed().toString().toUpper();
    const bool hasKey = !isNoKey(code);
    // Without a name a row is taken only when a key or access says whom it gives entry: the files
    // hold such key holders ("Nieuw" makes one), and an export of them must come back.
    if (value[Naam].trimmed().isEmpty() && !hasKey && value[Toegang1].trimmed().isEmpty() &&
        value[Toegang2].trimmed().isEmpty())
        refuse(Text::tr("de naam ontbreekt"));
    if (hasKey && !isHexCode(code))
        refuse(Text::tr("sleutelcode \"%1\" is geen 10 hexadecimale cijfers").arg(value[SleutelCode]));
    else if (hasKey) {
        const quint64 key = codeValue(code);
        if (const auto taken = codes.constFind(key); taken == codes.cend())
            codes.insert(key, -row.number);
        else if (*taken > 0)
            refuse(Text::tr("sleutelcode %1 hoort al bij sleutelhouder %2").arg(code).arg(*taken));
        else
            refuse(Text::tr("sleutelcode %1 staat ook op rij %2").arg(code).arg(-*taken));
    }
    QString fault;
    char access[2][SleutelRecord::AccessSetLength] = {};
    if (!readerSet(value[Toegang1], readers, access[0], &fault))
        refuse(Text::tr("toegang1: ") + fault);
    if (!readerSet(value[Toegang2], readers, access[1], &fault))
        refuse(Text::tr("toegang2: ") + fault);
    if (refusals.size() != before)
        return false;

    constexpr store::FieldDescription Geldigheid = SleutelRecord::field("Geldig");
    h.setText(Geldigheid.offset, Geldigheid.width, geldig);
    for (const TextColumn& t : TextColumns)
        h.setText(t.field.offset, t.field.width, value[t.column]);
    h.setSleutelCode(code);
    h.setToegang1(QByteArray::fromRawData(access[0], SleutelRecord::AccessSetLength));
    h.setToegang2(QByteArray::fromRawData(access[1], SleutelRecord::AccessSetLength));
    return true;
}

} // namespace

ImportPlan planImport(const Site& site, const QByteArray& csv) {
    ImportPlan plan;
    QHash<quint64, int> codes; // key code's value -> who has it: a record number, or minus a row number
    for (int k = 1; k <= site.holderCount(); ++k) {
        const QString code =
            store::decodeText(site.holderData(k) + SleutelRecord::SleutelCodeOffset, CodeWidth).trimmed().toUpper();
        if (!isNoKey(code) && isHexCode(code)) // another code is refused in the file, and matches none
            codes.insert(codeValue(code), k);
    }
    const int readers = site.readerCount();
    // Row by row as the file is read, so that no list of every row's texts is made.
    bool header = true, headerRefused = false;
    QList<int> columns;
    const store::Status read = store::csv::parse(csv, [&](const store::csv::Row& row) {
        if (std::exchange(header, false)) {
            columns = headerColumns(row, plan.refusals);
            headerRefused = !plan.ok();
        } else if (!headerRefused) {
            SleutelRecord h;
            if (rowRecord(row, columns, readers, codes, plan.refusals, h))
                plan.holders << h;
        }
    });
    if (!read) {
        plan = ImportPlan();
        plan.refusals << read.message();
        return plan;
    }
    if (header) {
        plan.refusals << Text::tr("Het bestand is leeg: er staat geen kopregel in.");
        return plan;
    }
    if (headerRefused)
        return plan;
    plan.reuseFirst = site.holderCount() == 1 && isZeroRecord(site.holderData(1), SleutelRecord::Length);
    const int kept = plan.reuseFirst ? 0 : site.holderCount();
    if (plan.ok() && kept + plan.holders.size() > store::MaxRecords)
        plan.refusals << Text::tr("Er passen ten hoogste %1 sleutelhouders in het bestand; er zijn er al %2, het "
                                  "bestand voegt er %3 toe.")
                             .arg(store::MaxRecords)
                             .arg(kept)
                             .arg(plan.holders.size());
    if (!plan.ok()) {
        plan.holders.clear();
        return plan;
    }
    // The readers whose key lists change, by the builder's own rules.
    QByteArray added;
    added.reserve(plan.holders.size() * SleutelRecord::Length);
    for (const SleutelRecord& h : plan.holders)
        added += h.bytes();
    plan.marked = image::readersWithKeys(added, readers);
    return plan;
}

} // namespace site
