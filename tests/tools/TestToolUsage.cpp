/*
 * Runs the tool with wrong command lines, help requests and PDF options, and compares its stderr,
 * stdout and exit code with what is expected. One test runs nothing and instead compares the usage
 * line of each command in tool::commands() with its option table. initTestCase() makes a demo site
 * first; its folder, kept in m_site, takes the place of DIR in the usage rows and is what the PDF
 * test reports on. Qt Test calls a _data function before the test of the same name, which then
 * runs once for each row.
 */
#include "Command.h"
#include "ToolTests.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// How every command reads its command line: the usage errors in the tool's own words, exit code 2,
// nothing on stdout; --help per command; the usage line and the parser telling the same.
class TestToolUsage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void usageErrors_data();
    void usageErrors();
    void helpPerCommand_data();
    void helpPerCommand();
    void parserAsTheUsageSays();
    void optionWithItsValueInOneWord_data();
    void optionWithItsValueInOneWord();

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_app;
    QString m_site; // the demo's data folder
};

void TestToolUsage::initTestCase() {
    // A line that draws a PDF starts the GUI's machinery, which would otherwise say on stderr that
    // it has no runtime folder.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    // The rows with DIR rest on this site, so a failing demo stops the run here with the tool's
    // own stderr; after a failed initTestCase() Qt Test runs no test function.
    const ToolRun demo = runTool({QStringLiteral("demo"), m_app.path()});
    QVERIFY2(demo.code == 0, qPrintable(demo.err));
    m_site = m_app.filePath(QStringLiteral("bestanden/demo"));
}

void TestToolUsage::usageErrors_data() {
    QTest::addColumn<QString>("line"); // "DIR" stands for a data folder
    QTest::addColumn<QString>("message");
    const auto row = [](const char* tag, const char* line, const char* message) {
        QTest::newRow(tag) << QString::fromUtf8(line) << QString::fromUtf8(message);
    };
    row("unknown option", "dump DIR --frob", "torvane-tool dump: onbekende optie '--frob' (zie --help)");
    row("unknown single-dash option", "check DIR -x", "torvane-tool check: onbekende optie '-x' (zie --help)");
    // Two things are wrong here, and the expected message names the option: options are judged
    // before the folder is looked up.
    row("unknown option before a missing folder", "backups /nonexistent/x --frob",
        "torvane-tool backups: onbekende optie '--frob' (zie --help)");
    row("option of another command", "image DIR 1 --port /dev/null",
        "torvane-tool image: onbekende optie '--port' (zie --help)");
    row("a negative number is an option", "image DIR -3", "torvane-tool image: onbekende optie '-3' (zie --help)");
    row("missing value", "log DIR --since", "torvane-tool log: optie --since verwacht een waarde");
    row("missing value of an adapter", "program DIR 1 --port",
        "torvane-tool program: optie --port verwacht een waarde");
    row("empty value", "export DIR --out=", "torvane-tool export: optie --out verwacht een waarde");
    row("empty value apart", "demo DIR --settings \"\"", "torvane-tool demo: optie --settings verwacht een waarde");
    row("value for an option without one", "dump DIR --fields=ja",
        "torvane-tool dump: optie --fields neemt geen waarde");
    // The two spellings of an option count as the same one, so the second is a repeat even with
    // another value.
    row("option twice", "report DIR --reader 1 --reader=2",
        "torvane-tool report: optie --reader is meer dan één keer gegeven");
    row("flag twice", "import DIR a.csv --dry-run --dry-run",
        "torvane-tool import: optie --dry-run is meer dan één keer gegeven");
    row("extra positional", "dump DIR DIR", "torvane-tool dump: verwacht precies één map (zie --help)");
    row("no folder", "check", "torvane-tool check: verwacht precies één map (zie --help)");
    row("in English, --lang after the command", "keyimage --lang en",
        "torvane-tool keyimage: expects exactly one folder (see --help)");
    row("extra file", "decode a.hex b.hex", "torvane-tool decode: verwacht precies één bestand (zie --help)");
    row("no application folder", "demo", "torvane-tool demo: verwacht precies één programmamap (zie --help)");
    row("restore without a name", "restore DIR", "torvane-tool restore: verwacht DATAMAP NAAM (zie --help)");
    row("import with two files", "import DIR a.csv b.csv",
        "torvane-tool import: verwacht DATAMAP BESTAND [--dry-run] (zie --help)");
    row("program without N", "program DIR --port /dev/null",
        "torvane-tool program: verwacht DATAMAP N (--port APPARAAT | --owfs ARGUMENTEN) [--timeout SECONDEN] "
        "(zie --help)");
    row("missing folder", "backup /nonexistent/x", "torvane-tool backup: map '/nonexistent/x' bestaat niet");
    row("reader not a number", "report DIR --reader een", "torvane-tool report: verwacht een nummer na --reader");
    row("holder not a number", "report DIR --holder 1x", "torvane-tool report: verwacht een nummer na --holder");
    row("two views", "report DIR --marked --holder 1",
        "torvane-tool report: kies precies één van --reader N, --holder K en --marked");
    row("no view", "report DIR --csv", "torvane-tool report: kies precies één van --reader N, --holder K en --marked");
    row("csv and pdf", "report DIR --marked --csv --pdf x.pdf", "torvane-tool report: --csv en --pdf gaan niet samen");
    row("reader number zero", "image DIR 0", "torvane-tool image: lezernummer '0' is geen geheel getal vanaf 1");
    // After -- the word -3 is an argument, so it passes the option check that stops it in the row
    // without -- and fails on its range instead.
    row("a negative number after --", "image DIR -- -3",
        "torvane-tool image: lezernummer '-3' is geen geheel getal vanaf 1");
    row("timeout not a number", "program DIR 1 --port /dev/null --timeout lang",
        "torvane-tool program: --timeout verwacht een geheel aantal seconden vanaf 1, niet 'lang'");
    // The word after --owfs is its value even though it starts with a dash, so -u raises no
    // complaint and the timeout is what gets refused.
    row("timeout zero", "verify DIR --owfs -u --timeout=0",
        "torvane-tool verify: --timeout verwacht een geheel aantal seconden vanaf 1, niet '0'");
    row("no adapter", "verify DIR", "torvane-tool verify: --port APPARAAT of --owfs ARGUMENTEN ontbreekt");
    // splitCommand() keeps the quoted blank as one argument of one space. That is a value to the
    // parser, but the adapter check treats it as none given.
    row("blanks for OWFS", "round DIR --owfs \" \"",
        "torvane-tool round: --port APPARAAT of --owfs ARGUMENTEN ontbreekt");
    row("both adapters", "round DIR --port /dev/null --owfs -u",
        "torvane-tool round: --port en --owfs sluiten elkaar uit");
    row("since not a date", "log DIR --since gisteren",
        "torvane-tool log: --since verwacht een datum als 2026-12-18 of 2026-12-18T10:00:00, niet 'gisteren'");
    row("unknown command", "frob", "torvane-tool: onbekende opdracht 'frob' (zie torvane-tool --help)");
    row("unknown option of the tool", "--frob dump DIR", "torvane-tool: onbekende optie '--frob' (zie --help)");
    row("--lang without a language", "--lang", "torvane-tool: optie --lang verwacht een waarde");
    row("unknown language", "--lang de dump DIR", "torvane-tool: --lang kent alleen nl en en.");
    row("in English", "--lang en dump DIR --frob", "torvane-tool dump: unknown option '--frob' (see --help)");
    // --since takes the word --lang as its value, which leaves "en" as a second argument beside
    // the folder. The count is then two, not one, and the message is expected in English all the
    // same.
    row("an option takes the next word", "log DIR --since --lang en",
        "torvane-tool log: expects exactly one folder (see --help)");
    row("missing value in English", "--lang en log DIR --since", "torvane-tool log: option --since expects a value");
    row("twice in English", "--lang en export DIR --matrix --matrix",
        "torvane-tool export: option --matrix is given more than once");
    row("no value in English", "--lang=en dump DIR --fields=1", "torvane-tool dump: option --fields takes no value");
    row("unknown command in English", "--lang en frob",
        "torvane-tool: unknown command 'frob' (see torvane-tool --help)");
}

// Each on stderr in one line, stdout empty, exit code 2.
void TestToolUsage::usageErrors() {
    QFETCH(QString, line);
    QFETCH(QString, message);
    QStringList args = QProcess::splitCommand(line);
    // The split comes first, so a folder path with blanks stays one argument. The anchors keep the
    // replacement to words that are DIR as a whole.
    args.replaceInStrings(QRegularExpression(QStringLiteral("^DIR$")), m_site);
    const ToolRun r = runTool(args);
    // QCOMPARE leaves at the first mismatch; with stderr first, a failure shows the message the
    // tool really gave.
    QCOMPARE(r.err, message + u'\n');
    QCOMPARE(r.out, QString());
    QCOMPARE(r.code, 2);
}

void TestToolUsage::helpPerCommand_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    // The rows come from the command table, so a new command gets its three rows without a change
    // here.
    for (const tool::Command* c : tool::commands()) {
        const QString name = QString::fromLatin1(c->name);
        QTest::newRow(qPrintable(name + QStringLiteral(" --help"))) << name << QStringList{QStringLiteral("--help")};
        QTest::newRow(qPrintable(name + QStringLiteral(" -h"))) << name << QStringList{QStringLiteral("-h")};
        // Help is asked for: what else is wrong on the line does not count.
        QTest::newRow(qPrintable(name + QStringLiteral(" with a fault")))
            << name
            << QStringList{QStringLiteral("--frob"), QStringLiteral("/nonexistent/x"), QStringLiteral("--help")};
    }
}

void TestToolUsage::helpPerCommand() {
    QFETCH(QString, command);
    QFETCH(QStringList, args);
    const ToolRun r = runTool(QStringList{command} + args);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    // The blank after %1 ends the name, so a longer command name that starts the same does not
    // pass.
    QVERIFY2(r.out.startsWith(QStringLiteral("Gebruik: torvane-tool %1 ").arg(command)), qPrintable(r.out));
    QCOMPARE(r.out.count(QStringLiteral("Gebruik: ")), 1);
    QVERIFY(r.out.endsWith(u'\n'));
    // mid(1) leaves out the usage line itself. A longer line passes if it has no blank to break it
    // at; the empty piece after the last newline passes too.
    for (const QString& line : r.out.split(u'\n').mid(1)) // the text under the usage fits a terminal
        QVERIFY2(line.size() <= 79 || !line.contains(u' '), qPrintable(line));
}

// The options a usage line names are those its parser takes, with a value where the usage gives
// one a name ("--since DATUM"), and its arguments before the options are those it counts.
void TestToolUsage::parserAsTheUsageSays() {
    // In "--since DATUM" group 1 is "since" and group 2 " DATUM"; in "[--dry-run]" group 2 takes
    // no part, which marks an option without a value.
    static const QRegularExpression option(QStringLiteral(R"(--([a-z-]+)( [A-Z]+)?)"));
    // Matches the capital words at the start: "DATAMAP N (--port APPARAAT" gives "DATAMAP N ",
    // thus two arguments.
    static const QRegularExpression argument(QStringLiteral(R"(^(?:[A-Z]+ ?)+)"));
    for (const tool::Command* c : tool::commands()) {
        const QString usage = QString::fromUtf8(c->usage);
        QMap<QString, bool> named, taken;
        for (auto it = option.globalMatch(usage); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            named.insert(m.captured(1), m.hasCaptured(2));
        }
        for (const tool::Option& o : c->options)
            taken.insert(QString::fromLatin1(o.name), o.takesValue);
        QVERIFY2(named == taken, c->name);
        QCOMPARE(argument.match(usage).captured().split(u' ', Qt::SkipEmptyParts).size(), c->positionals);
        QCOMPARE(c->first == tool::First::DataDir, usage.startsWith(QStringLiteral("DATAMAP")));
    }
}

// "--option=value" is the same as "--option value", also where it decides what the program is:
// a PDF needs the GUI's fonts, whichever way it is asked for and wherever --lang stands.
void TestToolUsage::optionWithItsValueInOneWord_data() {
    QTest::addColumn<QStringList>("args"); // after "report DIR"
    QTest::newRow("apart") << QStringList{QStringLiteral("--pdf"), QStringLiteral("PDF")};
    QTest::newRow("one word") << QStringList{QStringLiteral("--pdf=PDF")};
    QTest::newRow("after --lang") << QStringList{QStringLiteral("--lang"), QStringLiteral("en"),
                                                 QStringLiteral("--pdf=PDF")};
}

void TestToolUsage::optionWithItsValueInOneWord() {
    QFETCH(QStringList, args);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("lezer.pdf"));
    // Replaces the part PDF within a word too: "--pdf=PDF" becomes "--pdf=" and the path. The
    // match is case-sensitive, so the option name stays.
    args.replaceInStrings(QStringLiteral("PDF"), pdf);
    // The same options run without and with --lang in front. In the row "after --lang" the second
    // line names the language twice, and that has to succeed too.
    for (const QStringList& line : {QStringList{QStringLiteral("report"), m_site, QStringLiteral("--reader=1")} + args,
                                    QStringList{QStringLiteral("--lang"), QStringLiteral("en"),
                                                QStringLiteral("report"), m_site, QStringLiteral("--reader=1")} +
                                        args}) {
        // Without this the second round could find the first round's file and pass though nothing
        // was written.
        QFile::remove(pdf);
        const ToolRun r = runTool(line);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A PDF begins with these five bytes, so an empty or other file fails.
        QVERIFY(file.read(5) == "%PDF-");
    }
}

// Called by main() through its table of test classes; returns 0 when no test failed, as qExec()
// does.
int runTestToolUsage(int argc, char** argv) {
    TestToolUsage t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestToolUsage.moc"
