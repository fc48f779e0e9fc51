#include "store/Csv.h"

#include <QtTest>

using namespace store;

class TestCsv : public QObject {
    Q_OBJECT
private slots:
    void fields_data();
    void fields();
    void documentHasBomAndCrlf();
    void roundTrip();
    void decodesWindows1252();
    void lineNumbersCountQuotedBreaks();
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

void TestCsv::lineNumbersCountQuotedBreaks() {
    QList<csv::Row> rows;
    QVERIFY(csv::parse(QByteArray("h\n\"a\nb\"\n\nc\n"), rows));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].line, 1);
    QCOMPARE(rows[1].line, 2);
    QCOMPARE(rows[2].line, 5);
}

void TestCsv::unterminatedQuoteRefused() {
    QList<csv::Row> rows;
    const Status s = csv::parse(QByteArray("h\nx\n\"open;\n"), rows);
    QVERIFY(!s);
    QVERIFY(s.message().contains(QStringLiteral("Regel 3")));
}

QTEST_GUILESS_MAIN(TestCsv)
#include "TestCsv.moc"
