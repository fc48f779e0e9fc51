// Takes the README's screenshots of the demo in --simulate mode, offscreen: the road from the
// demo site to a programmed virtual key, one picture per step. Run: screenshots DOCSFOLDER.
#include "GridTest.h"
#include "access/SleutelFrm.h"
#include "app/StartWindow.h"
#include "app/Wiring.h"
#include "demo/DemoSite.h"
#include "keyholders/PersoonFrm.h"
#include "programming/ProgrammingWindow.h"
#include "reportwindow/ReportsWindow.h"
#include "sim/SimChannel.h"
#include "simwindow/SimProbeWindow.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QDeadlineTimer>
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

constexpr int KeyC = 2;
constexpr int ProgrammingKey = 3;

QString g_docs;

bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    return done();
}

bool save(QWidget* w, const QString& name) {
    QCoreApplication::processEvents();
    const QString path = g_docs + u'/' + name;
    const bool ok = w && w->grab().save(path);
    QTextStream(ok ? stdout : stderr) << (ok ? "geschreven: " : "niet geschreven: ") << path << '\n';
    return ok;
}

int rowOf(ui::Grid* grid, int col, const QString& text) {
    for (int r = 1; r < grid->rows(); ++r)
        if (grid->textMatrix(r, col).trimmed() == text)
            return r;
    return -1;
}

void hold(simwindow::SimProbeWindow* probe, int row) {
    probe->sleutellst->setCurrentRow(row);
    probe->aanbiedcmd->click();
}

// The window "Overzichten" on the reader Voordeur, and the first page of that view's PDF as
// pdftoppm draws it.
bool overviews(StartWindow& main) {
    main.overzichtenbtn->click();
    reportwindow::ReportsWindow* window = reportwindow::currentReports();
    if (!window)
        return false;
    window->resize(760, 420);
    window->showView(reports::View::Reader, 1);
    QTest::qWait(200);
    bool ok = save(window, QStringLiteral("demo-overzichten.png"));
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("lezer.pdf"));
    window->chooseFile = [&](const QString&, const QString&, const QString&, bool) { return pdf; };
    window->findChild<QPushButton*>(QStringLiteral("pdfcmd"))->click();
    const QString page = g_docs + QStringLiteral("/demo-overzichten-pdf");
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2)
        return fail(QStringLiteral("gebruik: screenshots DOCSMAP"));
    g_docs = QString::fromLocal8Bit(argv[1]);

    QTemporaryDir appDir;
    QSettings settings(appDir.filePath(QStringLiteral("torvane.ini")), QSettings::IniFormat);
    if (const store::Status s = demo::createDemoSite(appDir.path(), settings); !s)
        return fail(s.message());
    sim::SimulatedLink sim(true);
    ui::ScriptedMessageService messages;
    Program program(settings, store::Folders(appDir.path() + u'/'), sim.channel, sim.ports, &sim.link, messages);
    StartWindow main(program);
    wireWindows(program);
    main.Form_Load();
    simwindow::SimProbeWindow* probe = simwindow::openSimProbeWindow(sim, &main);
    QTest::qWait(300);
    save(&main, QStringLiteral("demo-main-window.png"));
    save(probe, QStringLiteral("demo-simulated-probe.png"));

    // Dirk Visser has no key yet: his record number opens the editor, which waits for one.
    main.persoonbtn->click();
    accessmatrix::SleutelFrm* matrix = accessmatrix::currentMatrix();
    const int dirk = matrix ? rowOf(matrix->fg3(), 1, QStringLiteral("Dirk Visser")) : -1;
    if (dirk < 0)
        return fail(QStringLiteral("geen toegangsmatrix met Dirk Visser"));
    testsupport::clickCell(matrix->fg3(), dirk, 0);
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
    testsupport::clickCell(matrix->fg3(), dirk, 5);
    QTest::qWait(100);
    save(matrix, QStringLiteral("demo-access-matrix.png"));
    matrix->findChild<QPushButton*>(QStringLiteral("cancelcmd"))->click();
    if (!waitFor([&] { return main.isEnabled() && main.fg2->textMatrix(1, 0) == QStringLiteral("X"); }))
        return fail(QStringLiteral("geen markering"));
    save(&main, QStringLiteral("demo-reader-marked.png"));

    // Programming: the programming key to the adapter once the window asks for it.
    QPointer<ProgrammingWindow> window;
    bool held = false, shot = false;
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (!window)
            window = qobject_cast<ProgrammingWindow*>(QApplication::activeModalWidget());
        if (!window)
            return;
        if (!held && window->isVisible()) {
            held = true;
            hold(probe, ProgrammingKey);
        }
        if (!shot && window->state() == ProgrammingWindow::State::Done)
            shot = save(window, QStringLiteral("demo-programming.png"));
    });
    step.start(50);
    QTimer::singleShot(30000, &step, [&] {
        if (window)
            window->close();
    });
    testsupport::clickCell(main.fg2, 1, 0);
    step.stop();
    if (!shot || !waitFor([&] { return main.fg2->textMatrix(1, 0).trimmed().isEmpty(); }))
        return fail(QStringLiteral("niet geprogrammeerd"));
    waitFor([&] { return probe->geheugentxt->toPlainText().contains(QStringLiteral("Eerste lijst")); });
    save(&main, QStringLiteral("demo-reader-programmed.png"));
    save(probe, QStringLiteral("demo-key-memory.png"));
    if (!overviews(main))
        return fail(QStringLiteral("geen overzicht"));
    main.close();
    return messages.shown().isEmpty() ? 0 : fail(messages.shown().first().text);
}
