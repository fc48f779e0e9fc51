#include "store/Csv.h"

#include "store/TextCodec.h"

#include <QStringDecoder>

namespace store::csv {

namespace {

// True when `text` is at least `apostrophes` "'" and then a formula character: such a text
// is written with one "'" more, so that reading can take exactly one off again.
bool formulaAfter(const QString& text, int apostrophes) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u'\'')
        ++i;
    return i >= apostrophes && i < text.size() && QStringView(u"=+-@").contains(text[i]);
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
    const QString guarded = formulaAfter(text, 0) ? u'\'' + text : text;
    const bool quote =
        guarded.contains(u';') || guarded.contains(u'"') || guarded.contains(u'\n') || guarded.contains(u'\r');
    if (!quote)
        return guarded;
    QString doubled = guarded;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString line(const QStringList& fields) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields)
        out << field(f);
    return out.join(u';') + QStringLiteral("\r\n");
}

QByteArray bom() {
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

QByteArray document(const QStringList& header, const QList<QStringList>& rows) {
    QString text = line(header);
    for (const QStringList& r : rows)
        text += line(r);
    return bom() + text.toUtf8();
}

QString unguard(const QString& text) {
    return formulaAfter(text, 1) ? text.mid(1) : text;
}

Status parse(const QByteArray& bytes, QList<Row>& rows) {
    rows.clear();
    const QString text = decode(bytes);
    Row row;
    QString current;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the current field was quoted (a quoted field is never unguarded twice)
    int lineNo = 1;
    int quoteLine = 0;
    row.line = 1;
    const auto endField = [&] {
        row.fields << unguard(current);
        current.clear();
        wasQuoted = false;
    };
    const auto endRow = [&] {
        endField();
        if (!(row.fields.size() == 1 && row.fields.front().isEmpty()))
            rows << row;
        row = Row();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                current += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                if (c == u'\n')
                    ++lineNo;
                current += c;
            }
            continue;
        }
        if (c == u'"' && current.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            quoteLine = lineNo;
        } else if (c == u';') {
            endField();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            continue; // the CRLF's line feed ends the record
        } else if (c == u'\n' || c == u'\r') {
            endRow();
            row.line = ++lineNo;
        } else {
            current += c;
        }
    }
    if (quoted)
        return Status::fail(QStringLiteral("Regel %1: een veld met \" is niet afgesloten.").arg(quoteLine));
    endRow();
    return Status::ok();
}

} // namespace store::csv
