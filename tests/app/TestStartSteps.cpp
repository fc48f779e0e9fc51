// The steps of a start, called as the program calls them: the command line and the locked
// application folder.
#include "app/AppFolder.h"
#include "app/FolderLock.h"
#include "app/Options.h"
#include "store/InstanceLock.h"
#include "ui/MessageService.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Checks how a start turns its arguments into options and how it takes hold of the application
// folder. The parsing test compares each field of the parsed options with a table row. The other
// tests fill in the options by hand and pass them to app::lockAppFolder, which gives a folder that
// holds the lock, or nothing after one message. The scripted message service keeps those messages,
// so a test can count them and read their text. What a test sees of the lock depends on how long
// the returned object lives.
class TestStartSteps : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs the two by name: options_data() fills the table, then options() runs once for
    // each row. Renaming one without the other breaks the pair.
    void options_data();
    void options();
    void homeLockedOnce();
    void refusedBeforeAnyFolder_data();
    void refusedBeforeAnyFolder();
    void demoMadeInUserData();
};

void TestStartSteps::options_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("flags"); // s: --simulate, d: --demo, q: --quit-after-start
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing") << QStringList() << QString() << QString() << QString() << QString();
    QTest::newRow("home and settings") << QStringList{QStringLiteral("--home"), QStringLiteral("/m"),
                                                      QStringLiteral("--settings=/i.ini")}
                                       << QStringLiteral("/m") << QStringLiteral("/i.ini") << QString() << QString();
    QTest::newRow("flags") << QStringList{QStringLiteral("--quit-after-start"), QStringLiteral("--simulate"),
                                          QStringLiteral("--demo")}
                           << QString() << QString() << QStringLiteral("sdq") << QString();
    QTest::newRow("a known language") << QStringList{QStringLiteral("--lang"), QStringLiteral("en")} << QString()
                                      << QString() << QString() << QString();
    // A refused language doesn't stop the parsing: --simulate comes after it and is still expected
    // to be set, next to the error.
    QTest::newRow("another language") << QStringList{QStringLiteral("--lang=de"), QStringLiteral("--simulate")}
                                      << QString() << QString() << QStringLiteral("s")
                                      << QStringLiteral("--lang kent alleen nl en en.");
}

void TestStartSteps::options() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, home);
    QFETCH(QString, settings);
    QFETCH(QString, flags);
    QFETCH(QString, error);
    // The program's own name goes first, as in a real argument list, so the row's arguments start
    // at the second place.
    const app::Options o = app::parseOptions(QStringList{QStringLiteral("torvane")} + arguments);
    QCOMPARE(o.home, home);
    QCOMPARE(o.settingsFile, settings);
    // Compared both ways: a letter missing from the row demands that its flag is off, so "s" alone
    // also proves that demo and quitAfterStart stay false.
    QCOMPARE(o.simulate, flags.contains(u's'));
    QCOMPARE(o.demo, flags.contains(u'd'));
    QCOMPARE(o.quitAfterStart, flags.contains(u'q'));
    QCOMPARE(o.error, error);
}

// --home is the folder: "bestanden" made in it, the lock taken; a second start on it is refused
// while the first holds it, and may start once the first has let go.
void TestStartSteps::homeLockedOnce() {
    QTemporaryDir tmp;
    app::Options options;
    options.home = tmp.path();
    ui::ScriptedMessageService messages;
    // Kept in a variable that is not const, because the lock has to last through the second start
    // and be let go by hand below.
    std::optional<app::LockedFolder> first = app::lockAppFolder(options, messages);
    QVERIFY(first);
    // Compared as QDir, so that a different spelling of the same path, such as a trailing slash,
    // does not fail the test.
    QCOMPARE(QDir(first->appDir), QDir(tmp.path()));
    QVERIFY(first->baseIsNew);
    QVERIFY(QFileInfo(tmp.filePath(QStringLiteral("bestanden"))).isDir());
    QVERIFY(QFileInfo::exists(tmp.filePath(QStringLiteral("bestanden/")) + store::LockFileName));
    QVERIFY(messages.shown().isEmpty());

    QVERIFY(!app::lockAppFolder(options, messages));
    // The first start showed nothing, so this one message belongs to the second.
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY(messages.shown().first().text.endsWith(QStringLiteral("\nDeze tweede start wordt beëindigd.")));
    QCOMPARE(messages.shown().first().icon, ui::MessageService::Icon::Stop);

    // Emptying the optional destroys the LockedFolder, and the lock goes with it. The messages are
    // cleared too, or the refusal above would still be counted at the end.
    first.reset();
    messages.clearShown();
    const std::optional<app::LockedFolder> again = app::lockAppFolder(options, messages);
    QVERIFY(again);
    QVERIFY(!again->baseIsNew); // "bestanden" was there
    QVERIFY(messages.shown().isEmpty());
}

void TestStartSteps::refusedBeforeAnyFolder_data() {
    QTest::addColumn<QString>("home"); // under the temporary folder
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("said");
    // The parent of "app" is the temporary folder, which exists, so this row can't be refused for
    // a missing parent.
    QTest::newRow("--demo with --home") << QStringLiteral("app") << false << true
                                        << QStringLiteral("--demo kiest zelf zijn map");
    QTest::newRow("--home without its parent")
        << QStringLiteral("no/such/app") << false << false << QStringLiteral("bij --home bestaat niet");
    QTest::newRow("--simulate on real data")
        << QStringLiteral("app") << true << false << QStringLiteral("--simulate werkt alleen op een demo");
}

// A start that cannot go on says why, once, and makes no folder.
void TestStartSteps::refusedBeforeAnyFolder() {
    QFETCH(QString, home);
    QFETCH(bool, simulate);
    QFETCH(bool, demo);
    QFETCH(QString, said);
    QTemporaryDir tmp;
    app::Options options;
    options.home = tmp.filePath(home);
    options.simulate = simulate;
    options.demo = demo;
    ui::ScriptedMessageService messages;
    QVERIFY(!app::lockAppFolder(options, messages));
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY2(messages.shown().first().text.contains(said), qPrintable(messages.shown().first().text));
    QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("app/bestanden"))));
}

// --demo alone: a demo of its own in the user's data folder, with its own settings, simulated.
void TestStartSteps::demoMadeInUserData() {
    // Not const: lockAppFolder fills in home, settingsFile and simulate itself, and the checks
    // below read them back from here.
    app::Options options;
    options.demo = true;
    ui::ScriptedMessageService messages;
    const std::optional<app::LockedFolder> folder = app::lockAppFolder(options, messages);
    QVERIFY(folder);
    const QString demo = QDir(app::userDataFolder()).filePath(QStringLiteral("demo"));
    QCOMPARE(QDir(folder->appDir), QDir(demo));
    QCOMPARE(options.home, demo);
    QCOMPARE(options.settingsFile, QDir(demo).filePath(QStringLiteral("torvane.ini")));
    QVERIFY(options.simulate);
    QVERIFY(!folder->baseIsNew); // the demo brings its sites
}

QTEST_MAIN(TestStartSteps)
#include "TestStartSteps.moc"
