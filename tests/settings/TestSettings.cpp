#include "StoredSettings.h"
#include "language/Language.h"
#include "settings/Settings.h"

#include <QTemporaryDir>
#include <QtTest>
#include <optional>

Q_DECLARE_METATYPE(const settings::Number*)
Q_DECLARE_METATYPE(const settings::Text*)
Q_DECLARE_METATYPE(const settings::Window*)

using settings::Single;

// The table against the settings files of existing installations: the names they were written
// under, and what each stored text reads as.
class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_case = 0;
    std::optional<QSettings> m_store;

private slots:
    // Each case a file of its own.
    void init() { m_store.emplace(m_dir.filePath(QStringLiteral("%1.ini").arg(++m_case)), QSettings::IniFormat); }

    void names_data();
    void names();
    void numbers_data();
    void numbers();
    void texts_data();
    void texts();
    void placement_data();
    void placement();
    void placedOnlyByAPlace();
    void writtenAsReadBack();
    void languagesAreTheProgramsOwn();
};

void TestSettings::names_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stored");
    QTest::newRow("subdir") << settings::path(settings::SubDir.place) << "startfrm/subdir";
    QTest::newRow("poort") << settings::path(settings::Port.place) << "startfrm/poort";
    QTest::newRow("FG2 0") << settings::path(settings::ReaderGridColumn.place, 0) << "FG2/colwidth(0)";
    QTest::newRow("FG2 5") << settings::path(settings::ReaderGridColumn.place, 5) << "FG2/colwidth(5)";
    QTest::newRow("FG1 9") << settings::path(settings::LocationGridColumn.place, 9) << "FG1/colwidth(9)";
    QTest::newRow("fg3 5") << settings::path(settings::MatrixGridColumn.place, 5) << "fg3/colwidth(5)";
    QTest::newRow("toprow") << settings::path(settings::MatrixTopRow.place) << "fg3/toprow";
    QTest::newRow("soort") << settings::path(settings::AdapterKind.place) << "poorten/soort";
    QTest::newRow("owfs") << settings::path(settings::OwfsArguments.place) << "poorten/owfs";
    QTest::newRow("com1") << settings::path(settings::PortDevice.place, 1) << "poorten/com1";
    QTest::newRow("com12") << settings::path(settings::PortDevice.place, 12) << "poorten/com12";
    QTest::newRow("taal") << settings::path(settings::Language.place) << "taal";
    const settings::Window* windows[] = {&settings::MainWindow,      &settings::LocationWindow, &settings::MatrixWindow,
                                         &settings::KeyHolderWindow, &settings::RestoreWindow,  &settings::LogWindow,
                                         &settings::ReportsWindow};
    const char* sections[] = {"startfrm",   "locatiefrm", "sleutelfrm", "persoonfrm",
                              "herstelfrm", "logboekfrm", "overzichten"};
    for (size_t i = 0; i < std::size(windows); ++i) {
        const QString s = QString::fromLatin1(sections[i]);
        const auto at = [&](const settings::Number& part) {
            return settings::path(part.place, Single, windows[i]->section);
        };
        QTest::addRow("%s left", sections[i]) << at(settings::WindowLeft) << s + QStringLiteral("/startuplft");
        QTest::addRow("%s top", sections[i]) << at(settings::WindowTop) << s + QStringLiteral("/startuptop");
        QTest::addRow("%s width", sections[i]) << at(settings::WindowWidth) << s + QStringLiteral("/width");
        QTest::addRow("%s height", sections[i]) << at(settings::WindowHeight) << s + QStringLiteral("/height");
    }
}

void TestSettings::names() {
    QFETCH(QString, path);
    QFETCH(QString, stored);
    QCOMPARE(path, stored);
}

void TestSettings::numbers_data() {
    QTest::addColumn<const settings::Number*>("row");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("stored"); // null: nothing stored
    QTest::addColumn<int>("expected");
    const auto top = &settings::MatrixTopRow;
    QTest::newRow("toprow missing") << top << Single << QString() << 1;
    QTest::newRow("toprow garbage") << top << Single << QStringLiteral("bovenaan") << 1;
    QTest::newRow("toprow blank") << top << Single << QStringLiteral("  ") << 1;
    QTest::newRow("toprow below least") << top << Single << QStringLiteral("0") << 1;
    QTest::newRow("toprow above most") << top << Single << QStringLiteral("32768") << 1;
    QTest::newRow("toprow least") << top << Single << QStringLiteral("1") << 1;
    QTest::newRow("toprow most") << top << Single << QStringLiteral("32767") << 32767;
    QTest::newRow("toprow a fraction cut off") << top << Single << QStringLiteral("12.9") << 12;
    QTest::newRow("toprow padded") << top << Single << QStringLiteral(" 7 ") << 7;
    QTest::newRow("toprow overflowing") << top << Single << QStringLiteral("1e400") << 1;
    QTest::newRow("toprow infinite") << top << Single << QStringLiteral("inf") << 1;
    QTest::newRow("toprow not a number") << top << Single << QStringLiteral("nan") << 1;

    const auto port = &settings::Port;
    QTest::newRow("poort missing: none") << port << Single << QString() << 0;
    QTest::newRow("poort garbage: none") << port << Single << QStringLiteral("twee") << 0;
    QTest::newRow("poort below least: none") << port << Single << QStringLiteral("0") << 0;
    QTest::newRow("poort negative: none") << port << Single << QStringLiteral("-3") << 0;
    QTest::newRow("poort above most: none") << port << Single << QStringLiteral("1000") << 0;
    QTest::newRow("poort least") << port << Single << QStringLiteral("1") << 1;
    QTest::newRow("poort most") << port << Single << QStringLiteral("999") << 999;

    const auto fg2 = &settings::ReaderGridColumn;
    QTest::newRow("FG2 missing") << fg2 << 0 << QString() << 900;
    QTest::newRow("FG2 garbage") << fg2 << 0 << QStringLiteral("breed") << 900;
    QTest::newRow("FG2 below least: clamped") << fg2 << 0 << QStringLiteral("-5") << 0;
    QTest::newRow("FG2 above most: clamped") << fg2 << 0 << QStringLiteral("2000000") << 30000;
    QTest::newRow("FG2 infinite") << fg2 << 0 << QStringLiteral("inf") << 900;
    QTest::newRow("FG2 least") << fg2 << 0 << QStringLiteral("0") << 0;
    QTest::newRow("FG2 most") << fg2 << 5 << QStringLiteral("30000") << 30000;
    QTest::newRow("FG2 name raised") << fg2 << 2 << QStringLiteral("150") << 200;
    QTest::newRow("FG2 name negative") << fg2 << 4 << QStringLiteral("-5") << 200;
    QTest::newRow("FG2 name at its floor") << fg2 << 3 << QStringLiteral("200") << 200;
    QTest::newRow("FG2 column 1 not raised") << fg2 << 1 << QStringLiteral("150") << 150;

    const auto fg1 = &settings::LocationGridColumn;
    QTest::newRow("FG1 0 missing") << fg1 << 0 << QString() << 900;
    QTest::newRow("FG1 6 missing: 100 raised") << fg1 << 6 << QString() << 200;
    QTest::newRow("FG1 9 garbage: 100 raised") << fg1 << 9 << QStringLiteral("x") << 200;
    QTest::newRow("FG1 raised") << fg1 << 3 << QStringLiteral("150") << 200;
    QTest::newRow("FG1 negative") << fg1 << 0 << QStringLiteral("-1") << 200;
    QTest::newRow("FG1 above most") << fg1 << 3 << QStringLiteral("636666666") << 30000;
    QTest::newRow("FG1 as stored") << fg1 << 9 << QStringLiteral("5000") << 5000;

    const auto fg3 = &settings::MatrixGridColumn;
    QTest::newRow("fg3 5 as stored") << fg3 << 5 << QStringLiteral("60") << 60;
    QTest::newRow("fg3 5 negative: clamped") << fg3 << 5 << QStringLiteral("-5") << 0;
    QTest::newRow("fg3 5 above most") << fg3 << 5 << QStringLiteral("636666666") << 30000;
    QTest::newRow("fg3 1 raised to 900") << fg3 << 1 << QStringLiteral("500") << 900;
    QTest::newRow("fg3 0 raised to 200") << fg3 << 0 << QStringLiteral("150") << 200;
    QTest::newRow("fg3 2 raised to 100") << fg3 << 2 << QStringLiteral("45") << 100;
    QTest::newRow("fg3 4 missing") << fg3 << 4 << QString() << 900;
}

void TestSettings::numbers() {
    QFETCH(const settings::Number*, row);
    QFETCH(int, n);
    QFETCH(QString, stored);
    QFETCH(int, expected);
    if (!stored.isNull())
        testsupport::storeText(*m_store, row->place, stored, n);
    QCOMPARE(settings::number(*m_store, *row, n), expected);
}

void TestSettings::texts_data() {
    QTest::addColumn<const settings::Text*>("row");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("stored"); // null: nothing stored
    QTest::addColumn<QString>("expected");
    QTest::newRow("subdir missing") << &settings::SubDir << Single << QString() << "";
    QTest::newRow("subdir blanks around") << &settings::SubDir << Single << QStringLiteral("  Kantoor ") << "Kantoor";
    QTest::newRow("subdir blanks only") << &settings::SubDir << Single << QStringLiteral("   ") << "";
    QTest::newRow("soort missing") << &settings::AdapterKind << Single << QString() << "probe";
    QTest::newRow("soort owfs") << &settings::AdapterKind << Single << QStringLiteral(" owfs ") << "owfs";
    QTest::newRow("soort probe") << &settings::AdapterKind << Single << QStringLiteral("probe") << "probe";
    QTest::newRow("soort unknown") << &settings::AdapterKind << Single << QStringLiteral("usb") << "probe";
    QTest::newRow("soort other case") << &settings::AdapterKind << Single << QStringLiteral("OWFS") << "probe";
    QTest::newRow("owfs missing") << &settings::OwfsArguments << Single << QString() << "";
    QTest::newRow("owfs arguments") << &settings::OwfsArguments << Single << QStringLiteral(" -u ") << "-u";
    QTest::newRow("com2 missing") << &settings::PortDevice << 2 << QString() << "";
    QTest::newRow("com2 device") << &settings::PortDevice << 2 << QStringLiteral("/dev/ttyUSB0 ") << "/dev/ttyUSB0";
    QTest::newRow("taal missing") << &settings::Language << Single << QString() << "";
    QTest::newRow("taal en") << &settings::Language << Single << QStringLiteral("en") << "en";
    QTest::newRow("taal blanks around") << &settings::Language << Single << QStringLiteral(" nl ") << "nl";
    QTest::newRow("taal unknown") << &settings::Language << Single << QStringLiteral("de") << "";
}

void TestSettings::texts() {
    QFETCH(const settings::Text*, row);
    QFETCH(int, n);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    if (!stored.isNull())
        testsupport::storeText(*m_store, row->place, stored, n);
    QCOMPARE(settings::text(*m_store, *row, n), expected);
}

void TestSettings::placement_data() {
    QTest::addColumn<const settings::Window*>("window");
    QTest::addColumn<QString>("key"); // empty: nothing stored
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QRect>("expected");
    const auto loc = &settings::LocationWindow;
    const QRect d(200, 1000, 9000, 3500);
    QTest::newRow("missing") << loc << QString() << QString() << d;
    QTest::newRow("main window's own default")
        << &settings::MainWindow << QString() << QString() << QRect(200, 1000, 11175, 7905);
    QTest::newRow("reports' own default")
        << &settings::ReportsWindow << QString() << QString() << QRect(200, 1000, 12000, 8000);
    QTest::newRow("left garbage") << loc << "startuplft"
                                  << "links" << d;
    QTest::newRow("left least") << loc << "startuplft"
                                << "-999999999" << QRect(-999999999, 1000, 9000, 3500);
    QTest::newRow("left below least") << loc << "startuplft"
                                      << "-1000000000" << d;
    QTest::newRow("top most") << loc << "startuptop"
                              << "999999999" << QRect(200, 999999999, 9000, 3500);
    QTest::newRow("top above most") << loc << "startuptop"
                                    << "1e400" << d;
    QTest::newRow("top as a fraction") << loc << "startuptop"
                                       << "1500.75" << QRect(200, 1500, 9000, 3500);
    QTest::newRow("width of nothing") << loc << "width"
                                      << "0" << d;
    QTest::newRow("width least") << loc << "width"
                                 << "1" << QRect(200, 1000, 1, 3500);
    QTest::newRow("width most") << loc << "width"
                                << "999999999" << QRect(200, 1000, 999999999, 3500);
    QTest::newRow("height negative") << loc << "height"
                                     << "-30" << d;
    QTest::newRow("height above most") << loc << "height"
                                       << "1000000000" << d;
}

void TestSettings::placement() {
    QFETCH(const settings::Window*, window);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QRect, expected);
    if (!key.isEmpty()) {
        const settings::Number* part = testsupport::windowPart(key);
        QVERIFY(part);
        testsupport::storeText(*m_store, *window, *part, stored);
    }
    QCOMPARE(settings::placement(*m_store, *window), expected);
}

// A window whose place was never stored opens clear of its opener's buttons; a stored size alone
// (the demo's) leaves it so.
void TestSettings::placedOnlyByAPlace() {
    const settings::Window& w = settings::MatrixWindow;
    QVERIFY(!settings::isPlaced(*m_store, w));
    settings::setSize(*m_store, w, {10500, 4200});
    QVERIFY(!settings::isPlaced(*m_store, w));
    QCOMPARE(settings::placement(*m_store, w), QRect(200, 1000, 10500, 4200));
    testsupport::storeText(*m_store, w, settings::WindowLeft, QStringLiteral("  "));
    QVERIFY(!settings::isPlaced(*m_store, w));
    testsupport::storeText(*m_store, w, settings::WindowLeft, QStringLiteral("300"));
    QVERIFY(settings::isPlaced(*m_store, w));
    QVERIFY(!settings::isPlaced(*m_store, settings::KeyHolderWindow));
}

// What is written is decimal digits, or the text as given, and reads back as written.
void TestSettings::writtenAsReadBack() {
    settings::setNumber(*m_store, settings::MatrixGridColumn, 1234, 3);
    QCOMPARE(testsupport::storedText(*m_store, settings::MatrixGridColumn.place, 3), QStringLiteral("1234"));
    QCOMPARE(settings::number(*m_store, settings::MatrixGridColumn, 3), 1234);
    settings::setNumber(*m_store, settings::MatrixTopRow, 25);
    QCOMPARE(settings::number(*m_store, settings::MatrixTopRow), 25);

    settings::setPlacement(*m_store, settings::LogWindow, QRect(-15, 30, 6000, 4500));
    QCOMPARE(testsupport::storedText(*m_store, settings::LogWindow, settings::WindowLeft), QStringLiteral("-15"));
    QCOMPARE(settings::placement(*m_store, settings::LogWindow), QRect(-15, 30, 6000, 4500));
    QVERIFY(settings::isPlaced(*m_store, settings::LogWindow));

    settings::setText(*m_store, settings::SubDir, QStringLiteral("  Kantoor "));
    QCOMPARE(testsupport::storedText(*m_store, settings::SubDir.place), QStringLiteral("  Kantoor "));
    settings::setText(*m_store, settings::PortDevice, QStringLiteral("/dev/ttyACM0"), 2);
    QCOMPARE(settings::text(*m_store, settings::PortDevice, 2), QStringLiteral("/dev/ttyACM0"));
    QCOMPARE(settings::text(*m_store, settings::PortDevice, 1), QString());
}

// "taal" takes the codes --lang takes, and no other.
void TestSettings::languagesAreTheProgramsOwn() {
    QStringList codes;
    for (const char* code : settings::Languages) {
        QVERIFY2(language::isKnown(QString::fromLatin1(code)), code);
        codes << QString::fromLatin1(code);
    }
    QCOMPARE(codes, (QStringList{QString::fromLatin1(language::Dutch), QString::fromLatin1(language::English)}));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "TestSettings.moc"
