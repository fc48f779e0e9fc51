#include "DesktopTests.h"
#include "TestSupport.h"
#include "app/AppFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using testsupport::FolderLock;

namespace {

// Every file below `root`, as paths relative to it, sorted.
QStringList filesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void applicationFolder_data();
    void applicationFolder();
    void lockFolder();
    void installedProgram_data();
    void installedProgram();
};

void TestInstall::applicationFolder_data() {
    QTest::addColumn<bool>("home");
    QTest::addColumn<QString>("beside"); // a data folder beside the program, by this name
    QTest::addColumn<bool>("readOnly");  // the program's folder cannot be written
    QTest::addColumn<bool>("inBuild");   // the program is in its build folder
    QTest::addColumn<QString>("expected");
    QTest::newRow("--home wins over data beside") << true << "bestanden" << true << false << "home";
    QTest::newRow("--home wins in the build") << true << "" << false << true << "home";
    QTest::newRow("data beside, writable") << false << "bestanden" << false << false << "program";
    QTest::newRow("data beside, read-only") << false << "bestanden" << true << false << "program";
    QTest::newRow("data beside, other case") << false << "Bestanden" << true << false << "program";
    QTest::newRow("data beside, in the build") << false << "bestanden" << false << true << "program";
    QTest::newRow("read-only, no data: installed") << false << "" << true << false << "user";
    QTest::newRow("a file, not a folder") << false << "bestanden.txt" << true << false << "user";
    QTest::newRow("writable, no data") << false << "" << false << false << "program";
    QTest::newRow("build folder") << false << "" << false << true << "build";
}

void TestInstall::applicationFolder() {
    QFETCH(bool, home);
    QFETCH(QString, beside);
    QFETCH(bool, readOnly);
    QFETCH(bool, inBuild);
    QFETCH(QString, expected);
    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("bin"));
    QDir().mkpath(program);
    if (beside.endsWith(QStringLiteral(".txt")))
        testsupport::writeFile(program + u'/' + beside, "x");
    else if (!beside.isEmpty())
        QDir().mkpath(program + u'/' + beside);
    std::optional<FolderLock> lock;
    if (readOnly && !lock.emplace(program).locked())
        QSKIP("this file system cannot make a folder read-only");

    AppFolderPlaces places;
    places.home = home ? root.filePath(QStringLiteral("home")) : QString();
    places.programDir = program;
    places.userData = root.filePath(QStringLiteral("data/torvane"));
    places.buildOutput = inBuild ? program : root.filePath(QStringLiteral("elders"));
    places.buildHome = root.filePath(QStringLiteral("build-home"));
    const QHash<QString, QString> folders = {{QStringLiteral("home"), places.home},
                                             {QStringLiteral("program"), program},
                                             {QStringLiteral("user"), places.userData},
                                             {QStringLiteral("build"), places.buildHome}};
    QCOMPARE(::applicationFolder(places), folders.value(expected));
}

// A read-only program folder with a writable data set beside it still gets its lock.
void TestInstall::lockFolder() {
    QTemporaryDir root;
    const QString app = root.filePath(QStringLiteral("bin"));
    QDir().mkpath(app + QStringLiteral("/Bestanden"));
    QCOMPARE(::lockFolder(app), app);
    FolderLock lock(app);
    if (!lock.locked())
        QSKIP("this file system cannot make a folder read-only");
    QCOMPARE(::lockFolder(app), app + QStringLiteral("/Bestanden"));
    FolderLock data(app + QStringLiteral("/Bestanden"));
    QCOMPARE(::lockFolder(app), app); // nothing writable: the lock then says so
}

void TestInstall::installedProgram_data() {
    QTest::addColumn<bool>("dataBeside");
    QTest::newRow("fresh installation") << false;
    QTest::newRow("data beside the program") << true;
}

// `cmake --install` into a temporary prefix: the three programs, the desktop entry, the icon and
// the copyright file (and the OWFS plugin with its own, where it is built), nothing else; the installed program starts
// and, its own folder not writable, uses the user's data folder unless a "bestanden" is already beside it.
void TestInstall::installedProgram() {
    QFETCH(bool, dataBeside);
    QTemporaryDir tmp;
    const QString prefix = tmp.filePath(QStringLiteral("prefix"));
    QProcess install;
    install.start(
        QStringLiteral(TORVANE_CMAKE_COMMAND),
        {QStringLiteral("--install"), qEnvironmentVariable("TORVANE_BIN_DIR"), QStringLiteral("--prefix"), prefix});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
    QStringList installed = {QStringLiteral("bin/torvane"),
                             QStringLiteral("bin/torvane-sim"),
                             QStringLiteral("bin/torvane-tool"),
                             QStringLiteral("share/applications/torvane.desktop"),
                             QStringLiteral("share/doc/torvane/copyright"),
                             QStringLiteral("share/icons/hicolor/scalable/apps/torvane.svg")};
#ifdef TORVANE_OWFS_PLUGIN
    installed << QStringLiteral(TORVANE_PLUGIN_INSTALL_DIR "/torvane-owfs.so")
              << QStringLiteral("share/doc/torvane-owfs/copyright");
    installed.sort();
#endif
    QCOMPARE(filesBelow(prefix), installed);
    const QString entry =
        QString::fromUtf8(testsupport::readFile(prefix + QStringLiteral("/share/applications/torvane.desktop")));
    QVERIFY(entry.contains(QStringLiteral("\nExec=torvane\n")));
    QVERIFY(entry.contains(QStringLiteral("\nIcon=torvane\n")));

    const QString bin = prefix + QStringLiteral("/bin");
    if (dataBeside)
        QVERIFY(QDir().mkpath(bin + QStringLiteral("/bestanden")));
    FolderLock lock(bin);
    if (!lock.locked())
        QSKIP("this file system cannot make a folder read-only");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath(QStringLiteral("config")));
    QProcess torvane;
    torvane.setProcessEnvironment(env);
    torvane.start(bin + QStringLiteral("/torvane"), {QStringLiteral("--quit-after-start")});
    QVERIFY(torvane.waitForFinished(30000));
    const QByteArray err = torvane.readAllStandardError();
    QVERIFY2(torvane.exitStatus() == QProcess::NormalExit && torvane.exitCode() == 0, err.constData());

    const QString userData = tmp.filePath(QStringLiteral("data/torvane"));
    QCOMPARE(QFileInfo(userData + QStringLiteral("/bestanden")).isDir(), !dataBeside);
    QCOMPARE(QFileInfo::exists(userData), !dataBeside);
    // The settings went to the user's settings, and the installed folder holds what it held.
    QVERIFY(QFileInfo(tmp.filePath(QStringLiteral("config/Torvane/Torvane.conf"))).isFile());
    QStringList inBin = {QStringLiteral("torvane"), QStringLiteral("torvane-sim"), QStringLiteral("torvane-tool")};
    if (dataBeside)
        inBin.prepend(QStringLiteral("bestanden/locatie.bst"));
    QCOMPARE(filesBelow(bin), inBin);

    QProcess tool;
    tool.start(bin + QStringLiteral("/torvane-tool"), {QStringLiteral("--help")});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY(tool.readAllStandardOutput().contains("decode"));
}

int runTestInstall(int argc, char** argv) {
    TestInstall t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestInstall.moc"
