// What a distribution checks in the packages: the manual pages against the programs' help, and
// lintian, appstreamcli and desktop-file-validate where they are installed.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A code of -1 stands for a program that did not start, ran out of time or crashed, so a test for
// 0 catches these along with an ordinary failing exit.
struct Run {
    int code = -1;
    QString out; // standard output and error together
};

// Runs a program to its end and blocks until then. The child inherits the environment, with the
// offscreen platform added so that the Qt programs start without a display.
Run run(const QString& program, const QStringList& args, int timeoutMs = 60000) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A program that cannot be started also ends up here, and errorString() tells it from a
    // timeout. Returning destroys p, which kills a child that is still running.
    if (!p.waitForFinished(timeoutMs))
        return {-1, QStringLiteral("%1 did not finish: %2").arg(program, p.errorString())};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// The build directory is read from the environment at run time, while source() has its directory
// compiled in. TORVANE_BIN_DIR must therefore be set for the tests that start a built program.
QString bin(const QString& relative) {
    return qEnvironmentVariable("TORVANE_BIN_DIR") + u'/' + relative;
}

QString source(const QString& relative) {
    return QStringLiteral(TORVANE_SOURCE_DIR "/") + relative;
}

// A manual page's words as a reader sees them: "\-" a hyphen, font changes gone, other glyphs a blank.
QString manText(const QString& path) {
    QFile file(path);
    // An unreadable page gives an empty text, which manPageCoversHelp reports under the name of
    // the page.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    static const QRegularExpression fonts(QStringLiteral(R"(\\f[BIRP])"));
    static const QRegularExpression glyphs(QStringLiteral(R"(\\\(..)")); // \(lq, \(:e, ...
    // Font changes vanish because they may stand against a word: "\fB--out\fR" becomes "--out".
    // Glyphs leave a blank instead, so that the words on either side of one do not grow together.
    return text.remove(fonts).replace(glyphs, QStringLiteral(" "));
}

// Every option a help text names ("-h", "--dry-run"), and for torvane-tool its commands (the
// words that begin an indented line).
QStringList namedInHelp(const QString& help, bool commands) {
    QStringList names;
    // The lookbehind lets no option begin inside a word or at the second hyphen: "a-b" yields
    // nothing and "--out" is taken once, whole.
    static const QRegularExpression option(QStringLiteral(R"((?<![\w-])(--?[a-z][a-z-]*))"));
    for (auto it = option.globalMatch(help); it.hasNext();)
        names << it.next().captured(1);
    // Exactly two blanks, a lower-case word and another blank make a command. A line indented six
    // deep fails on its third blank, so explanations under a command are not taken for one.
    static const QRegularExpression command(QStringLiteral(R"(^  ([a-z]+) )"), QRegularExpression::MultilineOption);
    for (auto it = command.globalMatch(help); commands && it.hasNext();)
        names << it.next().captured(1);
    names.removeDuplicates();
    return names;
}

// Neither side of the name may touch a word character or a hyphen. "--dry" is thus not found in
// "--dry-run", because a hyphen follows it. The name is escaped so that it is matched literally.
bool mentions(const QString& text, const QString& name) {
    return text.contains(
        QRegularExpression(QStringLiteral(R"((?<![\w-])%1(?![\w-]))").arg(QRegularExpression::escape(name))));
}

bool installed(const char* tool) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

} // namespace

class TestPackaging : public QObject {
    Q_OBJECT
private slots:
    void manPageCoversHelp_data();
    void manPageCoversHelp();
    void missingOptionIsNoticed();
    void lintianClean();
    void appStreamValid();
    void desktopEntryValid();
};

void TestPackaging::manPageCoversHelp_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("page");
    QTest::newRow("torvane") << "src/app/torvane"
                             << "torvane.1";
    QTest::newRow("torvane-tool") << "tools/torvane-tool"
                                  << "torvane-tool.1";
    QTest::newRow("torvane-sim") << "sim/torvane-sim"
                                 << "torvane-sim.1";
}

// Every command and option that `--help` names (and, for torvane-tool, each command's own
// `--help`) is in the program's manual page.
void TestPackaging::manPageCoversHelp() {
    QFETCH(QString, program);
    QFETCH(QString, page);
    const QString man = manText(source(QStringLiteral("packaging/man/") + page));
    QVERIFY2(!man.isEmpty(), qPrintable(page));
    const Run help = run(bin(program), {QStringLiteral("--help")});
    QCOMPARE(help.code, 0);
    // The page name decides whether indented words count as commands; for the other two programs
    // only options are compared.
    const bool tool = page == QStringLiteral("torvane-tool.1");
    QStringList names = namedInHelp(help.out, tool);
    // Too few names would mean that the help was not understood, and the loop at the end would
    // then pass with next to nothing compared.
    QVERIFY2(names.size() > 3, qPrintable(help.out));
    if (tool) {
        QStringList commands = namedInHelp(help.out, true);
        // namedInHelp returns options and commands in one list, so dropping what starts with a
        // hyphen leaves the commands. The check for "report" guards against an empty remainder,
        // which would skip the loop below.
        commands.removeIf([](const QString& n) { return n.startsWith(u'-'); });
        QVERIFY(commands.contains(QStringLiteral("report")));
        for (const QString& command : commands) {
            const Run own = run(bin(program), {command, QStringLiteral("--help")});
            QVERIFY2(own.code == 0, qPrintable(command));
            QVERIFY2(own.out.count(QStringLiteral("Gebruik: ")) == 1, qPrintable(own.out)); // said once
            names << namedInHelp(own.out, false);
        }
    }
    for (const QString& name : names)
        QVERIFY2(mentions(man, name), qPrintable(QStringLiteral("%1 does not name %2").arg(page, name)));
}

// The comparison itself: a word that only begins an option, or only ends one, is not the option.
void TestPackaging::missingOptionIsNoticed() {
    const QString man = manText(source(QStringLiteral("packaging/man/torvane-tool.1")));
    QVERIFY(mentions(man, QStringLiteral("--dry-run")));
    QVERIFY(!mentions(man, QStringLiteral("--dry")));
    QVERIFY(!mentions(man, QStringLiteral("--run")));
    // Options come before commands because namedInHelp makes two passes: "--out" and "-h" first,
    // then "dump". "toont" is indented too deep, and the "-b" of "a-b" follows a letter.
    QCOMPARE(namedInHelp(QStringLiteral("  dump DATAMAP [--out BESTAND] -h\n      toont a-b\n"), true),
             (QStringList{QStringLiteral("--out"), QStringLiteral("-h"), QStringLiteral("dump")}));
}

// Both packages, made from this build by cpack, give lintian nothing to say above an info.
void TestPackaging::lintianClean() {
    if (!installed("lintian"))
        QSKIP("lintian is not installed");
    QTemporaryDir out;
    const Run pack =
        run(QStringLiteral(TORVANE_CPACK_COMMAND),
            {QStringLiteral("--config"), bin(QStringLiteral("CPackConfig.cmake")), QStringLiteral("-B"), out.path()},
            300000);
    QVERIFY2(pack.code == 0, qPrintable(pack.out));
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("*.deb")});
    // The underscore ends the package name in a .deb file name, so a package called
    // torvane-something does not satisfy this check for the main one.
    QVERIFY2(!debs.filter(QRegularExpression(QStringLiteral("^torvane_"))).isEmpty(), qPrintable(pack.out));
    for (const QString& deb : debs) {
        const Run lintian =
            run(QStringLiteral("lintian"), {QStringLiteral("--no-tag-display-limit"), out.filePath(deb)}, 300000);
        // Lines that open with "E:" or "W:" fail the test, while an "I:" line passes. The match
        // stops at the end of its line, so the failure message shows the first complaint only.
        static const QRegularExpression complaint(QStringLiteral("^[EW]: .*$"), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch found = complaint.match(lintian.out);
        QVERIFY2(!found.hasMatch(), qPrintable(deb + QStringLiteral(": ") + found.captured()));
    }
}

void TestPackaging::appStreamValid() {
    if (!installed("appstreamcli"))
        QSKIP("appstreamcli is not installed");
    const QString metainfo = source(QStringLiteral("packaging/org.example.torvane.metainfo.xml"));
    const Run validate = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                              QStringLiteral("--pedantic"), metainfo});
    QVERIFY2(validate.code == 0, qPrintable(validate.out));
    // The launchable names the desktop entry that is installed.
    QFile file(metainfo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes are compared literally, so even a different spacing inside this element of the
    // metainfo fails the test.
    QVERIFY(file.readAll().contains("<launchable type=\"desktop-id\">torvane.desktop</launchable>"));
    QVERIFY(QFileInfo::exists(source(QStringLiteral("packaging/torvane.desktop"))));
}

void TestPackaging::desktopEntryValid() {
    if (!installed("desktop-file-validate"))
        QSKIP("desktop-file-validate is not installed");
    const Run validate =
        run(QStringLiteral("desktop-file-validate"), {source(QStringLiteral("packaging/torvane.desktop"))});
    QCOMPARE(validate.code, 0);
    // A hint can leave the exit code at 0, so the output must be empty too; run() merges both
    // streams, which brings in whatever is written to standard error.
    QCOMPARE(validate.out, QString()); // not even a hint
}

QTEST_GUILESS_MAIN(TestPackaging)
#include "TestPackaging.moc"
