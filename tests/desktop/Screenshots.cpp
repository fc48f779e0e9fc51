// Takes the README's screenshots of the demo in --simulate mode, offscreen: the road from the
// demo site to a programmed virtual key, one picture per step. Run: screenshots DOCSFOLDER; with
// "screenshots DOCSFOLDER en" only the English main window and simulated Probe.
#include "GridTest.h"
#include "access/SleutelFrm.h"
#include "app/StartWindow.h"
#include "app/Wiring.h"
#include "demo/DemoSite.h"
#include "keyholders/PersoonFrm.h"
#include "language/Language.h"
#include "programming/ProgrammingWindow.h"
#include "reportwindow/ReportsWindow.h"
#include "settings/Settings.h"
#include "sim/SimChannel.h"
#include "simwindow/SimProbeWindow.h"
#include "store/DataFiles.h"
#include "store/Records.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <functional>

namespace {

// Rows of the simulated Probe's key list for hold(), counted from 0, so 2 is the third entry. They
// hold only as long as that list keeps its order.
constexpr int KeyC = 2;
constexpr int ProgrammingKey = 3;

// Set once by main() before the first picture. It needs no slash at its end, since save() adds
// one.
QString g_docs;

// Runs the event loop in steps of 20 ms until `done` holds or `ms` has passed. `done` is asked
// once more at the end, so a condition met during the last step still counts. It is therefore
// called at least twice and must not change anything.
bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    return done();
}

// Pending events are handled first, so the picture shows the window's latest state. A null window
// gives false without being grabbed, and the path then goes to stderr instead of stdout.
bool save(QWidget* w, const QString& name) {
    QCoreApplication::processEvents();
    const QString path = g_docs + u'/' + name;
    const bool ok = w && w->grab().save(path);
    QTextStream(ok ? stdout : stderr) << (ok ? "geschreven: " : "niet geschreven: ") << path << '\n';
    return ok;
}

// The first row whose trimmed text equals `text`, or -1. Row 0 is not searched, so 0 is never a
// result.
int rowOf(ui::Grid* grid, int col, const QString& text) {
    for (int r = 1; r < grid->rows(); ++r)
        if (grid->textMatrix(r, col).trimmed() == text)
            return r;
    return -1;
}

// The row is chosen before the click, so that the click finds it as the current one.
void hold(simwindow::SimProbeWindow* probe, int row) {
    probe->sleutellst->setCurrentRow(row);
    probe->aanbiedcmd->click();
}

// The program started on an application folder with the simulated adapter, as --simulate starts it.
struct Started {
    // The order of these members matters: they are built from top to bottom, `program` from `sim`
    // and `messages`, and `main` from `program`. They are destroyed in reverse.
    sim::SimulatedLink sim{true};
    ui::ScriptedMessageService messages;
    program::Program program;
    app::StartWindow main;
    Started(const QString& app, QSettings& settings)
        : program(settings, store::Folders(app + u'/'), sim.channel, sim.ports, &sim.link, messages), main(program) {
        app::wireWindows(program);
        main.Form_Load();
    }
};

// The main window of a site "kantoor" with five readers, at its size when nothing is stored.
bool mainWindowShot() {
    // Declared before the settings and the program, so the folder is removed last, after QSettings
    // has written its file there.
    QTemporaryDir appDir;
    // The slash at the end is needed: the reader file's name is put straight behind it.
    const QString data = appDir.filePath(QStringLiteral("bestanden/kantoor/"));
    QDir().mkpath(data);
    struct Reader {
        const char* name;
        const char* code;
        quint8 werking;
        qint16 time, keys;
        bool marked;
    };
    const Reader readers[] = {{"Hoofdingang", "A10F01", 18, 5, 12, true},
                              {"Magazijn", "A10F02", 22, 0, 4, false},
                              {"Kantine", "B20311", 26, 10, 30, false},
                              {"Serverruimte", "C0FFEE", 10, 3, 2, true},
                              {"Fietsenstalling", "00A1F0", 18, 60, 41, false}};
    // One record after the other, without a separator, so the order of `readers` is the order in
    // the file.
    QByteArray bytes;
    for (const Reader& r : readers) {
        store::AutonoomRecord rec = store::defaultReader(QDate(2024, 3, 12));
        rec.setLezerNaam(QString::fromLatin1(r.name));
        rec.setLezerKode(QString::fromLatin1(r.code));
        rec.setWerking(r.werking);
        rec.setRelaisTijd(r.time);
        rec.setAantalSleutels(r.keys);
        rec.setGewijzigd(r.marked ? QStringLiteral("X") : QStringLiteral(" "));
        bytes += rec.bytes();
    }
    QFile file(data + store::ReaderFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Writes are buffered; closing puts the records on disk before the program started below looks
    // for them.
    file.close();
    QSettings settings(appDir.filePath(QStringLiteral("torvane.ini")), QSettings::IniFormat);
    settings::setText(settings, settings::SubDir, QStringLiteral("kantoor"));
    // Columns wide enough for their texts; the window's place and size are not stored.
    const int widths[] = {500, 450, 1900, 1400, 1000, 1400};
    // Column c gets widths[c], for example 1900 for column 2. The bound 6 must stay equal to the
    // length of `widths`.
    for (int c = 0; c < 6; ++c)
        settings::setNumber(settings, settings::ReaderGridColumn, widths[c], c);
    Started started(appDir.path(), settings);
    started.main.Form_Activate();
    QTest::qWait(100);
    const bool ok = save(&started.main, QStringLiteral("main-window.png"));
    started.main.close();
    return ok;
}

// The window "Overzichten" on the reader Voordeur and on the access matrix, and the first page of
// the reader's PDF as pdftoppm draws it.
bool overviews(app::StartWindow& main) {
    main.overzichtenbtn->click();
    reportwindow::ReportsWindow* window = reportwindow::currentReports();
    if (!window)
        return false;
    window->resize(760, 420);
    window->showView(reports::View::Reader, 1);
    QTest::qWait(200);
    bool ok = save(window, QStringLiteral("demo-overzichten.png"));
    window->showView(reports::View::Matrix);
    QTest::qWait(200);
    // save() stands before `&& ok`, so this picture is also taken when the first one failed.
    ok = save(window, QStringLiteral("demo-overzichten-matrix.png")) && ok;
    // Back to the reader, because the PDF must show that view and not the matrix.
    window->showView(reports::View::Reader, 1);
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("lezer.pdf"));
    // Answers the question for a file name without a dialog. The lambda refers to the local `pdf`,
    // so the button must be clicked while this function runs.
    window->chooseFile = [&](const QString&, const QString&, const QString&, bool) { return pdf; };
    window->findChild<QPushButton*>(QStringLiteral("pdfcmd"))->click();
    // Without ".png": with -singlefile, pdftoppm adds the extension itself and no page number.
    const QString page = g_docs + QStringLiteral("/demo-overzichten-pdf");
    // Skipped when a picture above failed. A pdftoppm that cannot be started gives a negative
    // result, so it also counts as failed.
    ok = ok && QProcess::execute(QStringLiteral("pdftoppm"),
                                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                  QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                  QStringLiteral("-singlefile"), pdf, page}) == 0;
    QTextStream(ok ? stdout : stderr) << (ok ? "geschreven: " : "niet geschreven: ") << page << ".png\n";
    window->close();
    return ok;
}

int fail(const QString& why) {
    QTextStream(stderr) << "screenshots: " << why << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform when it is built. A platform set by
    // the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Only exactly "en" counts: with "nl" argc is 3 and `english` false, which ends in the usage
    // message.
    const bool english = argc == 3 && qstrcmp(argv[2], "en") == 0;
    if (argc != 2 && !english)
        return fail(QStringLiteral("gebruik: screenshots DOCSMAP [en]"));
    g_docs = QString::fromLocal8Bit(argv[1]);
    // Before any window is built, so that their texts are made in English.
    if (english && !language::install(QString::fromLatin1(language::English)))
        return fail(QStringLiteral("geen Engelse vertaling"));

    QTemporaryDir appDir;
    QSettings settings(appDir.filePath(QStringLiteral("torvane.ini")), QSettings::IniFormat);
    if (const store::Status s = demo::createDemoSite(appDir.path(), settings); !s)
        return fail(s.message());
    Started started(appDir.path(), settings);
    app::StartWindow& main = started.main;
    ui::ScriptedMessageService& messages = started.messages;
    // The Probe window works on the same `sim` as the program, so a key held there is the one the
    // program reads.
    simwindow::SimProbeWindow* probe = simwindow::openSimProbeWindow(started.sim, &main);
    QTest::qWait(300);
    if (english)
        return save(&main, QStringLiteral("demo-main-window-en.png")) &&
                       save(probe, QStringLiteral("demo-simulated-probe-en.png"))
                   ? 0
                   : 1;
    save(&main, QStringLiteral("demo-main-window.png"));
    save(probe, QStringLiteral("demo-simulated-probe.png"));

    // Dirk Visser has no key yet: his record number opens the editor, which waits for one.
    main.persoonbtn->click();
    accessmatrix::SleutelFrm* matrix = accessmatrix::currentMatrix();
    // Without a matrix this is -1 too, so one test covers both failures.
    const int dirk = matrix ? rowOf(matrix->fg3(), 1, QStringLiteral("Dirk Visser")) : -1;
    if (dirk < 0)
        return fail(QStringLiteral("geen toegangsmatrix met Dirk Visser"));
    testsupport::clickCell(matrix->fg3(), dirk, 0);
    // A QPointer, because the editor may be deleted when it closes; the wait after Applycmd tests
    // for that.
    QPointer<keyholders::PersoonFrm> editor = keyholders::currentEditor();
    if (!editor)
        return fail(QStringLiteral("de sleutelhouder opent niet"));
    hold(probe, KeyC);
    auto* romtxt = editor->findChild<QLineEdit*>(QStringLiteral("Romtxt"));
    if (!waitFor([&] { return romtxt->text().size() == 10; }))
        return fail(QStringLiteral("geen sleutel gelezen"));
    save(editor, QStringLiteral("demo-key-captured.png"));
    probe->wegneemcmd->click();
    editor->findChild<QPushButton*>(QStringLiteral("Applycmd"))->click();

    // Access to "Voordeur"; the matrix closes and the main window shows the mark.
    waitFor([&] { return editor.isNull() || !editor->isVisible(); });
    matrix = accessmatrix::currentMatrix();
    // `dirk` is used again, so applying the key must leave the order of the rows as it was.
    testsupport::clickCell(matrix->fg3(), dirk, 5);
    QTest::qWait(100);
    save(matrix, QStringLiteral("demo-access-matrix.png"));
    matrix->findChild<QPushButton*>(QStringLiteral("cancelcmd"))->click();
    if (!waitFor([&] { return main.isEnabled() && main.fg2->textMatrix(1, 0) == QStringLiteral("X"); }))
        return fail(QStringLiteral("geen markering"));
    save(&main, QStringLiteral("demo-reader-marked.png"));

    // Programming: the programming key to the adapter once the window asks for it.
    QPointer<programming::ProgrammingWindow> window;
    // The timer below keeps firing; these flags make the key be held once and the picture be saved
    // once.
    bool held = false, shot = false;
    // The programming window is modal and the click that opens it returns only when it has closed.
    // So the steps in between run from this timer, inside the window's own event loop.
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (!window)
            window = qobject_cast<programming::ProgrammingWindow*>(QApplication::activeModalWidget());
        if (!window)
            return;
        if (!held && window->isVisible()) {
            // Set before hold(), so that a tick during its click cannot hold the key again.
            held = true;
            hold(probe, ProgrammingKey);
        }
        // A failed save leaves `shot` false, so the next tick tries again while the window is
        // still there.
        if (!shot && window->state() == programming::ProgrammingWindow::State::Done)
            shot = save(window, QStringLiteral("demo-programming.png"));
    });
    step.start(50);
    // Ends a programming that hangs: after 30 seconds the window is closed, the click below
    // returns, and `shot` is still false, which gives the failure message.
    QTimer::singleShot(30000, &step, [&] {
        if (window)
            window->close();
    });
    testsupport::clickCell(main.fg2, 1, 0);
    step.stop();
    // Trimmed, because a reader without a mark may hold a blank, as in mainWindowShot().
    if (!shot || !waitFor([&] { return main.fg2->textMatrix(1, 0).trimmed().isEmpty(); }))
        return fail(QStringLiteral("niet geprogrammeerd"));
    waitFor([&] { return probe->geheugentxt->toPlainText().contains(QStringLiteral("Eerste lijst")); });
    save(&main, QStringLiteral("demo-reader-programmed.png"));
    save(probe, QStringLiteral("demo-key-memory.png"));
    if (!overviews(main))
        return fail(QStringLiteral("geen overzicht"));
    main.close();
    // The scripted service keeps the messages, so one that came up anywhere in the demo run makes
    // it fail with the first text.
    if (!messages.shown().isEmpty())
        return fail(messages.shown().first().text);
    // Starts a second program on its own folder and settings, so nothing of the demo site shows in
    // this picture.
    return mainWindowShot() ? 0 : fail(QStringLiteral("geen hoofdvenster"));
}
