#include "store/Csv.h"

#include "store/TextCodec.h"

#include <QCoreApplication>
#include <QStringDecoder>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(store::Csv)
};
} // namespace

namespace store::csv {

namespace {

// True when `text` is at least `apostrophes` "'" and then a formula character: such a text
// is written with one "'" more, so that reading can take exactly one off again.
bool formulaAfter(QStringView text, int apostrophes) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u'\'')
        ++i;
    return i >= apostrophes && i < text.size() && QStringView(u"=+-@").contains(text[i]);
}

bool needsQuotes(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u <= u';' && (u == u';' || u == u'"' || u == u'\n' || u == u'\r')) // most letters pass the first test
            return true;
    }
    return false;
}

// One field onto `out`, guarded and quoted where needed.
void appendField(QString& out, QStringView text) {
    const bool quote = needsQuotes(text);
    if (quote)
        out += u'"';
    if (formulaAfter(text, 0))
        out += u'\'';
    if (!quote) {
        out += text;
        return;
    }
    for (qsizetype from = 0;;) {
        const qsizetype q = text.indexOf(u'"', from);
        out += text.sliced(from, (q < 0 ? text.size() : q + 1) - from);
        if (q < 0)
            break;
        out += u'"'; // doubled
        from = q + 1;
    }
    out += u'"';
}

// A file's text as parse() reads it.
struct Decoded {
    QString text;
    QList<std::pair<qsizetype, qsizetype>> invalid; // [from, to) of each line that is not UTF-8
    QChar separator = u';';
};

// True when some non-ASCII bytes of `bytes` form a valid UTF-8 sequence.
bool hasUtf8Sequence(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = quint8(bytes[i]);
        if (lead < 0xC2 || lead > 0xF4)
            continue;
        const qsizetype length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length <= bytes.size() && bytes.sliced(i, length).isValidUtf8())
            return true;
    }
    return false;
}

// UTF-8 line by line, so that a line of another encoding spoils only its own row.
void decodeLines(QByteArrayView bytes, Decoded& out) {
    for (qsizetype from = 0; from < bytes.size();) {
        qsizetype end = from;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        end = std::min(end + 1, bytes.size());
        const QByteArrayView line = bytes.sliced(from, end - from);
        const qsizetype at = out.text.size();
        out.text += QString::fromUtf8(line);
        if (!line.isValidUtf8())
            out.invalid.append({at, out.text.size()});
        from = end;
    }
}

// A TAB when the first line has TABs and no ";".
QChar firstLineSeparator(QStringView text) {
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
        ++end;
    const QStringView first = text.first(end);
    return first.contains(u'\t') && !first.contains(u';') ? QChar(u'\t') : QChar(u';');
}

Decoded decode(const QByteArray& bytes) {
    Decoded out;
    const bool le = bytes.startsWith("\xFF\xFE"), be = bytes.startsWith("\xFE\xFF");
    if (le || be) {
        QStringDecoder utf16(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        out.text = utf16(QByteArrayView(bytes).sliced(2));
        out.separator = firstLineSeparator(out.text);
        return out;
    }
    const bool utf8Bom = bytes.startsWith(bom());
    const QByteArrayView body = QByteArrayView(bytes).sliced(utf8Bom ? 3 : 0);
    if (body.isValidUtf8())
        out.text = QString::fromUtf8(body);
    else if (utf8Bom || hasUtf8Sequence(body))
        decodeLines(body, out);
    else
        out.text = decodeText(body.data(), int(body.size()));
    return out;
}

bool isBlank(const QStringList& fields) {
    for (const QString& f : fields)
        for (QChar c : f)
            if (!c.isSpace())
                return false;
    return true;
}

} // namespace

QString field(const QString& text) {
    QString out;
    appendField(out, text);
    return out;
}

namespace {
template <class Fields> void appendFields(QString& out, const Fields& fields) {
    for (qsizetype i = 0; i < qsizetype(fields.size()); ++i) {
        if (i > 0)
            out += u';';
        appendField(out, fields[i]);
    }
    out += QLatin1String("\r\n");
}
} // namespace

void appendLine(QString& out, const QStringList& fields) {
    appendFields(out, fields);
}

void appendLine(QString& out, std::span<const QStringView> fields) {
    appendFields(out, fields);
}

QString line(const QStringList& fields) {
    QString out;
    appendLine(out, fields);
    return out;
}

QByteArray bom() {
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

QByteArray document(const QStringList& header, const QList<QStringList>& rows) {
    QString text;
    appendLine(text, header);
    for (const QStringList& r : rows)
        appendLine(text, r);
    return bom() + text.toUtf8();
}

QString unguard(const QString& text) {
    return formulaAfter(text, 1) ? text.mid(1) : text;
}

Status parse(const QByteArray& bytes, QList<Row>& rows) {
    rows.clear();
    const Status s = parse(bytes, [&rows](const Row& row) { rows << row; });
    if (!s)
        rows.clear();
    return s;
}

// Fields are cut out of the text whole rather than gathered a character at a time, into the
// strings of the row before.
Status parse(const QByteArray& bytes, const std::function<void(const Row&)>& each) {
    const Decoded decoded = decode(bytes);
    const QStringView all(decoded.text);
    const QChar separator = decoded.separator;
    // Where a field ends, as a mask of the characters below 64 ("\t", "\n", "\r", ";"): one test a character.
    const quint64 stops = 1ull << separator.unicode() | 1ull << '\n' | 1ull << '\r';
    const auto isStop = [stops](char16_t c) { return c < 64 && (stops >> c & 1); };
    const qsizetype n = all.size();
    qsizetype invalid = 0; // the first line not UTF-8 that the row may touch
    Row row;
    row.number = 1;
    qsizetype count = 0; // the fields of this row so far
    qsizetype i = 0, rowStart = 0;
    for (;;) {
        if (count == row.fields.size())
            row.fields.emplaceBack();
        QString& value = row.fields[count++];
        if (value.isDetached())
            value.resize(0); // its room used again
        else
            value = QString(); // a copy the caller keeps stays as it is
        if (i < n && all[i] == u'"') { // quoted up to the lone '"'; what follows it is taken as it is
            for (++i;;) {
                const qsizetype q = all.indexOf(u'"', i);
                if (q < 0)
                    return Status::fail(Text::tr("rij %1: een veld met \" is niet afgesloten.").arg(row.number));
                value += all.sliced(i, q - i);
                const bool doubled = q + 1 < n && all[q + 1] == u'"';
                i = q + (doubled ? 2 : 1);
                if (!doubled)
                    break;
                value += u'"';
            }
        }
        qsizetype end = i;
        while (end < n && !isStop(all[end].unicode()))
            ++end;
        value += all.sliced(i, end - i);
        if (formulaAfter(value, 1)) // as unguard() does
            value.remove(0, 1);
        if (end < n && all[end] == separator) {
            i = end + 1;
            continue;
        }
        row.fields.resize(count);
        while (invalid < decoded.invalid.size() && decoded.invalid[invalid].second <= rowStart)
            ++invalid;
        row.validText = invalid == decoded.invalid.size() || decoded.invalid[invalid].first > end;
        if (!isBlank(row.fields))
            each(row);
        if (end >= n)
            return Status::ok();
        ++row.number;
        count = 0;
        i = rowStart = end + (all[end] == u'\r' && end + 1 < n && all[end + 1] == u'\n' ? 2 : 1);
    }
}

} // namespace store::csv
