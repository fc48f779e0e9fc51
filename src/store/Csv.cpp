#include "store/Csv.h"

#include "store/TextCodec.h"

#include <QStringDecoder>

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
    for (QChar c : text)
        if (c == u';' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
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

// UTF-8 when the bytes are valid UTF-8 (a leading BOM dropped), else Windows-1252.
QString decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    return decodeText(bytes.constData(), int(bytes.size()));
}

} // namespace

QString field(const QString& text) {
    QString out;
    appendField(out, text);
    return out;
}

void appendLine(QString& out, const QStringList& fields) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += u';';
        appendField(out, fields[i]);
    }
    out += QLatin1String("\r\n");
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

// Fields are cut out of the text whole rather than gathered a character at a time.
Status parse(const QByteArray& bytes, QList<Row>& rows) {
    rows.clear();
    const QString text = decode(bytes);
    const QStringView all(text);
    const qsizetype n = all.size();
    Row row;
    row.line = 1;
    int lineNo = 1;
    qsizetype i = 0;
    for (;;) {
        QString value;
        if (i < n && all[i] == u'"') { // quoted up to the lone '"'; what follows it is taken as it is
            const int quoteLine = lineNo;
            for (++i;;) {
                const qsizetype q = all.indexOf(u'"', i);
                if (q < 0)
                    return Status::fail(QStringLiteral("Regel %1: een veld met \" is niet afgesloten.").arg(quoteLine));
                lineNo += int(all.sliced(i, q - i).count(u'\n'));
                value += all.sliced(i, q - i);
                const bool doubled = q + 1 < n && all[q + 1] == u'"';
                i = q + (doubled ? 2 : 1);
                if (!doubled)
                    break;
                value += u'"';
            }
        }
        qsizetype end = i;
        while (end < n && all[end] != u';' && all[end] != u'\n' && all[end] != u'\r')
            ++end;
        if (value.isEmpty())
            value = all.sliced(i, end - i).toString();
        else
            value += all.sliced(i, end - i);
        row.fields << unguard(value);
        if (end < n && all[end] == u';') {
            i = end + 1;
            continue;
        }
        if (!(row.fields.size() == 1 && row.fields.front().isEmpty()))
            rows << std::move(row);
        if (end >= n)
            return Status::ok();
        row = Row();
        row.line = ++lineNo;
        row.fields.reserve(rows.isEmpty() ? 8 : rows.constLast().fields.size());
        i = end + (all[end] == u'\r' && end + 1 < n && all[end + 1] == u'\n' ? 2 : 1);
    }
}

} // namespace store::csv
