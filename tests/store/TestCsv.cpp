/*
 * Checks CSV text in both directions: what csv::field and csv::document write, and what csv::parse
 * makes of bytes. Each test holds its own input and row list, so the tests share no state and can
 * run in any order. parse() fills a list of rows, each with its fields, the row number a
 * spreadsheet would show, and validText, which is false when the row's bytes do not fit the
 * encoding the file is read in. An unclosed quote gives a failed status whose message names the
 * row.
 */
#include "TestSupport.h"
#include "store/Csv.h"

#include <QtTest>

using namespace store;
using testsupport::utf16;

class TestCsv : public QObject {
    Q_OBJECT
private slots:
    void fields_data();
    void fields();
    void documentHasBomAndCrlf();
    void roundTrip();
    void decodesWindows1252();
    void rowsNumberedAsInASpreadsheet();
    void blankRowsSkipped();
    void encodings_data();
    void encodings();
    void foreignLinesInUtf8Marked();
    void unterminatedQuoteRefused();
    void hostileInput_data();
    void hostileInput();
};

// Three things call for quotes: the separator, a quote, which is also doubled, and a line break. A
// field that starts with =, +, - or @ gets an apostrophe in front, since a spreadsheet would take
// it for a formula.
void TestCsv::fields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << QStringLiteral("Anna") << QStringLiteral("Anna");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("separator") << QStringLiteral("a;b") << QStringLiteral("\"a;b\"");
    QTest::newRow("quote") << QStringLiteral("de \"baas\"") << QStringLiteral("\"de \"\"baas\"\"\"");
    QTest::newRow("line break") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
    QTest::newRow("formula =") << QStringLiteral("=1+1") << QStringLiteral("'=1+1");
    QTest::newRow("formula +") << QStringLiteral("+31 6") << QStringLiteral("'+31 6");
    QTest::newRow("formula -") << QStringLiteral("-5") << QStringLiteral("'-5");
    QTest::newRow("formula @") << QStringLiteral("@x") << QStringLiteral("'@x");
    // Text that already looks guarded gets a second apostrophe. Reading takes one off, so '=x
    // comes back as '=x and not as =x.
    QTest::newRow("looks guarded") << QStringLiteral("'=x") << QStringLiteral("''=x");
    // No formula sign follows the apostrophe, so nothing is added here and nothing is taken off on
    // reading.
    QTest::newRow("apostrophe") << QStringLiteral("'t Hof") << QStringLiteral("'t Hof");
    QTest::newRow("guarded and quoted") << QStringLiteral("=a;b") << QStringLiteral("\"'=a;b\"");
}

void TestCsv::fields() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(csv::field(text), written);
    QList<csv::Row> rows;
    // The extra x keeps the empty case alive: a row holding just an empty field is blank, and
    // parse() would skip it.
    QVERIFY(csv::parse((csv::line({text, QStringLiteral("x")})).toUtf8(), rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].fields, QStringList({text, QStringLiteral("x")}));
}

void TestCsv::documentHasBomAndCrlf() {
    const QByteArray doc =
        csv::document({QStringLiteral("a"), QStringLiteral("b")}, {{QStringLiteral("1"), QStringLiteral("é")}});
    // The literal is broken after the BOM because a hex escape takes in the hex digits that follow
    // it, and the a of the header is one.
    QCOMPARE(doc, QByteArray("\xEF\xBB\xBF"
                             "a;b\r\n1;\xC3\xA9\r\n"));
}

void TestCsv::roundTrip() {
    // The first record has a separator, quotes and a line break in one field and ends on an empty
    // one; the second needs the formula guard. The header comes back as rows[0], so data[0] is
    // compared with rows[1].
    const QList<QStringList> data = {{QStringLiteral("1"), QStringLiteral("Jan; \"Piet\"\r\nKlaas"), QString()},
                                     {QStringLiteral("2"), QStringLiteral("=SUM(A1)"), QStringLiteral("Zoë")}};
    QList<csv::Row> rows;
    QVERIFY(csv::parse(csv::document({QStringLiteral("n"), QStringLiteral("naam"), QStringLiteral("x")}, data), rows));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1].fields, data[0]);
    QCOMPARE(rows[2].fields, data[1]);
}

void TestCsv::decodesWindows1252() {
    QList<csv::Row> rows;
    // Neither E9 nor 80 is valid UTF-8 here, so the bytes are read as Windows-1252, where 80 is
    // the euro sign; in Latin-1 it would be a control character.
    QVERIFY(csv::parse(QByteArray("naam\r\nJos\xE9 \x80\r\n"), rows));
    QCOMPARE(rows[1].fields, QStringList({QStringLiteral("José €")}));
}

// A line break inside quotes starts no row; a blank row counts, though it is skipped.
void TestCsv::rowsNumberedAsInASpreadsheet() {
    QList<csv::Row> rows;
    // Traced: h is row 1, the quoted field with two breaks is row 2, the empty line is row 3, d
    // ends at a lone CR as row 4, and the quoted e with a CRLF inside is row 5. Row 3 is skipped,
    // which leaves 1, 2, 4 and 5.
    QVERIFY(csv::parse(QByteArray("h\n\"a\nb\nc\"\n\r\nd\r\"e\r\n\"\n"), rows));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].number, 1);
    QCOMPARE(rows[1].number, 2);
    QCOMPARE(rows[1].fields, QStringList{QStringLiteral("a\nb\nc")});
    QCOMPARE(rows[2].number, 4);
    QCOMPARE(rows[3].number, 5);
}

// Spreadsheets write rows of separators below the data.
void TestCsv::blankRowsSkipped() {
    QList<csv::Row> rows;
    // Spaces and tabs count as blank, even inside quotes, so row 4 is skipped too. Row 3 stays and
    // keeps the spaces around its 1; its second field is empty, not missing.
    QVERIFY(csv::parse(QByteArray("a;b\r\n;;\r\n 1 ;\r\n  ; \t;\"  \"\r\n;;\r\n\r\n"), rows));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].number, 3);
    QCOMPARE(rows[1].fields, (QStringList{QStringLiteral(" 1 "), QString()}));
}

// The same rows in every encoding a spreadsheet saves; the BOM never in the first field.
void TestCsv::encodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    const QString text = QStringLiteral("naam;plaats\r\nJosé;Bergen €\r\n");
    QString tabs = text;
    tabs.replace(u';', u'\t');
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << "naam"
                                    << "Bergen €";
    QTest::newRow("UTF-8") << text.toUtf8() << "naam"
                           << "Bergen €";
    QTest::newRow("Windows-1252") << QByteArray("naam;plaats\r\nJos\xE9;Bergen \x80\r\n") << "naam"
                                  << "Bergen €";
    QTest::newRow("UTF-16 LE, TAB") << utf16(tabs, true) << "naam"
                                    << "Bergen €";
    QTest::newRow("UTF-16 BE, TAB") << utf16(tabs, false) << "naam"
                                    << "Bergen €";
    QTest::newRow("UTF-16 LE, ;") << utf16(text, true) << "naam"
                                  << "Bergen €";
    // Inside quotes a TAB belongs to the field, though it separates fields elsewhere in the same
    // text.
    QTest::newRow("UTF-16 LE, TAB in a quoted field")
        << utf16(QStringLiteral("naam\tplaats\r\nJosé\t\"Bergen\t€\"\r\n"), true) << "naam"
        << "Bergen\t€";
}

void TestCsv::encodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QList<csv::Row> rows;
    QVERIFY(csv::parse(bytes, rows));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].fields.first(), first);
    QCOMPARE(rows[1].fields, (QStringList{QStringLiteral("José"), second}));
    QVERIFY(rows[0].validText && rows[1].validText);
}

// In a file that is UTF-8, a line of Windows-1252 marks its row and no other; its UTF-8 letters stay.
void TestCsv::foreignLinesInUtf8Marked() {
    for (const QByteArray& head : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        QList<csv::Row> rows;
        // Zoë is valid UTF-8, so the file counts as UTF-8 even without a BOM, and the lone E9 is
        // foreign to it. That byte lies in a quoted field spanning two lines; the mark goes to the
        // row as a whole, number 3, and not to Anna after it.
        QVERIFY(csv::parse(head + QByteArray("naam\r\nZo\xC3\xAB\r\n\"Jos\xE9\r\nx\"\r\nAnna\r\n"), rows));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].fields.first(), QStringLiteral("naam"));
        QCOMPARE(rows[1].fields.first(), QStringLiteral("Zoë"));
        QVERIFY(rows[1].validText);
        QVERIFY(!rows[2].validText);
        QCOMPARE(rows[2].number, 3);
        QVERIFY(rows[3].validText);
    }
    // With a BOM a file is UTF-8 even when no line is.
    QList<csv::Row> rows;
    // The BOM decides here: decodesWindows1252() reads a similar file without one as Windows-1252.
    QVERIFY(csv::parse(QByteArray("\xEF\xBB\xBFnaam\r\nJos\xE9\r\n"), rows));
    QVERIFY(rows[0].validText);
    QVERIFY(!rows[1].validText);
}

void TestCsv::unterminatedQuoteRefused() {
    QList<csv::Row> rows;
    // The quote opens on row 3 and takes the separator and the line break into its field. The
    // input ends before it closes, and the message names the row where it opened.
    const Status s = csv::parse(QByteArray("h\nx\n\"open;\n"), rows);
    QVERIFY(!s);
    QVERIFY(s.message().contains(QStringLiteral("rij 3")));
}

namespace {

using Rows = QList<QStringList>;

// columns(3) gives 0;1;2, and numbers(3) gives the fields parse() should make of it.
QByteArray columns(int n) {
    QByteArray line;
    for (int i = 0; i < n; ++i)
        line += (i ? ";" : "") + QByteArray::number(i);
    return line;
}

QStringList numbers(int n) {
    QStringList fields;
    for (int i = 0; i < n; ++i)
        fields << QString::number(i);
    return fields;
}

} // namespace

// Input a file from elsewhere may hold: each parses to exactly these records on these rows, or is
// refused naming the row where the trouble starts; nothing is lost, nothing crashes.
void TestCsv::hostileInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("rows");
    // Holds one number for each entry of rows, in the same order, because hostileInput() uses one
    // index for both.
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    const auto row = [](std::initializer_list<const char*> fields) {
        QStringList out;
        for (const char* f : fields)
            out << QString::fromUtf8(f);
        return out;
    };
    const QString mb(1 << 20, u'x');
    const QString bom(QChar(0xFEFF));
    const QString accepted;
    const auto refused = [](int row) { return QStringLiteral("rij %1").arg(row); };
    // A quote opens a quoted field only at the field's start; further on it is plain text.
    QTest::newRow("quote inside a field")
        << QByteArray("a\"b;c\r\n") << Rows{row({"a\"b", "c"})} << QList<int>{1} << accepted;
    QTest::newRow("quote at a field's end")
        << QByteArray("ab\";c") << Rows{row({"ab\"", "c"})} << QList<int>{1} << accepted;
    QTest::newRow("quotes at both ends") << QByteArray("\"a\";\"\"") << Rows{row({"a", ""})} << QList<int>{1}
                                         << accepted;
    QTest::newRow("doubled quotes") << QByteArray("\"\"\"a\"\"\"") << Rows{row({"\"a\""})} << QList<int>{1} << accepted;
    // What follows the closing quote is added to the field, so a and b join to ab.
    QTest::newRow("text after the closing quote")
        << QByteArray("\"a\"b;c") << Rows{row({"ab", "c"})} << QList<int>{1} << accepted;
    QTest::newRow("lone quote") << QByteArray("\"") << Rows{} << QList<int>{} << refused(1);
    QTest::newRow("unterminated on line 3") << QByteArray("x\r\ny\r\n\"z\r\nw") << Rows{} << QList<int>{} << refused(3);
    QTest::newRow("CR alone") << QByteArray("a;b\rc;d\r") << Rows{row({"a", "b"}), row({"c", "d"})} << QList<int>{1, 2}
                              << accepted;
    QTest::newRow("LF alone") << QByteArray("a\nb\n") << Rows{row({"a"}), row({"b"})} << QList<int>{1, 2} << accepted;
    QTest::newRow("CRLF, LF and CR mixed")
        << QByteArray("a\r\nb\nc\rd") << Rows{row({"a"}), row({"b"}), row({"c"}), row({"d"})} << QList<int>{1, 2, 3, 4}
        << accepted;
    QTest::newRow("line break in quotes")
        << QByteArray("\"a\nb\";c\nd") << Rows{row({"a\nb", "c"}), row({"d"})} << QList<int>{1, 2} << accepted;
    QTest::newRow("CRLF in quotes") << QByteArray("\"a\r\nb\"\r\nc") << Rows{row({"a\r\nb"}), row({"c"})}
                                    << QList<int>{1, 2} << accepted;
    // The lengths 5 and 3 are needed: without them the text would end at the NUL.
    QTest::newRow("a NUL") << QByteArray("a\0b;c", 5) << Rows{{QString::fromLatin1("a\0b", 3), QStringLiteral("c")}}
                           << QList<int>{1} << accepted;
    QTest::newRow("1 MB in a field") << mb.toLatin1() + ";y" << Rows{{mb, QStringLiteral("y")}} << QList<int>{1}
                                     << accepted;
    // Of the three quotes after the text, the first two stand for one quote and the third closes
    // the field.
    QTest::newRow("1 MB quoted") << "\"" + mb.toLatin1() + "\"\"\";y" << Rows{{mb + u'"', QStringLiteral("y")}}
                                 << QList<int>{1} << accepted;
    // The rows differ in width, and the short one is not filled up to 10,000 fields.
    QTest::newRow("10,000 columns") << columns(10000) + "\r\n" + columns(2) << Rows{numbers(10000), numbers(2)}
                                    << QList<int>{1, 2} << accepted;
    QTest::newRow("BOM at the start") << QByteArray("\xEF\xBB\xBFnaam;x") << Rows{row({"naam", "x"})} << QList<int>{1}
                                      << accepted;
    // Away from the start of the file a BOM is not taken off but stays in its field as a
    // character.
    QTest::newRow("BOM in the middle") << QByteArray("a\r\n\xEF\xBB\xBF"
                                                     "b;c\xEF\xBB\xBF")
                                       << Rows{row({"a"}), {bom + u'b', u'c' + bom}} << QList<int>{1, 2} << accepted;
    QTest::newRow("empty lines") << QByteArray("\r\n\r\na\r\n\r\n") << Rows{row({"a"})} << QList<int>{3} << accepted;
    QTest::newRow("separators only") << QByteArray(";;\r\na") << Rows{row({"a"})} << QList<int>{2} << accepted;
    QTest::newRow("guard taken off") << QByteArray("'=1;''=2") << Rows{row({"=1", "'=2"})} << QList<int>{1} << accepted;
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9") << Rows{row({"caf\xC3\xA9"})} << QList<int>{1} << accepted;
}

void TestCsv::hostileInput() {
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, rows);
    QFETCH(QList<int>, lines);
    QFETCH(QString, refusal);
    QList<csv::Row> parsed;
    const Status s = csv::parse(bytes, parsed);
    QCOMPARE(s.isOk(), refusal.isEmpty());
    if (!s) {
        QVERIFY2(s.message().contains(refusal), qPrintable(s.message()));
        return;
    }
    // QCOMPARE returns on a mismatch, so the loop below does not index past the end of parsed.
    QCOMPARE(parsed.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(parsed[i].fields, rows[i]);
        QCOMPARE(parsed[i].number, lines[i]);
    }
}

QTEST_GUILESS_MAIN(TestCsv)
#include "TestCsv.moc"
