// The include path of every file the build compiles holds only folders of the source and build
// trees and Qt's own: a stray "/.." puts the whole file system on it.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The folder a path names; "/.." is the root, as the compiler sees it.
QString folderOf(const QString& path) {
    QString clean = QDir::cleanPath(path);
    while (clean == QStringLiteral("/..") || clean.startsWith(QStringLiteral("/../")))
        clean = clean.mid(3).isEmpty() ? QStringLiteral("/") : clean.mid(3);
    return clean;
}

// Every folder the compile commands put on an include path, with a file it was given for.
QMap<QString, QString> includeFolders(const QString& compileCommands) {
    QFile file(compileCommands);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression flag(QStringLiteral(R"((?:^|\s)(?:-I|-isystem\s+|-iquote\s*)(\S+))"));
    QMap<QString, QString> folders;
    for (const QJsonValue entry : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject command = entry.toObject();
        auto it = flag.globalMatch(command.value(QStringLiteral("command")).toString());
        while (it.hasNext())
            folders.insert(folderOf(it.next().captured(1)), command.value(QStringLiteral("file")).toString());
    }
    return folders;
}

bool inside(const QString& path, const QString& root) {
    const QString clean = QDir::cleanPath(root);
    return path == clean || path.startsWith(clean + u'/');
}

} // namespace

class TestIncludePaths : public QObject {
    Q_OBJECT
private slots:
    void onlyTheTreesAndQt();
    void strayRootIsCaught();
};

void TestIncludePaths::onlyTheTreesAndQt() {
    const QMap<QString, QString> folders =
        includeFolders(qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/compile_commands.json"));
    QVERIFY2(!folders.isEmpty(), "no compile_commands.json in the build folder");
    const QStringList allowed = {QStringLiteral(TORVANE_SOURCE_DIR), qEnvironmentVariable("TORVANE_BIN_DIR"),
                                 QLibraryInfo::path(QLibraryInfo::HeadersPath),
                                 QLibraryInfo::path(QLibraryInfo::ArchDataPath) + QStringLiteral("/mkspecs"),
                                 // as the build saw them: a cross-built Qt runs from elsewhere
                                 QStringLiteral(TORVANE_QT_HEADERS), QStringLiteral(TORVANE_QT_MKSPECS)};
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        const bool ok =
            std::any_of(allowed.cbegin(), allowed.cend(), [&](const QString& root) { return inside(it.key(), root); });
        QVERIFY2(ok, qPrintable(QStringLiteral("%1 is on the include path of %2").arg(it.key(), it.value())));
    }
}

// The check itself: "/.." is the root, which lies outside every allowed tree.
void TestIncludePaths::strayRootIsCaught() {
    QTemporaryDir tmp;
    QFile file(tmp.filePath(QStringLiteral("compile_commands.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"([{"file":"a.cpp","command":"c++ -I/src/x/.. -isystem /usr/include/qt6 -I/.. -c a.cpp"}])");
    file.close();
    const QMap<QString, QString> folders = includeFolders(file.fileName());
    QCOMPARE(folders.keys(),
             (QStringList{QStringLiteral("/"), QStringLiteral("/src"), QStringLiteral("/usr/include/qt6")}));
    QCOMPARE(folderOf(QStringLiteral("/../../usr")), QStringLiteral("/usr"));
    QVERIFY(!inside(QStringLiteral("/"), QStringLiteral("/src")));
    QVERIFY(!inside(QStringLiteral("/srcx"), QStringLiteral("/src")));
    QVERIFY(inside(QStringLiteral("/src/a"), QStringLiteral("/src/")));
}

QTEST_GUILESS_MAIN(TestIncludePaths)
#include "TestIncludePaths.moc"
