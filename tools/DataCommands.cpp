#include "Command.h"
#include "image/ImageBuilder.h"
#include "site/Site.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/Records.h"
#include "store/SafeFile.h"
#include "store/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

using namespace store;

namespace tool {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(tool::DataCommands)
};

// Every whole record of a file's content.
template <typename R> QList<R> records(const QByteArray& data) {
    QList<R> out;
    const int n = int(data.size() / R::Length);
    for (int i = 0; i < n; ++i) {
        R r;
        r.setBytes(data.constData() + qsizetype(i) * R::Length, R::Length);
        out.append(r);
    }
    return out;
}

// The content of the data folder's file `name` (a missing file is empty); false after saying on
// err why it cannot be read: a folder, a device or a dangling link is no data file.
bool fileContent(const Command& cmd, const QString& dir, const QString& name, QByteArray& data, QTextStream& err) {
    if (const Status s = readDataFile(dir + name, data, true); !s) {
        err << "torvane-tool " << cmd.name << ": " << s.message() << '\n';
        return false;
    }
    return true;
}

// Every whole record of the folder's file `name`, read in one go.
template <typename R>
bool readAll(const Command& cmd, const QString& dir, const QString& name, QList<R>& out, QTextStream& err) {
    QByteArray data;
    if (!fileContent(cmd, dir, name, data, err))
        return false;
    out = records<R>(data);
    return true;
}

// Control characters made visible in a listing.
QString visible(QString text) {
    for (QChar& c : text)
        if (c.unicode() < 0x20)
            c = u'·';
    return text;
}

// A text field as it is shown, control characters made visible.
QString shown(const QString& text) {
    return visible(shownText(text));
}

// A field of `r` as shown, in a column as wide as the field.
QString column(const Record& r, const FieldDescription& f) {
    return QStringLiteral("%1").arg(visible(shownValue(r, f)), -f.width);
}

// Cells side by side, two blanks apart, each right-aligned in a column `width` wide, or left-aligned
// for a negative width; put together one by one, as QString::arg would read a "%1" in a name as a
// place for the next cell.
QString row(std::initializer_list<std::pair<QString, int>> cells) {
    QString line;
    bool first = true;
    for (const auto& [text, width] : cells) {
        if (!std::exchange(first, false))
            line += QStringLiteral("  ");
        const QString fill(std::max<qsizetype>(0, std::abs(width) - text.size()), u' ');
        line += width > 0 ? fill + text : text + fill;
    }
    return line + u'\n';
}

// Every field of each record as its layout describes it, reserved ones included.
template <typename R> void listFields(const QString& title, const QList<R>& records, QTextStream& out) {
    out << title << " (" << records.size() << ")\n";
    for (int i = 0; i < records.size(); ++i) {
        out << "nr " << (i + 1) << '\n';
        for (const FieldDescription& f : R::Fields)
            out << QStringLiteral("  %1 %2 %3  %4\n")
                       .arg(QString::fromLatin1(f.name.data(), qsizetype(f.name.size())), -15)
                       .arg(f.offset, 4)
                       .arg(f.width, 4)
                       .arg(visible(shownValue(records[i], f)));
    }
}

// The readers whose bit is set ("1,5,17"), or "-", appended to `out`.
void appendReaderList(QString& out, const char* set, int readers) {
    const qsizetype at = out.size();
    site::appendReaderNumbers(out, set, readers, u',');
    if (out.size() == at)
        out += u'-';
}

// `count` blanks appended to `out`.
void appendBlanks(QString& out, qsizetype count) {
    const qsizetype at = out.size();
    out.resize(at + std::max<qsizetype>(0, count));
    std::fill(out.begin() + at, out.end(), u' ');
}

// `text` in a column `width` wide, left-aligned, and the two blanks to the next column.
void appendCell(QString& out, QStringView text, int width) {
    out += text;
    appendBlanks(out, std::max<qsizetype>(0, width - text.size()) + 2);
}

// A text field as shown(), in a column as wide as the field, and the two blanks to the next
// column, decoded straight into `out`.
void appendFieldCell(QString& out, const char* field, int width) {
    const qsizetype at = out.size();
    appendText(out, field, shownLength(field, width));
    for (auto c = out.begin() + at; c != out.end(); ++c)
        if (c->unicode() < 0x20)
            *c = u'·';
    appendBlanks(out, std::max<qsizetype>(0, width - (out.size() - at)) + 2);
}

// One key holder's line of the listing (as row() would make it), straight from its record's bytes.
void appendHolderLine(QString& out, int number, const char* h, int readers) {
    char digits[12];
    const QLatin1StringView n(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
    appendBlanks(out, 5 - n.size());
    out.append(n).append(QStringLiteral("  "));
    appendCell(out, h[SleutelRecord::GeldigOffset] == '1' ? u"ja" : u"nee", 6);
    appendFieldCell(out, h + SleutelRecord::NaamOffset, SleutelRecord::NaamWidth);
    appendFieldCell(out, h + SleutelRecord::SleutelCodeOffset, SleutelRecord::SleutelCodeWidth);
    appendReaderList(out, h + SleutelRecord::Toegang1Offset, readers);
    out += QStringLiteral("  ");
    appendReaderList(out, h + SleutelRecord::Toegang2Offset, readers);
    out += u'\n';
}

int runDump(const Arguments& given, QTextStream& out, QTextStream& err) {
    const QString& dir = given.positional.first();
    const bool everyField = given.isSet("fields");
    QList<AutonoomRecord> readers;
    QByteArray holderBytes;
    if (!readAll(dumpCommand(), dir, ReaderFileName, readers, err) ||
        !fileContent(dumpCommand(), dir, KeyHolderFileName, holderBytes, err))
        return 1;
    const int holders = int(holderBytes.size() / SleutelRecord::Length);
    if (everyField) {
        listFields(QStringLiteral("Lezers"), readers, out);
        out << '\n';
        listFields(QStringLiteral("Sleutelhouders"), records<SleutelRecord>(holderBytes), out);
        return 0;
    }

    constexpr FieldDescription LezerNaam = AutonoomRecord::field("LezerNaam"),
                               LezerKode = AutonoomRecord::field("LezerKode"), Datum = AutonoomRecord::field("Datum");
    out << "Lezers (" << readers.size() << ")\n";
    out << row({{QStringLiteral("nr"), 4},
                {QStringLiteral("naam"), -LezerNaam.width},
                {QStringLiteral("kode"), -LezerKode.width},
                {QStringLiteral("LED"), -13},
                {QStringLiteral("relais"), -6},
                {QStringLiteral("tijd"), 5},
                {QStringLiteral("sleutels"), 8},
                {QStringLiteral("datum"), -Datum.width},
                {QStringLiteral("wijz"), 0}});
    for (int i = 0; i < readers.size(); ++i) {
        const AutonoomRecord& r = readers[i];
        out << row({{QString::number(i + 1), 4},
                    {column(r, LezerNaam), 0},
                    {column(r, LezerKode), 0},
                    {werking::ledText(r.Werking()), -13},
                    {werking::relaisText(r.Werking()), -6},
                    {QString::number(r.RelaisTijd()), 5},
                    {QString::number(r.AantalSleutels()), 8},
                    {column(r, Datum), 0},
                    {r.Gewijzigd() == QStringLiteral("X") ? QStringLiteral("X") : QString(), 0}});
    }
    constexpr FieldDescription Naam = SleutelRecord::field("Naam"), SleutelCode = SleutelRecord::field("SleutelCode");
    out << "\nSleutelhouders (" << holders << ")\n";
    out << row({{QStringLiteral("nr"), 5},
                {QStringLiteral("geldig"), -6},
                {QStringLiteral("naam"), -Naam.width},
                {QStringLiteral("sleutel"), -SleutelCode.width},
                {QStringLiteral("toegang1"), 0},
                {QStringLiteral("toegang2"), 0}});
    // One text for all of them, written at once: a listing of 32,767 lines is no slower than its bytes.
    QString text;
    text.reserve(qsizetype(holders) * 320); // with both reader lists, a line is some 300 characters
    for (int i = 0; i < holders; ++i)
        appendHolderLine(text, i + 1, holderBytes.constData() + qsizetype(i) * SleutelRecord::Length,
                         int(readers.size()));
    out << text;
    return 0;
}

bool isHexDigits(const QString& text) {
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// A key code that stands for no key: blank, or the ten zeros older records hold.
bool isNoKey(const QString& code) {
    return code.trimmed().isEmpty() || code == QStringLiteral("0000000000");
}

void checkLength(const QString& path, int length, QStringList& findings) {
    const qint64 size = QFileInfo(path).size();
    if (QFileInfo::exists(path) && size % length != 0)
        findings << Text::tr("%1: lengte %2 is geen veelvoud van %3; de laatste %4 bytes tellen niet mee")
                        .arg(QFileInfo(path).fileName())
                        .arg(size)
                        .arg(length)
                        .arg(size % length);
}

void checkReaders(const QList<AutonoomRecord>& readers, QStringList& findings) {
    if (readers.size() > MaxAccessReaders)
        findings << Text::tr("autonoom.bst: lezers %1 tot en met %2 liggen boven 128 en hebben geen toegangsbits")
                        .arg(MaxAccessReaders + 1)
                        .arg(readers.size());
    for (int i = 0; i < readers.size(); ++i) {
        QString code = readers[i].LezerKode();
        if (code == QString(code.size(), u' ')) // blanks only: the image builder takes "000000"
            continue;
        const QByteArray bytes = code.toLatin1();
        for (int p = 0; p < 3; ++p)
            if (pairValue(bytes[2 * p], bytes[2 * p + 1]) < 0) {
                findings << Text::tr("lezer %1: lezerkode \"%2\" geeft een tekenpaar zonder bytewaarde")
                                .arg(i + 1)
                                .arg(shown(code));
                break;
            }
    }
}

// Straight from the file's bytes: one key code decoded at a time into one buffer, the equal ones
// found by sorting the records by their code's bytes (the code page maps bytes to text one to one).
// `first` is the index of the first record to look at.
void checkKeyCodes(const QByteArray& holderBytes, int first, QStringList& findings) {
    const int count = int(holderBytes.size() / SleutelRecord::Length);
    const auto codeOf = [&](int i) {
        return holderBytes.constData() + qsizetype(i) * SleutelRecord::Length + SleutelRecord::SleutelCodeOffset;
    };
    std::vector<int> withKey;
    withKey.reserve(size_t(count));
    QString code;
    for (int i = first; i < count; ++i) {
        code.resize(0);
        appendText(code, codeOf(i), SleutelRecord::SleutelCodeWidth);
        if (isNoKey(code))
            continue;
        if (!isHexDigits(code))
            findings << Text::tr("sleutelhouder %1: sleutelcode \"%2\" is geen 10 hexadecimale cijfers")
                            .arg(i + 1)
                            .arg(shown(code));
        withKey.push_back(i);
    }
    const auto bytesOf = [&](int i) { return std::string_view(codeOf(i), SleutelRecord::SleutelCodeWidth); };
    std::stable_sort(withKey.begin(), withKey.end(), [&](int a, int b) { return bytesOf(a) < bytesOf(b); });
    QMap<QString, QStringList> duplicates; // named in key-code order, each with its holders in record order
    for (size_t first = 0, next = 0; first < withKey.size(); first = next) {
        for (next = first + 1; next < withKey.size() && bytesOf(withKey[next]) == bytesOf(withKey[first]); ++next)
            ;
        if (next - first < 2)
            continue;
        QStringList& numbers = duplicates[decodeText(codeOf(withKey[first]), SleutelRecord::SleutelCodeWidth)];
        for (size_t k = first; k < next; ++k)
            numbers << QString::number(withKey[k] + 1);
    }
    for (auto it = duplicates.cbegin(); it != duplicates.cend(); ++it)
        findings << Text::tr("sleutelcode %1 staat bij meer dan één sleutelhouder: %2")
                        .arg(shown(it.key()), it.value().join(QStringLiteral(", ")));
}

// Readers whose programming image would list more keys than it can hold.
void checkKeyCounts(int readers, const QByteArray& holders, QStringList& findings) {
    const std::vector<int> counts = image::keyCounts(holders, 0, readers);
    for (int r = 0; r < int(counts.size()); ++r) {
        const int keys = counts[size_t(r)];
        if (keys > image::MaxImageKeys)
            findings << Text::tr("lezer %1: %2 sleutels, meer dan de %3 die in een programmeersleutel passen")
                            .arg(r + 1)
                            .arg(keys)
                            .arg(image::MaxImageKeys);
    }
}

int runCheck(const Arguments& given, QTextStream& out, QTextStream& err) {
    const QString& dir = given.positional.first();
    QList<AutonoomRecord> readers;
    QByteArray holderBytes, image;
    if (!readAll(checkCommand(), dir, ReaderFileName, readers, err) ||
        !fileContent(checkCommand(), dir, KeyHolderFileName, holderBytes, err) ||
        !fileContent(checkCommand(), dir, ImageFileName, image, err))
        return 1;
    QStringList findings;
    checkLength(dir + ReaderFileName, AutonoomRecord::Length, findings);
    checkLength(dir + KeyHolderFileName, SleutelRecord::Length, findings);
    checkLength(dir + ImageFileName, HexRecord::Length, findings);
    checkReaders(readers, findings);
    // Every site the program makes starts with a key holder 1 of zero bytes: nobody, not a fault.
    const bool newSiteFirst = holderBytes.size() >= SleutelRecord::Length &&
                              site::isZeroRecord(holderBytes.constData(), SleutelRecord::Length);
    checkKeyCodes(holderBytes, newSiteFirst ? 1 : 0, findings);
    checkKeyCounts(int(readers.size()), holderBytes, findings);
    for (const QString& f : findings)
        out << f << '\n';
    return findings.isEmpty() ? 0 : 1;
}

} // namespace

const Command& dumpCommand() {
    static const Command c{
        "dump",
        QT_TRANSLATE_NOOP("tool::Command", "DATAMAP [--fields]"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "toont de lezers en sleutelhouders van een gegevensmap; met --fields elk veld van elk "
                          "record (naam, plaats, breedte, waarde), de gereserveerde velden ook"),
        First::DataDir,
        1,
        {{"fields"}},
        runDump};
    return c;
}

const Command& checkCommand() {
    static const Command c{
        "check",
        QT_TRANSLATE_NOOP("tool::Command", "DATAMAP"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "meldt wat in een gegevensmap opvalt (afwijkende lengte, dubbele of foute sleutelcodes, ...);"
                          " afsluitcode 0 als er niets is, 1 als er iets is"),
        First::DataDir,
        1,
        {},
        runCheck};
    return c;
}

} // namespace tool
