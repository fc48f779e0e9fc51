#include "Command.h"
#include "image/ImageBuilder.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/Records.h"
#include "store/SafeFile.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

using namespace store;

namespace {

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

// Zero bytes and other control characters made visible in a listing.
QString shown(const QString& text) {
    QString out;
    for (QChar c : text)
        out += c.unicode() < 0x20 ? QChar(u'·') : c;
    return out;
}

// The readers whose bit is set ("1,5,17"), or "-", appended to `out`.
void appendReaderList(QString& out, const char* set, int readers) {
    char16_t buffer[MaxAccessReaders * 4]; // 128 numbers of at most three digits and their commas
    qsizetype at = 0;
    for (int r = 0; r < std::min(readers, MaxAccessReaders); ++r) {
        if (!(quint8(set[r / 8]) >> (r % 8) & 1u))
            continue;
        if (at > 0)
            buffer[at++] = u',';
        const int n = r + 1;
        if (n >= 100)
            buffer[at++] = char16_t(u'0' + n / 100);
        if (n >= 10)
            buffer[at++] = char16_t(u'0' + n / 10 % 10);
        buffer[at++] = char16_t(u'0' + n % 10);
    }
    if (at == 0)
        buffer[at++] = u'-';
    out.append(reinterpret_cast<const QChar*>(buffer), at);
}

// `text` in a column `width` wide: right-aligned for a positive width, left for a negative one.
void appendPadded(QString& out, QStringView text, int width) {
    const qsizetype fill = std::max<qsizetype>(0, std::abs(width) - text.size());
    const auto blanks = [&] {
        const qsizetype at = out.size();
        out.resize(at + fill);
        std::fill(out.begin() + at, out.end(), u' ');
    };
    if (width > 0)
        blanks();
    out += text;
    if (width < 0)
        blanks();
}

// Cells side by side, two blanks apart, each in its column (see appendPadded), as one line.
QString row(std::initializer_list<std::pair<QString, int>> cells) {
    QString line;
    bool first = true;
    for (const auto& [text, width] : cells) {
        if (!std::exchange(first, false))
            line += QStringLiteral("  ");
        appendPadded(line, text, width);
    }
    return line + u'\n';
}

// A text field as the listing shows it: zero bytes and other control characters made visible.
void appendShown(QString& out, const char* bytes, int width) {
    const qsizetype at = out.size();
    appendText(out, bytes, width);
    for (QChar *c = out.data() + at, *end = out.data() + out.size(); c != end; ++c)
        if (c->unicode() < 0x20)
            *c = QChar(u'·');
}

// One key holder's line of the listing, straight from its record's bytes.
void appendHolderLine(QString& out, int number, const char* h, int readers) {
    char16_t digits[8];
    int n = 0;
    for (int rest = number; rest > 0 || n == 0; rest /= 10)
        digits[n++] = char16_t(u'0' + rest % 10);
    std::reverse(digits, digits + n);
    appendPadded(out, QStringView(digits, n), 5);
    out += QStringLiteral("  ");
    appendPadded(out, h[SleutelRecord::GeldigOffset] == '1' ? u"ja" : u"nee", -6);
    out += QStringLiteral("  ");
    appendShown(out, h + SleutelRecord::NaamOffset, SleutelRecord::NaamWidth);
    out += QStringLiteral("  ");
    appendShown(out, h + SleutelRecord::SleutelCodeOffset, SleutelRecord::SleutelCodeWidth);
    out += QStringLiteral("  ");
    appendReaderList(out, h + SleutelRecord::Toegang1Offset, readers);
    out += QStringLiteral("  ");
    appendReaderList(out, h + SleutelRecord::Toegang2Offset, readers);
    out += u'\n';
}

int runDump(const QStringList& args, QTextStream& out, QTextStream& err) {
    QString dir;
    int code = 0;
    if (!takeDataDir(dumpCommand(), args, out, err, &dir, &code))
        return code;
    QList<AutonoomRecord> readers;
    QByteArray holderBytes;
    if (!readAll(dumpCommand(), dir, ReaderFileName, readers, err) ||
        !fileContent(dumpCommand(), dir, KeyHolderFileName, holderBytes, err))
        return 1;
    const int holders = int(holderBytes.size() / SleutelRecord::Length);

    // Put together cell by cell: QString::arg would read a "%1" in a name as a place for the next cell.
    out << "Lezers (" << readers.size() << ")\n";
    out << row({{QStringLiteral("nr"), 4},
                {QStringLiteral("naam"), -20},
                {QStringLiteral("kode"), -6},
                {QStringLiteral("LED"), -13},
                {QStringLiteral("relais"), -6},
                {QStringLiteral("tijd"), 5},
                {QStringLiteral("sleutels"), 8},
                {QStringLiteral("datum"), -8},
                {QStringLiteral("wijz"), 0}});
    for (int i = 0; i < readers.size(); ++i) {
        const AutonoomRecord& r = readers[i];
        out << row({{QString::number(i + 1), 4},
                    {shown(r.LezerNaam()), -20},
                    {shown(r.LezerKode()), -6},
                    {werking::ledText(r.Werking()), -13},
                    {werking::relaisText(r.Werking()), -6},
                    {QString::number(r.RelaisTijd()), 5},
                    {QString::number(r.AantalSleutels()), 8},
                    {shown(r.Datum()), -8},
                    {r.Gewijzigd() == QStringLiteral("X") ? QStringLiteral("X") : QString(), 0}});
    }
    out << "\nSleutelhouders (" << holders << ")\n";
    out << row({{QStringLiteral("nr"), 5},
                {QStringLiteral("geldig"), -6},
                {QStringLiteral("naam"), -30},
                {QStringLiteral("sleutel"), -10},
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
        findings << QStringLiteral("%1: lengte %2 is geen veelvoud van %3; de laatste %4 bytes tellen niet mee")
                        .arg(QFileInfo(path).fileName())
                        .arg(size)
                        .arg(length)
                        .arg(size % length);
}

void checkReaders(const QList<AutonoomRecord>& readers, QStringList& findings) {
    if (readers.size() > MaxAccessReaders)
        findings << QStringLiteral("autonoom.bst: lezers %1 tot en met %2 liggen boven 128 en hebben geen toegangsbits")
                        .arg(MaxAccessReaders + 1)
                        .arg(readers.size());
    for (int i = 0; i < readers.size(); ++i) {
        QString code = readers[i].LezerKode();
        if (code.trimmed().isEmpty())
            continue;
        const QByteArray bytes = code.toLatin1();
        for (int p = 0; p < 3; ++p)
            if (pairValue(bytes[2 * p], bytes[2 * p + 1]) < 0) {
                findings << QStringLiteral("lezer %1: lezerkode \"%2\" geeft een tekenpaar zonder bytewaarde")
                                .arg(i + 1)
                                .arg(shown(code));
                break;
            }
    }
}

// Straight from the file's bytes: one key code decoded at a time into one buffer, the equal ones
// found by sorting the records by their code's bytes (the code page maps bytes to text one to one).
void checkKeyCodes(const QByteArray& holderBytes, QStringList& findings) {
    const int count = int(holderBytes.size() / SleutelRecord::Length);
    const auto codeOf = [&](int i) {
        return holderBytes.constData() + qsizetype(i) * SleutelRecord::Length + SleutelRecord::SleutelCodeOffset;
    };
    std::vector<int> withKey;
    withKey.reserve(size_t(count));
    QString code;
    for (int i = 0; i < count; ++i) {
        code.resize(0);
        appendText(code, codeOf(i), SleutelRecord::SleutelCodeWidth);
        if (isNoKey(code))
            continue;
        if (!isHexDigits(code))
            findings << QStringLiteral("sleutelhouder %1: sleutelcode \"%2\" is geen 10 hexadecimale cijfers")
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
        findings << QStringLiteral("sleutelcode %1 staat bij meer dan één sleutelhouder: %2")
                        .arg(shown(it.key()), it.value().join(QStringLiteral(", ")));
}

// Readers whose programming image would list more keys than it can hold.
void checkKeyCounts(int readers, const QByteArray& holders, QStringList& findings) {
    const std::vector<int> counts = image::keyCounts(holders, 0, readers);
    for (int r = 0; r < int(counts.size()); ++r) {
        const int keys = counts[size_t(r)];
        if (keys > image::MaxImageKeys)
            findings << QStringLiteral("lezer %1: %2 sleutels, meer dan de %3 die in een programmeersleutel passen")
                            .arg(r + 1)
                            .arg(keys)
                            .arg(image::MaxImageKeys);
    }
}

int runCheck(const QStringList& args, QTextStream& out, QTextStream& err) {
    QString dir;
    int code = 0;
    if (!takeDataDir(checkCommand(), args, out, err, &dir, &code))
        return code;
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
    checkKeyCodes(holderBytes, findings);
    checkKeyCounts(int(readers.size()), holderBytes, findings);
    for (const QString& f : findings)
        out << f << '\n';
    return findings.isEmpty() ? 0 : 1;
}

} // namespace

const Command& dumpCommand() {
    static const Command c{"dump", "DATAMAP", "toont de lezers en sleutelhouders van een gegevensmap", runDump};
    return c;
}

const Command& checkCommand() {
    static const Command c{
        "check", "DATAMAP",
        "meldt wat in een gegevensmap opvalt (afwijkende lengte, dubbele of foute sleutelcodes, ...);"
        " afsluitcode 0 als er niets is, 1 als er iets is",
        runCheck};
    return c;
}
