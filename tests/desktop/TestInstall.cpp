#include "DesktopTests.h"
#include "SiteFixture.h"
#include "TestSupport.h"
#include "app/AppFolder.h"
#include "store/InstanceLock.h"
#include "store/Records.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <unistd.h>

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

namespace {

// `cmake --install` of the build into `prefix`; its error output when it failed.
QByteArray installInto(const QString& prefix) {
    QProcess install;
    install.start(
        QStringLiteral(TORVANE_CMAKE_COMMAND),
        {QStringLiteral("--install"), qEnvironmentVariable("TORVANE_BIN_DIR"), QStringLiteral("--prefix"), prefix});
    if (!install.waitForFinished(120000) || install.exitCode() != 0)
        return "install failed: " + install.readAllStandardError();
    return {};
}

QProcessEnvironment startEnvironment(const QString& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    return env;
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void applicationFolder_data();
    void applicationFolder();
    void installedFolderRule_data();
    void installedFolderRule();
    void installTrees_data();
    void installTrees();
    void lockFolder();
    void homeWithoutParentRefused();
    void homeThatCannotBeMadeNamed();
    void startFinishesInterruptedChange();
    void installedProgram_data();
    void installedProgram();
    void twoUsersShareOneLock();
    void readOnlyWithoutWriteRights();
    void unlistedBaseStillRecovered();
    void installedPluginFound();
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

    app::AppFolderPlaces places;
    places.home = home ? root.filePath(QStringLiteral("home")) : QString();
    places.programDir = program;
    places.programWritable = QFileInfo(program).isWritable();
    places.userData = root.filePath(QStringLiteral("data/torvane"));
    places.buildOutput = inBuild ? program : root.filePath(QStringLiteral("elders"));
    places.buildHome = root.filePath(QStringLiteral("build-home"));
    const QHash<QString, QString> folders = {{QStringLiteral("home"), places.home},
                                             {QStringLiteral("program"), program},
                                             {QStringLiteral("user"), places.userData},
                                             {QStringLiteral("build"), places.buildHome}};
    QCOMPARE(app::applicationFolder(places), folders.value(expected));
}

void TestInstall::installedFolderRule_data() {
    QTest::addColumn<bool>("bestanden"); // the program's folder holds "bestanden"
    QTest::addColumn<bool>("installed"); // the program was installed into its folder
    QTest::addColumn<bool>("writable");  // its folder can be written by the user
    QTest::addColumn<bool>("root");      // the user is root, who can write every folder
    QTest::addColumn<QString>("expected");
    QTest::newRow("own copy with data") << true << false << true << false << "program";
    QTest::newRow("own copy with data, read-only") << true << false << false << false << "program";
    QTest::newRow("own copy with data, root") << true << false << true << true << "program";
    QTest::newRow("own copy, no data") << false << false << true << false << "program";
    QTest::newRow("read-only copy, no data") << false << false << false << false << "user";
    QTest::newRow("installed, no data") << false << true << false << false << "user";
    QTest::newRow("installed, no data, root") << false << true << true << true << "user";
    QTest::newRow("installed with old data") << true << true << false << false << "user";
    QTest::newRow("installed with old data, root") << true << true << true << true << "user";
}

// A folder the program was installed into is never the application folder, also not for root
// or when it holds "bestanden"; an old "bestanden" there is named once, with how to move it.
void TestInstall::installedFolderRule() {
    QFETCH(bool, bestanden);
    QFETCH(bool, installed);
    QFETCH(bool, writable);
    QFETCH(bool, root);
    QFETCH(QString, expected);
    QTemporaryDir tmp;
    app::AppFolderPlaces places;
    places.programDir = tmp.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(places.programDir));
    if (bestanden)
        QVERIFY(QDir().mkpath(places.programDir + QStringLiteral("/bestanden")));
    places.programWritable = writable || root;
    places.installDirs = {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")};
    if (installed)
        places.installDirs << places.programDir;
    places.userData = tmp.filePath(QStringLiteral("data/torvane"));
    QCOMPARE(app::applicationFolder(places), expected == QStringLiteral("user") ? places.userData : places.programDir);
    const QString notice = app::installedDataNotice(places);
    QCOMPARE(!notice.isEmpty(), bestanden && installed);
    if (!notice.isEmpty()) {
        QVERIFY2(notice.contains(QStringLiteral("mv '%1/bestanden' '%2/'").arg(places.programDir, places.userData)),
                 qPrintable(notice));
        // Once: after this start the user's data folder has its own "bestanden".
        QVERIFY(QDir().mkpath(places.userData + QStringLiteral("/bestanden")));
        QVERIFY(app::installedDataNotice(places).isEmpty());
    }
}

void TestInstall::installTrees_data() {
    QTest::addColumn<bool>("underTree");  // the program's folder lies under a Program Files folder
    QTest::addColumn<QString>("data");    // where an old "bestanden" is: "", "program", "redirected"
    QTest::addColumn<QString>("expected");
    QTest::newRow("portable folder with data") << false << "program" << "program";
    QTest::newRow("portable folder, first start") << false << "" << "program";
    QTest::newRow("installed, first start") << true << "" << "user";
    QTest::newRow("installed over an old program's data") << true << "program" << "user";
    QTest::newRow("old program's data redirected") << true << "redirected" << "user";
}

// Windows' rule, on any system: a folder under a Program Files folder (installTrees) is an
// installation, whatever its depth; its old "bestanden", or the one Windows redirected into the
// VirtualStore, is named once and not used.
void TestInstall::installTrees() {
    QFETCH(bool, underTree);
    QFETCH(QString, data);
    QFETCH(QString, expected);
    QTemporaryDir tmp;
    app::AppFolderPlaces places;
    const QString tree = tmp.filePath(QStringLiteral("Program Files"));
    places.programDir = (underTree ? tree : tmp.filePath(QStringLiteral("Torvane"))) + QStringLiteral("/Oud/Torvane");
    QVERIFY(QDir().mkpath(places.programDir));
    places.programWritable = true;
    places.installTrees = {tree};
    places.redirected = tmp.filePath(QStringLiteral("VirtualStore/Program Files/Oud/Torvane"));
    places.userData = tmp.filePath(QStringLiteral("AppData/Roaming/Torvane"));
    const QString old = (data == QStringLiteral("redirected") ? places.redirected : places.programDir) +
                        QStringLiteral("/bestanden");
    if (!data.isEmpty())
        QVERIFY(QDir().mkpath(old));
    QCOMPARE(app::applicationFolder(places), expected == QStringLiteral("user") ? places.userData : places.programDir);
    const QString notice = app::installedDataNotice(places);
    QCOMPARE(!notice.isEmpty(), underTree && !data.isEmpty());
    if (!notice.isEmpty()) {
        QVERIFY2(notice.contains(QDir::toNativeSeparators(QDir::cleanPath(old))), qPrintable(notice));
        QVERIFY(QDir().mkpath(places.userData + QStringLiteral("/bestanden")));
        QVERIFY(app::installedDataNotice(places).isEmpty());
    }
}

// One lock place per application folder, whatever the user may write: in "bestanden" once it is
// there, else beside it; a site's data folder locks where its application folder does.
void TestInstall::lockFolder() {
    QTemporaryDir root;
    const QString app = root.filePath(QStringLiteral("bin"));
    QDir().mkpath(app);
    QCOMPARE(store::lockFolder(app), app);
    QDir().mkpath(app + QStringLiteral("/Bestanden/kantoor"));
    QCOMPARE(store::lockFolder(app), app + QStringLiteral("/Bestanden"));
    QCOMPARE(store::lockFolderOfDataDir(app + QStringLiteral("/Bestanden/kantoor/")),
             app + QStringLiteral("/Bestanden"));
    QCOMPARE(store::lockFolderOfDataDir(root.filePath(QStringLiteral("los"))), root.filePath(QStringLiteral("los")));
    FolderLock lock(app);
    if (!lock.locked())
        QSKIP("this file system cannot make a folder read-only");
    QCOMPARE(store::lockFolder(app), app + QStringLiteral("/Bestanden"));
}

// A --home whose parent does not exist is a typo: refused, nothing made.
void TestInstall::homeWithoutParentRefused() {
    QTemporaryDir tmp;
    const QString home = tmp.filePath(QStringLiteral("typo/torvane"));
    QVERIFY(!app::checkHome(home));
    QVERIFY(app::checkHome(tmp.filePath(QStringLiteral("nieuw"))));
    QProcess torvane;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath(QStringLiteral("config")));
    torvane.setProcessEnvironment(env);
    torvane.start(qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/src/app/torvane"),
                  {QStringLiteral("--quit-after-start"), QStringLiteral("--home"), home});
    QVERIFY(torvane.waitForFinished(30000));
    QCOMPARE(torvane.exitCode(), 1);
    const QString err = QString::fromUtf8(torvane.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("bestaat niet")), qPrintable(err));
    QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("typo"))));
}

// A --home that names a file, or lies in a folder that cannot be written: the message names it,
// and says nothing of a lock.
void TestInstall::homeThatCannotBeMadeNamed() {
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("eenbestand"));
    testsupport::writeFile(file, "x");
    QVERIFY(app::checkHome(file));
    const store::Status made = app::makeAppFolder(file);
    QVERIFY(!made);
    QVERIFY2(made.message().contains(QStringLiteral("eenbestand")), qPrintable(made.message()));
    QProcess torvane;
    torvane.setProcessEnvironment(startEnvironment(tmp.path()));
    torvane.start(qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/src/app/torvane"),
                  {QStringLiteral("--quit-after-start"), QStringLiteral("--home"), file});
    QVERIFY(torvane.waitForFinished(30000));
    QCOMPARE(torvane.exitCode(), 1);
    const QString err = QString::fromUtf8(torvane.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("eenbestand")) && !err.contains(QStringLiteral("vergrendel")),
             qPrintable(err));

    const QString parent = tmp.filePath(QStringLiteral("alleenlezen"));
    QVERIFY(QDir().mkpath(parent));
    FolderLock lock(parent);
    if (!lock.locked())
        QSKIP("this file system cannot make a folder read-only");
    const store::Status below = app::makeAppFolder(parent + QStringLiteral("/torvane"));
    QVERIFY2(!below && below.message().contains(QStringLiteral("kan niet worden aangemaakt")),
             qPrintable(below.message()));
}

// A reader deletion cut off between its two renames: the next start renames the rest, says so,
// and removes what an unfinished write left.
void TestInstall::startFinishesInterruptedChange() {
    QTemporaryDir tmp;
    const QString site = tmp.filePath(QStringLiteral("app/bestanden/kantoor/"));
    testsupport::writeFile(site + QStringLiteral("autonoom.bst"), QByteArray(128, 'n'));
    testsupport::writeFile(site + QStringLiteral("asleutel.bst"), QByteArray(512, 'o'));
    testsupport::writeFile(site + QStringLiteral("asleutel.bst.Xy34Zw"), QByteArray(512, 'n'));
    testsupport::writeFile(site + QStringLiteral(".autonoom.hex.torvane-a1b2c3"), "half");
    // The user's own copies, named as an earlier version named its temporary files or otherwise.
    const QStringList copies = {QStringLiteral("asleutel.bst.backup"), QStringLiteral("autonoom.bst.kopie1"),
                                QStringLiteral("asleutel.bst.bak"),    QStringLiteral("autonoom.bst.old"),
                                QStringLiteral("asleutel.bst~"),       QStringLiteral("autonoom.bst.orig")};
    for (const QString& copy : copies)
        testsupport::writeFile(site + copy, "van de gebruiker");
    testsupport::writeFile(site + QStringLiteral("../locatie.bst.backup"), "van de gebruiker");
    testsupport::writeFile(site + QStringLiteral("torvane.journal"),
                           "autonoom.bst.Ab12Cd\tautonoom.bst\nasleutel.bst.Xy34Zw\tasleutel.bst\n");
    QProcess torvane;
    torvane.setProcessEnvironment(startEnvironment(tmp.path()));
    torvane.start(
        qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/src/app/torvane"),
        {QStringLiteral("--quit-after-start"), QStringLiteral("--home"), tmp.filePath(QStringLiteral("app"))});
    QVERIFY(torvane.waitForFinished(30000));
    const QString err = QString::fromUtf8(torvane.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("afgemaakt")) && err.contains(QStringLiteral("kantoor")), qPrintable(err));
    QCOMPARE(torvane.exitCode(), 1); // an unwatched start that had something to say
    QCOMPARE(testsupport::readFile(site + QStringLiteral("asleutel.bst")), QByteArray(512, 'n'));
    QStringList expected = copies + QStringList{QStringLiteral("asleutel.bst"), QStringLiteral("autonoom.bst")};
    expected.sort();
    QCOMPARE(QDir(site).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QVERIFY(QFileInfo::exists(site + QStringLiteral("../locatie.bst.backup")));
}

void TestInstall::installedProgram_data() {
    QTest::addColumn<bool>("dataBeside");
    QTest::addColumn<bool>("readOnly"); // else the user can write the installed folder, as root can
    QTest::newRow("fresh installation") << false << true;
    QTest::newRow("fresh installation, writable") << false << false;
    QTest::newRow("old data beside the program") << true << true;
    QTest::newRow("old data beside the program, writable") << true << false;
}

// `cmake --install` into a temporary prefix: the three programs with their manual pages, the desktop
// entry, the icon, the AppStream metadata, the copyright file and the change log (and the OWFS plugin,
// its helper, its own copyright and change log, where it is built), nothing else. The installed program starts
// on the user's data folder, never on its own folder, also when that can be written or holds an old "bestanden" (which
// it names once).
void TestInstall::installedProgram() {
    QFETCH(bool, dataBeside);
    QFETCH(bool, readOnly);
    QTemporaryDir tmp;
    const QString prefix = tmp.filePath(QStringLiteral("prefix"));
    const QByteArray failed = installInto(prefix);
    QVERIFY2(failed.isEmpty(), failed.constData());
    QStringList installed = {QStringLiteral("bin/torvane"),
                             QStringLiteral("bin/torvane-sim"),
                             QStringLiteral("bin/torvane-tool"),
                             QStringLiteral("share/applications/torvane.desktop"),
                             QStringLiteral("share/doc/torvane/changelog.gz"),
                             QStringLiteral("share/doc/torvane/copyright"),
                             QStringLiteral("share/icons/hicolor/scalable/apps/torvane.svg"),
                             QStringLiteral("share/man/man1/torvane-sim.1.gz"),
                             QStringLiteral("share/man/man1/torvane-tool.1.gz"),
                             QStringLiteral("share/man/man1/torvane.1.gz"),
                             QStringLiteral("share/metainfo/org.example.torvane.metainfo.xml")};
#ifdef TORVANE_OWFS_PLUGIN
    installed << QStringLiteral(TORVANE_PLUGIN_INSTALL_DIR "/torvane-owfs.so")
              << QStringLiteral("share/doc/torvane-owfs/changelog.gz")
              << QStringLiteral(TORVANE_PLUGIN_INSTALL_DIR "/torvane-owfs-helper")
              << QStringLiteral("share/doc/torvane-owfs/copyright");
#endif
    installed.sort();
    QCOMPARE(filesBelow(prefix), installed);
    const QString entry =
        QString::fromUtf8(testsupport::readFile(prefix + QStringLiteral("/share/applications/torvane.desktop")));
    QVERIFY(entry.contains(QStringLiteral("\nExec=torvane\n")));
    QVERIFY(entry.contains(QStringLiteral("\nIcon=torvane\n")));
    // Its action "Proberen zonder adapter" runs on a demo of its own, never on the user's data.
    QVERIFY(entry.contains(QStringLiteral("\nName=Proberen zonder adapter\nExec=torvane --demo\n")));

    const QString bin = prefix + QStringLiteral("/bin");
    if (dataBeside)
        QVERIFY(QDir().mkpath(bin + QStringLiteral("/bestanden")));
    std::optional<FolderLock> lock;
    if (readOnly && !lock.emplace(bin).locked())
        QSKIP("this file system cannot make a folder read-only");

    const auto start = [&] {
        QProcess torvane;
        torvane.setProcessEnvironment(startEnvironment(tmp.path()));
        torvane.start(bin + QStringLiteral("/torvane"), {QStringLiteral("--quit-after-start")});
        torvane.waitForFinished(30000);
        return std::make_pair(torvane.exitStatus() == QProcess::NormalExit ? torvane.exitCode() : -1,
                              QString::fromUtf8(torvane.readAllStandardError()));
    };
    const auto [code, err] = start();
    // An unwatched start that has something to say ends with 1: here only the old data's notice.
    QVERIFY2(code == (dataBeside ? 1 : 0), qPrintable(err));
    QCOMPARE(err.contains(QStringLiteral("mv '%1/bestanden'").arg(bin)), dataBeside);
    const auto [again, errAgain] = start();
    QVERIFY2(again == 0, qPrintable(errAgain));

    const QString userData = tmp.filePath(QStringLiteral("data/torvane"));
    QVERIFY(QFileInfo(userData + QStringLiteral("/bestanden")).isDir());
    // The settings went to the user's settings, and the installed folder holds what it held.
    QVERIFY(QFileInfo(tmp.filePath(QStringLiteral("config/Torvane/Torvane.conf"))).isFile());
    QCOMPARE(filesBelow(bin),
             (QStringList{QStringLiteral("torvane"), QStringLiteral("torvane-sim"), QStringLiteral("torvane-tool")}));
    QCOMPARE(QFileInfo(bin + QStringLiteral("/bestanden")).isDir(), dataBeside);

    QProcess tool;
    tool.start(bin + QStringLiteral("/torvane-tool"), {QStringLiteral("--help")});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY(tool.readAllStandardOutput().contains("decode"));
}

// A shared data set: root may write the application folder, "nobody" only its "bestanden". While
// root's copy runs, nobody's start is refused, because both lock the same file.
void TestInstall::twoUsersShareOneLock() {
    if (geteuid() != 0)
        QSKIP("starting as another user needs root");
    QTemporaryDir tmp;
    QFile::setPermissions(tmp.path(), QFile::Permissions(0x7755));
    const QString prefix = tmp.filePath(QStringLiteral("prefix"));
    const QByteArray failed = installInto(prefix);
    QVERIFY2(failed.isEmpty(), failed.constData());
    const QString app = tmp.filePath(QStringLiteral("gedeeld"));
    QVERIFY(QDir().mkpath(app + QStringLiteral("/bestanden")));
    QVERIFY(QProcess::execute(QStringLiteral("chown"),
                              {QStringLiteral("nobody"), app + QStringLiteral("/bestanden")}) == 0);
    const QString nobodyHome = tmp.filePath(QStringLiteral("nobody"));
    QVERIFY(QDir().mkpath(nobodyHome));
    QVERIFY(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("nobody"), nobodyHome}) == 0);

    QProcess first;
    first.setProcessEnvironment(startEnvironment(tmp.filePath(QStringLiteral("root"))));
    first.start(prefix + QStringLiteral("/bin/torvane"), {QStringLiteral("--home"), app});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(store::lockFolder(app) + QStringLiteral("/torvane.lock")), 20000);

    QProcess second;
    second.setProcessEnvironment(startEnvironment(nobodyHome));
    second.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                             QStringLiteral("--clear-groups"), prefix + QStringLiteral("/bin/torvane"),
                                             QStringLiteral("--quit-after-start"), QStringLiteral("--home"), app});
    QVERIFY(second.waitForFinished(30000));
    const QString err = QString::fromUtf8(second.readAllStandardError());
    first.kill();
    first.waitForFinished();
    QVERIFY2(second.exitCode() == 1 && err.contains(QStringLiteral("draait al")), qPrintable(err));
}

// A user who may read a data set but not write it starts Torvane to look: read-only, nothing written.
void TestInstall::readOnlyWithoutWriteRights() {
    if (geteuid() != 0)
        QSKIP("starting as another user needs root");
    QTemporaryDir tmp;
    QFile::setPermissions(tmp.path(), QFile::Permissions(0x7755));
    const QString app = tmp.filePath(QStringLiteral("gedeeld"));
    const QString site = app + QStringLiteral("/bestanden/kantoor/");
    store::AutonoomRecord reader;
    reader.setLezerNaam(QStringLiteral("voordeur"));
    testsupport::writeFile(site + QStringLiteral("autonoom.bst"), reader.bytes());
    testsupport::writeFile(site + QStringLiteral("asleutel.bst"), QByteArray(512, '\0'));
    store::LocatieRecord location;
    location.setLocatie(QStringLiteral("Kantoor"));
    location.setMap(QStringLiteral("kantoor"));
    testsupport::writeFile(app + QStringLiteral("/bestanden/locatie.bst"), location.bytes());
    const QString nobodyHome = tmp.filePath(QStringLiteral("nobody"));
    testsupport::writeFile(nobodyHome + QStringLiteral("/torvane.ini"), "[startfrm]\nsubdir=kantoor\n");
    QVERIFY(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody"), nobodyHome}) ==
            0);
    const auto listing = [&] {
        QStringList names;
        QDirIterator it(app, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next() + u' ' + QString::number(QFileInfo(it.filePath()).size());
        names.sort();
        return names;
    };
    const QStringList before = listing();

    QProcess start;
    start.setProcessEnvironment(startEnvironment(nobodyHome));
    start.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                 qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/src/app/torvane"),
                 QStringLiteral("--quit-after-start"), QStringLiteral("--home"), app, QStringLiteral("--settings"),
                 nobodyHome + QStringLiteral("/torvane.ini")});
    QVERIFY(start.waitForFinished(30000));
    const QString err = QString::fromUtf8(start.readAllStandardError());
    QVERIFY2(start.exitCode() == 0, qPrintable(err));
    QCOMPARE(listing(), before);
}

// A "bestanden" that cannot be listed hides its sites from the start's recovery; the chosen site,
// found by its name, still gets its interrupted change finished.
void TestInstall::unlistedBaseStillRecovered() {
    if (geteuid() != 0)
        QSKIP("starting as another user needs root");
    QTemporaryDir tmp;
    QFile::setPermissions(tmp.path(), QFile::Permissions(0x7755));
    const QString app = tmp.filePath(QStringLiteral("app"));
    const QString site = app + QStringLiteral("/bestanden/kantoor/");
    testsupport::writeFile(site + QStringLiteral("autonoom.bst"), QByteArray(128, 'o'));
    testsupport::writeFile(site + QStringLiteral("asleutel.bst"), QByteArray(512, 'o'));
    testsupport::writeFile(site + QStringLiteral("autonoom.bst.Ab12Cd"), QByteArray(128, 'n'));
    testsupport::writeFile(site + QStringLiteral("torvane.journal"), "autonoom.bst.Ab12Cd\tautonoom.bst\n");
    testsupport::writeFile(tmp.filePath(QStringLiteral("nobody/torvane.ini")), "[startfrm]\nsubdir=kantoor\n");
    QVERIFY(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody"), app,
                                                        tmp.filePath(QStringLiteral("nobody"))}) == 0);
    QVERIFY(QFile::setPermissions(app + QStringLiteral("/bestanden"), QFile::Permissions(0x3311)));
    QProcess start;
    start.setProcessEnvironment(startEnvironment(tmp.filePath(QStringLiteral("nobody"))));
    start.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                 qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/src/app/torvane"),
                 QStringLiteral("--quit-after-start"), QStringLiteral("--home"), app, QStringLiteral("--settings"),
                 tmp.filePath(QStringLiteral("nobody/torvane.ini"))});
    QVERIFY(start.waitForFinished(30000));
    const QString err = QString::fromUtf8(start.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("afgemaakt")), qPrintable(err));
    QCOMPARE(testsupport::readFile(site + QStringLiteral("autonoom.bst")), QByteArray(128, 'n'));
    QVERIFY(!QFileInfo::exists(site + QStringLiteral("torvane.journal")));
    QFile::setPermissions(app + QStringLiteral("/bestanden"), QFile::Permissions(0x7755));
}

// The installed torvane-tool finds the installed OWFS plugin beside it: what it says about an
// owserver that is not there comes from OWFS, not from a missing package.
void TestInstall::installedPluginFound() {
#ifndef TORVANE_OWFS_PLUGIN
    QSKIP("built without the OWFS plugin");
#else
    QTemporaryDir tmp;
    const QString prefix = tmp.filePath(QStringLiteral("prefix"));
    const QByteArray failed = installInto(prefix);
    QVERIFY2(failed.isEmpty(), failed.constData());
    const QString site = tmp.filePath(QStringLiteral("site"));
    testsupport::writeFile(site + QStringLiteral("/autonoom.bst"), reader(QStringLiteral("01")));
    QProcess tool;
    tool.setProcessEnvironment(startEnvironment(tmp.path()));
    tool.start(prefix + QStringLiteral("/bin/torvane-tool"),
               {QStringLiteral("program"), site, QStringLiteral("1"), QStringLiteral("--owfs"),
                QStringLiteral("-s 127.0.0.1:1"), QStringLiteral("--timeout"), QStringLiteral("25")});
    QVERIFY(tool.waitForFinished(30000));
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(tool.exitCode() == 1, qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("Geen owserver bereikbaar op 127.0.0.1:1")), qPrintable(err));
#endif
}

int runTestInstall(int argc, char** argv) {
    TestInstall t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestInstall.moc"
