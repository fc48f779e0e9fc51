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
};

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
    QTest::newRow("looks guarded") << QStringLiteral("'=x") << QStringLiteral("''=x");
    QTest::newRow("apostrophe") << QStringLiteral("'t Hof") << QStringLiteral("'t Hof");
    QTest::newRow("guarded and quoted") << QStringLiteral("=a;b") << QStringLiteral("\"'=a;b\"");
}

void TestCsv::fields() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(csv::field(text), written);
    QList<csv::Row> rows;
    QVERIFY(csv::parse((csv::line({text, QStringLiteral("x")})).toUtf8(), rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].fields, QStringList({text, QStringLiteral("x")}));
}

void TestCsv::documentHasBomAndCrlf() {
    const QByteArray doc =
        csv::document({QStringLiteral("a"), QStringLiteral("b")}, {{QStringLiteral("1"), QStringLiteral("é")}});
    QCOMPARE(doc, QByteArray("\xEF\xBB\xBF"
                             "a;b\r\n1;\xC3\xA9\r\n"));
}

void TestCsv::roundTrip() {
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
    QVERIFY(csv::parse(QByteArray("naam\r\nJos\xE9 \x80\r\n"), rows));
    QCOMPARE(rows[1].fields, QStringList({QStringLiteral("José €")}));
}

// A line break inside quotes starts no row; a blank row counts, though it is skipped.
void TestCsv::rowsNumberedAsInASpreadsheet() {
    QList<csv::Row> rows;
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
    QVERIFY(csv::parse(QByteArray("\xEF\xBB\xBFnaam\r\nJos\xE9\r\n"), rows));
    QVERIFY(rows[0].validText);
    QVERIFY(!rows[1].validText);
}

void TestCsv::unterminatedQuoteRefused() {
    QList<csv::Row> rows;
    const Status s = csv::parse(QByteArray("h\nx\n\"open;\n"), rows);
    QVERIFY(!s);
    QVERIFY(s.message().contains(QStringLiteral("rij 3")));
}

QTEST_GUILESS_MAIN(TestCsv)
#include "TestCsv.moc"
