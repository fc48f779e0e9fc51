// What a distribution checks in the packages: the manual pages against the programs' help, and
// lintian, appstreamcli and desktop-file-validate where they are installed.
#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <utility>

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

// A manual page as `man` lays it out, read from its source: the sections in order, each a list
// of paragraphs; a tagged paragraph (.TP) has its tag. Only the requests and escapes these pages
// use are known: any other is named in `unknown`, as the page would no longer be read right.
struct ManParagraph {
    QString tag;
    QString text; // lines joined by a blank, a line break (.br) a '\n'
};
struct ManSection {
    QString title;
    QList<ManParagraph> paragraphs;
};

QString unescaped(const QString& line, QStringList& unknown) {
    static const QHash<QString, QString> glyphs{{QStringLiteral("dq"), QStringLiteral("\"")},
                                                {QStringLiteral("aq"), QStringLiteral("'")},
                                                {QStringLiteral(":e"), QStringLiteral("ë")}};
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u'\\') {
            out += line[i];
            continue;
        }
        const QString next = line.mid(i + 1, 1);
        if (next == u'-') {
            out += u'-';
            i += 1;
        } else if (next == u'f' && QStringLiteral("BIRP").contains(line.mid(i + 2, 1))) {
            i += 2;
        } else if (next == u'(' && glyphs.contains(line.mid(i + 2, 2))) {
            out += glyphs.value(line.mid(i + 2, 2));
            i += 3;
        } else {
            unknown << line.mid(i, 4);
            out += line[i];
        }
    }
    return out;
}

// A request's arguments: words, or "quoted words" with their blanks.
QStringList requestArguments(const QString& rest) {
    QStringList args;
    QString word;
    bool quoted = false, any = false;
    for (const QChar c : rest) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (c == u' ' && !quoted) {
            if (any)
                args << word;
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        args << word;
    return args;
}

QList<ManSection> readManPage(const QString& source, QStringList& unknown) {
    QList<ManSection> sections;
    bool tagNext = false;
    const auto add = [&](const QString& text) {
        if (sections.isEmpty())
            return;
        ManParagraph& p = sections.last().paragraphs.last();
        if (std::exchange(tagNext, false))
            p.tag = text;
        else
            p.text += (p.text.isEmpty() || p.text.endsWith(u'\n') ? QString() : QStringLiteral(" ")) + text;
    };
    static const QStringList joined{QStringLiteral("B"), QStringLiteral("I")};
    static const QStringList alternating{QStringLiteral("BI"), QStringLiteral("BR"), QStringLiteral("IB"),
                                         QStringLiteral("IR"), QStringLiteral("RB"), QStringLiteral("RI")};
    for (const QString& line : source.split(u'\n')) {
        if (!line.startsWith(u'.')) {
            if (!line.isEmpty())
                add(unescaped(line, unknown));
            continue;
        }
        const QString request = line.mid(1).section(u' ', 0, 0);
        const QStringList args = requestArguments(line.section(u' ', 1));
        if (request == QStringLiteral("SH"))
            sections.append({args.join(u' '), {ManParagraph()}});
        else if (request == QStringLiteral("TP") && !sections.isEmpty()) {
            sections.last().paragraphs.append(ManParagraph());
            tagNext = true;
        } else if (request == QStringLiteral("br") && !sections.isEmpty())
            sections.last().paragraphs.last().text += u'\n';
        else if (joined.contains(request))
            add(unescaped(args.join(u' '), unknown));
        else if (alternating.contains(request))
            add(unescaped(args.join(QString()), unknown));
        else if (!QStringList{QStringLiteral("TH"), QStringLiteral("nh"), QStringLiteral("\\\"")}.contains(request))
            unknown << line;
    }
    for (ManSection& section : sections)
        section.paragraphs.removeIf([](const ManParagraph& p) { return p.tag.isEmpty() && p.text.isEmpty(); });
    return sections;
}

// The text with every run of blanks and line ends one blank: how it is laid out on a screen does
// not count, every word and sign does.
QString words(const QString& text) {
    return text.simplified();
}

// torvane-tool's manual page in the form of its --help: the same sections under the help's
// headings ("Gebruik:" for the synopsis), a tagged paragraph its tag, then its text; "see also"
// is the page's own. Empty when the page holds a section the help does not know.
QString toolPageAsHelp(const QList<ManSection>& sections, QString* strange) {
    static const QList<std::pair<QString, QString>> headings{
        {QStringLiteral("NAAM"), QString()},
        {QStringLiteral("OVERZICHT"), QStringLiteral("Gebruik:")},
        {QStringLiteral("BESCHRIJVING"), QString()},
        {QStringLiteral("OPDRACHTEN"), QStringLiteral("Opdrachten:")},
        {QStringLiteral("OPTIES"), QStringLiteral("Opties:")},
        {QStringLiteral("AFSLUITCODE"), QStringLiteral("Afsluitcode:")}};
    QString help;
    for (const ManSection& section : sections) {
        if (section.title == QStringLiteral("ZIE OOK"))
            continue;
        const auto heading =
            std::find_if(headings.cbegin(), headings.cend(), [&](const auto& h) { return h.first == section.title; });
        if (heading == headings.cend()) {
            *strange = section.title;
            return {};
        }
        help += heading->second + u'\n';
        for (const ManParagraph& p : section.paragraphs)
            help += p.tag + u'\n' + p.text + u'\n';
    }
    return help;
}

// Where two texts part, with some words before and after, for a failure's message.
QString firstDifference(const QString& a, const QString& b) {
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 40);
    return QStringLiteral("help: ...%1...\n page: ...%2...").arg(a.mid(from, 80), b.mid(from, 80));
}

QList<ManSection> toolPage(QStringList& unknown) {
    QFile file(source(QStringLiteral("packaging/man/torvane-tool.1")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readManPage(QString::fromUtf8(file.readAll()), unknown);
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
    void toolHelpIsItsManPage();
    void commandHelpIsItsManPage_data();
    void commandHelpIsItsManPage();
    void manPageReadWordForWord();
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

// torvane-tool's --help says what its manual page says, word for word and sign for sign.
void TestPackaging::toolHelpIsItsManPage() {
    QStringList unknown;
    const QList<ManSection> page = toolPage(unknown);
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(u'\n')));
    QString strange;
    const QString expected = words(toolPageAsHelp(page, &strange));
    QVERIFY2(strange.isEmpty(), qPrintable(QStringLiteral("the help has no section %1").arg(strange)));
    QVERIFY(expected.contains(QStringLiteral("Opdrachten: dump DATAMAP [--fields] toont")));
    const Run help = run(bin(QStringLiteral("tools/torvane-tool")), {QStringLiteral("--help")});
    QCOMPARE(help.code, 0);
    QVERIFY2(words(help.out) == expected, qPrintable(firstDifference(words(help.out), expected)));
}

// Each command's own --help is its entry in the page: "Gebruik: torvane-tool " and the tag, then the text.
void TestPackaging::commandHelpIsItsManPage_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    QStringList unknown;
    for (const ManSection& section : toolPage(unknown)) {
        if (section.title != QStringLiteral("OPDRACHTEN"))
            continue;
        for (const ManParagraph& p : section.paragraphs) {
            const QString command = p.tag.section(u' ', 0, 0);
            QTest::newRow(qPrintable(command))
                << command << words(QStringLiteral("Gebruik: torvane-tool ") + p.tag + u' ' + p.text);
        }
    }
}

void TestPackaging::commandHelpIsItsManPage() {
    QFETCH(QString, command);
    QFETCH(QString, expected);
    const Run help = run(bin(QStringLiteral("tools/torvane-tool")), {command, QStringLiteral("--help")});
    QCOMPARE(help.code, 0);
    QVERIFY2(words(help.out) == expected, qPrintable(firstDifference(words(help.out), expected)));
}

// The reading itself: fonts change nothing, a blank inside a quoted argument counts, and what it
// cannot read is named rather than passed over.
void TestPackaging::manPageReadWordForWord() {
    QStringList unknown;
    const QList<ManSection> page =
        readManPage(QStringLiteral(".TH X 1\n.SH NAAM\nx \\- y\n.SH OPDRACHTEN\n.TP\n"
                                   ".BI report \" DATAMAP \" \"\\fR[\\fP\\-\\-pdf\" \" BESTAND \" \"\\fR]\\fP\"\n"
                                   "toont \\fB\\-\\-csv\\fR of\n.B \\-\\-pdf\nvan \\(dqa\\(dq en reservekopie\\(:en\n"
                                   ".br\nregel\n.TP\n.BR \\-h \", \" \\-\\-help\nhulp\n"),
                    unknown);
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(u'\n')));
    QCOMPARE(page.size(), 2);
    QCOMPARE(page[0].paragraphs.size(), 1);
    QCOMPARE(page[0].paragraphs[0].text, QStringLiteral("x - y"));
    QCOMPARE(page[1].paragraphs.size(), 2);
    // The blank that stands inside the last quoted " BESTAND " is in the tag: a help without it differs.
    QCOMPARE(page[1].paragraphs[0].tag, QStringLiteral("report DATAMAP [--pdf BESTAND ]"));
    QCOMPARE(page[1].paragraphs[0].text, QStringLiteral("toont --csv of --pdf van \"a\" en reservekopieën\nregel"));
    QCOMPARE(page[1].paragraphs[1].tag, QStringLiteral("-h, --help"));
    QVERIFY(words(QStringLiteral("a  b\n c")) == words(QStringLiteral("a b c")));
    QVERIFY(words(QStringLiteral("BESTAND ]")) != words(QStringLiteral("BESTAND]")));

    readManPage(QStringLiteral(".SH A\n.IP x\nmet \\(lqx\\(rq\n"), unknown);
    QCOMPARE(unknown, (QStringList{QStringLiteral(".IP x"), QStringLiteral("\\(lq"), QStringLiteral("\\(rq")}));
    QString strange;
    QCOMPARE(toolPageAsHelp(readManPage(QStringLiteral(".SH FOUTEN\nveel\n"), unknown), &strange), QString());
    QCOMPARE(strange, QStringLiteral("FOUTEN"));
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
