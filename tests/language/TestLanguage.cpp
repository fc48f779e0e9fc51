/*
 * Checks which language a program and its command-line tool speak, and which of their output must
 * stay the same in every language. Some tests work inside the test process: they install a
 * language, build a window or dialog and read its texts. The others start the built programs
 * through run or runBytes with a chosen LANG and arguments, and look at the output and often the
 * exit code. The in-process tests share the installed language, which cleanup sets back to Dutch.
 * Tests that need data create it in a temporary folder or fixture first.
 */
#include "ProgramFixture.h"
#include "StoredSettings.h"
#include "app/StartWindow.h"
#include "language/Language.h"
#include "settings/Settings.h"
#include "store/DataFiles.h"
#include "store/Records.h"
#include "ui/Grid.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Splits on blanks and drops empty parts, so "--lang  en" with two blanks still gives two
// arguments. There is no quoting: an argument that may hold a blank, such as a temporary path, has
// to be appended separately, as the callers do with <<.
QStringList words(const char* text) {
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

// The path is relative to the folder in TORVANE_BIN_DIR, which must be set in the environment of
// the test run. Without it the result starts at "/", for example "/tools/torvane-tool".
QString binary(const QString& path) {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("TORVANE_BIN_DIR") + u'/' + path + QStringLiteral(".exe");
#else
    return qEnvironmentVariable("TORVANE_BIN_DIR") + u'/' + path;
#endif
}

// Windows takes a program's language from the user's settings, not from LANG, and shows the help
// of a windowed program in a message box.
#ifdef Q_OS_WIN
#define SKIP_ON_WINDOWS() QSKIP("torvane's language from LANG and its --help on standard output are Linux's")
#else
// QSKIP returns from the function it stands in, so the macro belongs directly in a test function
// and not in a helper. The empty form is still a statement, which lets both forms take a
// semicolon.
#define SKIP_ON_WINDOWS() (void)0
#endif

// Runs a program with LANG set; returns what it printed on stdout (and on stderr, unless `onlyOut`).
QByteArray runBytes(const QString& program, const QStringList& args, const QString& lang, int* code = nullptr,
                    bool onlyOut = false) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LANG, and LANGUAGE outranks it for the choice of message language. If the
    // machine running the tests had either set, the value of LANG given here could be ignored.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("LANG"), lang);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(60000);
    if (code)
        *code = p.exitCode();
    const QByteArray out = p.readAllStandardOutput();
    // Standard error is placed after the whole of standard output, so the order in which the
    // program mixed the two is lost. Callers that search for one piece of text do not depend on
    // that order.
    return onlyOut ? out : out + p.readAllStandardError();
}

// For tests that look for words: the output is decoded as UTF-8 with both streams joined, so a
// text is found whichever stream it went to. Tests that compare exact output use runBytes instead.
QString run(const QString& program, const QStringList& args, const QString& lang, int* code = nullptr) {
    return QString::fromUtf8(runBytes(program, args, lang, code));
}

QString tool() {
    return binary(QStringLiteral("tools/torvane-tool"));
}

// The messages of a .ts file that have no finished translation.
QStringList unfinished(const QString& ts) {
    QFile file(ts);
    // An unreadable file is returned as if it were an open message. An empty list means complete
    // to the caller, so returning nothing here would let the check pass without having read
    // anything.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read ") + ts};
    QStringList open;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        // readNextStartElement gives false at the end tag of the current element, not only at the
        // end of the document. Going on with the loop climbs back out of that element, so messages
        // at any depth are reached. A parse error makes atEnd true and ends the loop.
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("source")) {
            // A message has its source before its translation, so the text kept here is the one to
            // report when the translation that follows is not done.
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The attribute has to be read first, because readElementText moves the reader on to
            // the end tag. Any type counts as not done: a translation marked "unfinished" is
            // reported even when it already holds text.
            const bool notDone = !xml.attributes().value(QLatin1String("type")).isEmpty();
            if (xml.readElementText().isEmpty() || notDone)
                open << source;
        }
    }
    return open;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table for the slot of
// the same name, which then runs once per row and gets the columns through QFETCH. Column names
// and types must therefore match in both.
class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one. An
    // English row thus cannot leave its language behind for the next test.
    void cleanup() { language::install(QString::fromLatin1(language::Dutch)); }

    void choose_data() {
        // An empty option or setting means that none was given. The order is option, setting,
        // system locale; an English locale such as en_GB gives en, and another one such as de_DE
        // or C gives nl.
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("nothing, Dutch system") << ""
                                               << ""
                                               << "nl_NL"
                                               << "nl";
        QTest::newRow("nothing, English system") << ""
                                                 << ""
                                                 << "en_US"
                                                 << "en";
        QTest::newRow("nothing, British system") << ""
                                                 << ""
                                                 << "en_GB"
                                                 << "en";
        QTest::newRow("nothing, German system") << ""
                                                << ""
                                                << "de_DE"
                                                << "nl";
        QTest::newRow("nothing, C locale") << ""
                                           << ""
                                           << "C"
                                           << "nl";
        QTest::newRow("setting over system") << ""
                                             << "nl"
                                             << "en_US"
                                             << "nl";
        QTest::newRow("setting en") << ""
                                    << "en"
                                    << "nl_NL"
                                    << "en";
        QTest::newRow("option over setting") << "nl"
                                             << "en"
                                             << "en_US"
                                             << "nl";
        QTest::newRow("option en") << "en"
                                   << "nl"
                                   << "nl_NL"
                                   << "en";
        // An unknown value does not stop the search and does not lead straight to Dutch. Here "de"
        // is passed over and en_US decides, so the result is en.
        QTest::newRow("unknown setting passed over") << ""
                                                     << "de"
                                                     << "en_US"
                                                     << "en";
        QTest::newRow("unknown option passed over") << "fr"
                                                    << ""
                                                    << "nl_BE"
                                                    << "nl";
    }
    void choose() {
        QFETCH(QString, option);
        QFETCH(QString, setting);
        QFETCH(QString, locale);
        QFETCH(QString, chosen);
        // The locale is passed in as an argument, so the outcome does not depend on the system the
        // tests run on.
        QCOMPARE(language::choose(option, setting, QLocale(locale)), chosen);
    }

    // Both spellings count, "--lang=en" as one argument and "--lang nl" as two. An option that is
    // absent gives an empty string, which choose takes as no option given.
    void optionValue() {
        const QStringList args = {QStringLiteral("torvane"), QStringLiteral("--home"), QStringLiteral("/x"),
                                  QStringLiteral("--lang=en"), QStringLiteral("--simulate")};
        QCOMPARE(language::optionValue(args, QStringLiteral("lang")), QStringLiteral("en"));
        QCOMPARE(language::optionValue({QStringLiteral("torvane"), QStringLiteral("--lang"), QStringLiteral("nl")},
                                       QStringLiteral("lang")),
                 QStringLiteral("nl"));
        QCOMPARE(language::optionValue(args, QStringLiteral("settings")), QString());
    }

    void mainWindowButtons_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        // The first entry spells out std::tuple so that the list's type can be deduced; the others
        // are converted to it. Every button gives two rows, one for each language, so five entries
        // make ten rows.
        for (const auto& [name, nl, en] : {std::tuple{"locatiebtn", "Locaties", "Locations"},
                                           {"persoonbtn", "Sleutelhouders", "Key holders"},
                                           {"cancelbtn", "Einde", "Exit"},
                                           {"overzichtenbtn", "Overzichten", "Reports"},
                                           {"wiscmd", "Verwijderen", "Delete"}}) {
            QTest::addRow("%s nl", name) << "nl" << name << nl;
            QTest::addRow("%s en", name) << "en" << name << en;
        }
    }
    void mainWindowButtons() {
        QFETCH(QString, lang);
        QFETCH(QString, button);
        QFETCH(QString, text);
        // The language is installed before the window is made, so that the texts set while
        // building and loading it already come from that language.
        QVERIFY(language::install(lang));
        testsupport::ProgramFixture fx;
        app::StartWindow window(fx.program);
        window.Form_Load();
        // The button is looked up by object name, so the first column of the table must match the
        // names in the window. The check that follows stops the test before a missing button is
        // dereferenced.
        auto* b = window.findChild<QPushButton*>(button);
        QVERIFY(b);
        QCOMPARE(b->text(), text);
    }

    // The LED and relay words follow the language on screen; the record keeps its bits.
    void readerOptionWords_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("led");
        QTest::addColumn<QString>("relay");
        QTest::newRow("nl") << "nl"
                            << "Extern Invers"
                            << "Houd";
        QTest::newRow("en") << "en"
                            << "External Inverted"
                            << "Hold";
    }
    void readerOptionWords() {
        QFETCH(QString, lang);
        QFETCH(QString, led);
        QFETCH(QString, relay);
        QVERIFY(language::install(lang));
        testsupport::ProgramFixture fx;
        QVERIFY(QDir().mkpath(fx.base() + QStringLiteral("kantoor")));
        store::AutonoomRecord r;
        r.setLezerNaam(QStringLiteral("Voordeur"));
        // Both rows write the same bits, so a difference between the words in the grid can come
        // only from the installed language.
        r.setWerking(store::werking::Saved | store::werking::Houd | store::werking::Extern);
        QFile file(fx.base() + QStringLiteral("kantoor/") + store::ReaderFileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(r.bytes());
        // Closing flushes the record to disk, which must happen before the window reads the
        // folder.
        file.close();
        // Points the program at the folder just written. It has to be set before the window loads.
        settings::setText(fx.settings, settings::SubDir, QStringLiteral("kantoor"));
        app::StartWindow window(fx.program);
        window.Form_Load();
        window.Form_Activate();
        // Finding the name first shows that row 1 holds the record written above, so the next two
        // comparisons look at the right reader. Blanks around the name are ignored.
        QCOMPARE(window.fg2->textMatrix(1, 2).trimmed(), QStringLiteral("Voordeur"));
        QCOMPARE(window.fg2->textMatrix(1, 5), led);
        QCOMPARE(window.fg2->textMatrix(1, 6), relay);
    }

    // Qt's own dialogs speak the program's language: its translations come from the installed Qt.
    void fileDialogButtons_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("nl") << "nl"
                            << "Annuleren";
        QTest::newRow("en") << "en"
                            << "Cancel";
    }
    void fileDialogButtons() {
        QFETCH(QString, lang);
        QFETCH(QString, cancel);
        // Without Qt's own Dutch file the button could not read "Annuleren", whatever the program
        // does. The check does not look at the language, so the English row is skipped too.
        if (!QFile::exists(language::qtTranslationsFolder() + QStringLiteral("/qtbase_nl.qm")))
            QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
        language::install(lang);
        QFileDialog dialog;
        // A native dialog is drawn by the platform and has no Qt button box to find. The option
        // must be set before the dialog is shown.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        auto* box = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(box);
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), cancel);
    }

    // The program itself: --lang over the setting "taal" over LANG, from its very first text.
    void programLanguage_data() {
        // An empty taal means that no settings file is written. The expected text is the program's
        // description in its help, which shows the language without opening a window.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("taal");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        const QString en = QStringLiteral("Torvane: looking after offline door readers and their keys.");
        const QString nl = QStringLiteral("Torvane: beheer van offline deurlezers en hun sleutels.");
        QTest::newRow("LANG nl") << QStringList() << ""
                                 << "nl_NL.UTF-8" << nl;
        QTest::newRow("LANG en") << QStringList() << ""
                                 << "en_US.UTF-8" << en;
        QTest::newRow("taal en over LANG") << QStringList() << "en"
                                           << "nl_NL.UTF-8" << en;
        QTest::newRow("taal nl over LANG") << QStringList() << "nl"
                                           << "en_US.UTF-8" << nl;
        // Blanks around the stored value must not make it unknown: " en " still wins over a Dutch
        // LANG.
        QTest::newRow("taal with blanks") << QStringList() << " en "
                                          << "nl_NL.UTF-8" << en;
        QTest::newRow("unknown taal passed over") << QStringList() << "de"
                                                  << "en_US.UTF-8" << en;
        QTest::newRow("--lang en over taal") << words("--lang en") << "nl"
                                             << "nl_NL.UTF-8" << en;
        QTest::newRow("--lang nl over LANG") << words("--lang=nl") << ""
                                             << "en_US.UTF-8" << nl;
    }
    void programLanguage() {
        SKIP_ON_WINDOWS();
        QFETCH(QStringList, args);
        QFETCH(QString, taal);
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("torvane.ini"));
        // The inner block matters: QSettings writes its changes to the file at the latest when it
        // is destroyed, and that has to happen before the program starts and reads it.
        if (!taal.isEmpty()) {
            QSettings settings(ini, QSettings::IniFormat);
            testsupport::storeText(settings, settings::Language.place, taal);
        }
        // The settings file is named even when it was not written, so that the language setting
        // does not come from the user's own file. Its path is added outside words, because a blank
        // in it would split it.
        const QString out = run(binary(QStringLiteral("src/app/torvane")),
                                args + words("--settings") + QStringList{ini, QStringLiteral("--help")}, lang);
        QVERIFY2(out.contains(expected), qPrintable(out));
    }

    // An unknown language on the command line is refused with exit code 1, whereas
    // language::choose by itself passes an unknown option over. The check on --lang therefore
    // comes on top of choose.
    void unknownLanguageRefused() {
        SKIP_ON_WINDOWS();
        int code = 0;
        const QString out = run(binary(QStringLiteral("src/app/torvane")), words("--lang de --quit-after-start"),
                                QStringLiteral("nl_NL.UTF-8"), &code);
        QCOMPARE(code, 1);
        QVERIFY2(out.contains(QStringLiteral("--lang kent alleen nl en en.")), qPrintable(out));
    }

    // torvane-tool speaks Dutch whatever the locale, English only with --lang en, wherever it stands.
    void toolLanguage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("exitCode");
        // LANG is set against the expected language in these rows. English under en_US here would
        // mean that the tool had started to follow the locale, as torvane itself does.
        QTest::newRow("Dutch by default") << words("check /nonexistent/x") << "en_US.UTF-8"
                                          << "map '/nonexistent/x' bestaat niet" << 2;
        QTest::newRow("--lang en first") << words("--lang en check /nonexistent/x") << "nl_NL.UTF-8"
                                         << "folder '/nonexistent/x' does not exist" << 2;
        QTest::newRow("--lang=en last") << words("check /nonexistent/x --lang=en") << "nl_NL.UTF-8"
                                        << "folder '/nonexistent/x' does not exist" << 2;
        QTest::newRow("--lang nl") << words("--lang nl check /nonexistent/x") << "en_US.UTF-8"
                                   << "map '/nonexistent/x' bestaat niet" << 2;
        QTest::newRow("help in English") << words("--help --lang en") << "nl_NL.UTF-8"
                                         << "Usage: torvane-tool <command> [arguments]" << 0;
        QTest::newRow("command help in English") << words("--lang en restore --help") << "nl_NL.UTF-8"
                                                 << "restores the backup NAME" << 0;
        // The tool ends with 2 for a refused language, where torvane ends with 1.
        QTest::newRow("unknown language") << words("--lang de check /x") << "nl_NL.UTF-8"
                                          << "--lang kent alleen nl en en." << 2;
    }
    void toolLanguage() {
        QFETCH(QStringList, args);
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        QFETCH(int, exitCode);
        // Starts at a value that no row expects, so a code that was never filled in cannot pass
        // for a result.
        int code = -1;
        const QString out = run(tool(), args, lang, &code);
        // The text is compared before the exit code, so that a failing run shows its output and
        // not just a wrong number.
        QVERIFY2(out.contains(expected), qPrintable(out));
        QCOMPARE(code, exitCode);
    }

    // What programs read stays as it is in every language: CSV, dump, keyimage.
    void machineOutputUntranslated_data() {
        // DIR is a placeholder: the folder is known only once the test has made its demo data, and
        // the test then puts the real path in.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("export") << words("export DIR");
        QTest::newRow("export --matrix") << words("export DIR --matrix");
        QTest::newRow("report --csv reader") << words("report DIR --reader 1 --csv");
        QTest::newRow("report --csv holder") << words("report DIR --holder 2 --csv");
        QTest::newRow("report --csv marked") << words("report DIR --marked --csv");
        QTest::newRow("dump") << words("dump DIR");
        QTest::newRow("dump --fields") << words("dump DIR --fields");
        QTest::newRow("keyimage") << words("keyimage DIR");
    }
    void machineOutputUntranslated() {
        QFETCH(QStringList, args);
        QTemporaryDir app;
        int code = -1;
        run(tool(), words("demo") << app.path(), QStringLiteral("C"), &code);
        QCOMPARE(code, 0);
        const QString dir = app.filePath(QStringLiteral("bestanden/demo"));
        run(tool(), words("image") << dir << QStringLiteral("1"), QStringLiteral("C"), &code);
        QCOMPARE(code, 0);
        // Replaces DIR inside any argument, so no other argument in the table may contain those
        // capitals. It is done after the splitting, so "export DIR --matrix" stays three arguments
        // even if the path holds a blank.
        args.replaceInStrings(QStringLiteral("DIR"), dir);
        // Only standard output is taken, since that is what another program would read. Text on
        // standard error is left out of the comparison.
        const QByteArray dutch = runBytes(tool(), args, QStringLiteral("nl_NL.UTF-8"), &code, true);
        QCOMPARE(code, 0);
        // Two empty outputs would be equal, and the comparison below would then prove nothing.
        QVERIFY(!dutch.isEmpty());
        // Both the option and LANG change for the second run, so neither of them may affect the
        // output. The raw bytes are compared, which also catches a difference in encoding or line
        // ends.
        const QByteArray english =
            runBytes(tool(), words("--lang en") + args, QStringLiteral("en_US.UTF-8"), &code, true);
        QCOMPARE(code, 0);
        QCOMPARE(english, dutch);
    }

    // The human text of a report follows the language; its CSV header does not.
    void reportTextFollows() {
        QTemporaryDir app;
        run(tool(), words("demo") << app.path(), QStringLiteral("C"));
        const QString dir = app.filePath(QStringLiteral("bestanden/demo"));
        // Both reports run with LANG set to C, so only --lang en separates the two runs.
        const QString english =
            run(tool(), words("--lang en report") << dir << QStringLiteral("--reader") << QStringLiteral("1"),
                QStringLiteral("C"));
        QVERIFY2(english.contains(QStringLiteral("Reader 1: Voordeur")), qPrintable(english));
        QVERIFY2(english.contains(QStringLiteral("list  number  name")), qPrintable(english));
        const QString dutch = run(tool(), words("report") << dir << QStringLiteral("--reader") << QStringLiteral("1"),
                                  QStringLiteral("C"));
        QVERIFY2(dutch.contains(QStringLiteral("Lezer 1: Voordeur")), qPrintable(dutch));
        QVERIFY2(dutch.contains(QStringLiteral("lijst  nummer  naam")), qPrintable(dutch));
    }

    // The change log is stored data: Dutch, whatever language made the change.
    void changeLogStaysDutch() {
        QTemporaryDir app;
        run(tool(), words("demo") << app.path(), QStringLiteral("C"));
        const QString dir = app.filePath(QStringLiteral("bestanden/demo"));
        const QString csv = app.filePath(QStringLiteral("nieuw.csv"));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The import file has one holder, with a 1 in the column toegang1. That is why the tool is
        // expected to report one key holder and one reader marked, and the log to name reader 1.
        file.write("naam;sleutelcode;toegang1\nPiet;1234567890;1\n");
        file.close();
        int code = -1;
        const QString said = run(tool(), words("--lang en import") << dir << csv, QStringLiteral("en_US.UTF-8"), &code);
        QCOMPARE(code, 0);
        // The English answer on screen proves that the import really ran in English. Without it, a
        // Dutch log line could simply come from a Dutch run.
        QVERIFY2(said.contains(QStringLiteral("Imported: 1 key holder(s), 1 reader(s) marked")), qPrintable(said));
        QFile log(dir + QStringLiteral("/logboek.csv"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        // The new holder is number 6 in the demo data, so the range runs from 6 to 6. The
        // description stands in quotes because it contains a semicolon, which also separates the
        // fields of the log.
        QVERIFY2(
            logged.contains(QStringLiteral("sleutelhouders 6 tot en met 6;\"1 sleutelhouder(s), 1 lezer(s) gemarkeerd "
                                           "uit nieuw.csv; gemarkeerde lezers: 1\"")),
            qPrintable(logged));
    }

    // Every text of the sources has its English: lupdate over them into a copy finds nothing open.
    void translationComplete() {
        const QString lupdate = QStringLiteral(TORVANE_LUPDATE);
        // The path of lupdate is fixed when the test is built. CMake leaves a value ending in
        // NOTFOUND when its search for a program fails.
        if (lupdate.isEmpty() || lupdate.endsWith(QLatin1String("NOTFOUND")))
            QSKIP("lupdate is not installed (qt6-l10n-tools)");
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("torvane_en.ts"));
        const QString source = QStringLiteral(TORVANE_SOURCE_DIR);
        // lupdate rewrites the file it is given, so it works on a copy and the translations in the
        // source folder stay untouched.
        QVERIFY(QFile::copy(source + QStringLiteral("/translations/torvane_en.ts"), copy));
        QProcess p;
        p.setWorkingDirectory(source);
        // The folders src, tools and sim are relative to the working directory set above. New
        // texts are added to the copy without a translation, and -no-obsolete drops those no
        // longer in the sources, which would otherwise be counted as open because of their type.
        p.start(lupdate, words("-silent -no-obsolete -locations none src tools sim -ts") << copy);
        // False when lupdate could not be started as well as when it takes longer than two
        // minutes; the exit code below has a meaning only after a finished run.
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList open = unfinished(copy);
        // The message gives the full count but lists at most 20 texts: with 35 open it says 35 and
        // shows the first 20.
        QVERIFY2(open.isEmpty(), qPrintable(QStringLiteral("%1 without English, e.g.:\n").arg(open.size()) +
                                            open.mid(0, 20).join(u'\n')));
    }
};

// Supplies main with the application object that the windows and dialogs need. The class is
// declared in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestLanguage)
#include "TestLanguage.moc"
