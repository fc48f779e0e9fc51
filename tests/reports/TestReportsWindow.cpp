/*
 * Tests the reports window the way a user meets it: widgets are found by object name, buttons are
 * clicked, and the table, the files on disk and the messages are compared with what is expected. A
 * test builds its own Fixture, which writes a small site to disk, then opens the window on that
 * program. Where a dialog would ask for a file or a printer, the test puts a lambda in chooseFile
 * or choosePrinter; it must be there before the click, because click() returns only after the work
 * is done. The tests of failing steps first count the steps of a clean run, then repeat the action
 * with each step failing in turn. Large sites and a polling timer serve the tests of progress,
 * cancelling and long prints.
 */
#include "ProgramFixture.h"
#include "ReportsTests.h"
#include "TestSupport.h"
#include "access/SleutelFrm.h"
#include "changelog/Logboek.h"
#include "reports/Printing.h"
#include "reportwindow/ReportsWindow.h"
#include "store/DataFiles.h"
#include "store/FileFaults.h"
#include "ui/Grid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace store;
using testsupport::readFile;
using testsupport::writeFile;
using Button = ui::MessageService::Button;

namespace {

// A program whose active site is "zuid" with two readers and two key holders.
struct Fixture {
    // Must stay declared above `program`, which is a reference into it: members are initialised in
    // the order they are declared.
    testsupport::ProgramFixture fx;
    program::Program& program = fx.program;
    QString dir() const { return fx.base() + QStringLiteral("zuid/"); }
    Fixture() {
        LocatieRecord site;
        site.setLocatie(QStringLiteral("Kantoor Zuid"));
        site.setMap(QStringLiteral("zuid"));
        writeFile(fx.base() + LocationFileName, site.bytes());
        QByteArray readers;
        // A reader's number is its place in the file, counted from 1: Voordeur is 1 and
        // Serverruimte is 2. The tests rely on this order.
        for (const QString& name : {QStringLiteral("Voordeur"), QStringLiteral("Serverruimte")}) {
            AutonoomRecord r = defaultReader(QDate(2026, 1, 2));
            r.setLezerNaam(name);
            readers += r.bytes();
        }
        writeFile(dir() + ReaderFileName, readers);
        // The number lists name readers. Anna has readers 1 and 2 in her first list; Bram has
        // reader 1 in his first list and reader 2 in his second. That difference gives the tests
        // both list numbers and both matrix colours to check.
        writeFile(dir() + KeyHolderFileName,
                  recordsOf({person(QStringLiteral("Anna de Vries"), QStringLiteral("1A2B3C4D5E"), {1, 2}),
                             person(QStringLiteral("Bram Jansen"), QStringLiteral("E1D2C3B4A5"), {1}, {2})}));
        // Makes the site active. It has to be set before the window opens; withoutSite() clears it
        // to get the opposite case.
        program.SubDir = QStringLiteral("zuid");
    }
};

// Reads the text through the model, so rows and columns count from 0 and the cell need not be
// scrolled into view.
QString cellText(const QTableView* view, int row, int col) {
    return view->model()->index(row, col).data().toString();
}

} // namespace

// QtTest finds the private slots through the meta-object, which is why a class in a .cpp file
// needs Q_OBJECT and the .moc include at the end. A slot whose name ends in _data is not run as a
// test: it supplies the rows for the test of the same name.
class TestReportsWindow : public QObject {
    Q_OBJECT
private slots:
    void views();
    void titlesAndReaderNamesWhole();
    void csvAndPdf();
    void dialogsRefuseTheData_data();
    void dialogsRefuseTheData();
    void print();
    void pdfDrawnAside();
    void pdfCancelledLeavesNoFile();
    void importAfterConfirmation();
    void importRefusedWithReasons();
    void importRefusedWhileMatrixOpen();
    void importWholeOrNotAtAll();
    void exportWholeOrNotAtAll();
    void withoutSite();
    void longPrintAsksFirst();
};

void TestReportsWindow::views() {
    Fixture f;
    reportwindow::ReportsWindow* w = reportwindow::openReports(f.program);
    QVERIFY(w);
    auto* tabel = w->findChild<QTableView*>(QStringLiteral("tabel"));
    auto* weergave = w->findChild<QComboBox*>(QStringLiteral("weergave"));
    auto* keuze = w->findChild<QComboBox*>(QStringLiteral("keuze"));
    QVERIFY(tabel && weergave && keuze && w->findChild<QGroupBox*>(QStringLiteral("beheer")));
    QCOMPARE(w->windowTitle(), QStringLiteral("Overzichten"));
    QCOMPARE(keuze->count(), 2);
    keuze->setCurrentIndex(1); // Serverruimte
    // Both people reach Serverruimte, Anna through list 1 and Bram through list 2. Column 0 shows
    // the list, so Bram's row reads "2" there.
    QCOMPARE(tabel->model()->rowCount(), 2);
    QCOMPARE(cellText(tabel, 0, 2), QStringLiteral("Anna de Vries"));
    QCOMPARE(cellText(tabel, 1, 0), QStringLiteral("2"));
    // Changing the view also refills `keuze`, here with key holders instead of readers, so an
    // index chosen earlier means something else and is set again below.
    weergave->setCurrentIndex(int(reports::View::Holder));
    QCOMPARE(keuze->itemText(1), QStringLiteral("2  Bram Jansen"));
    keuze->setCurrentIndex(1);
    QCOMPARE(tabel->model()->rowCount(), 2);
    QCOMPARE(cellText(tabel, 1, 2), QStringLiteral("Serverruimte"));
    weergave->setCurrentIndex(int(reports::View::Matrix));
    QVERIFY(!keuze->isVisible());
    // Two leading columns plus one for each reader: reader 1 is column 2 and reader 2 is column 3.
    // Cell (1, 3) is therefore Bram at Serverruimte, list 2.
    QCOMPARE(tabel->model()->columnCount(), 4);
    QCOMPARE(cellText(tabel, 1, 3), QStringLiteral("2"));
    // The colour follows the list: blue for access through list 2, green for access through list
    // 1.
    QCOMPARE(tabel->model()->index(1, 3).data(Qt::BackgroundRole).value<QBrush>().color(), ui::toQColor(ui::ColorBlue));
    QCOMPARE(tabel->model()->index(0, 2).data(Qt::BackgroundRole).value<QBrush>().color(),
             ui::toQColor(ui::ColorGreen));
    weergave->setCurrentIndex(int(reports::View::Marked));
    QCOMPARE(tabel->model()->rowCount(), 0);
    // A change made elsewhere shows at the next activation.
    AutonoomRecord r = testsupport::recordInFile<AutonoomRecord>(f.dir() + ReaderFileName, 2);
    r.setGewijzigd(QStringLiteral("X"));
    // A reader record is 128 bytes, so left(128) keeps reader 1 and the changed record takes the
    // place of reader 2. The old content is read before writeFile is called, so reading and
    // writing the same path does not clash.
    writeFile(f.dir() + ReaderFileName, readFile(f.dir() + ReaderFileName).left(128) + r.bytes());
    // Called directly, so the test does not depend on the platform delivering a window activation.
    w->reload();
    QCOMPARE(tabel->model()->rowCount(), 1);
    QCOMPARE(cellText(tabel, 0, 1), QStringLiteral("Serverruimte"));
    w->close();
}

// Every column as wide as its title; the matrix names its readers above the table and in the
// tooltip of their columns; an empty view says so above its header row.
void TestReportsWindow::titlesAndReaderNamesWhole() {
    Fixture f;
    reportwindow::ReportsWindow* w = reportwindow::openReports(f.program);
    auto* tabel = w->findChild<QTableView*>(QStringLiteral("tabel"));
    auto* notities = w->findChild<QLabel*>(QStringLiteral("notities"));
    for (const reports::View view : {reports::View::Matrix, reports::View::Reader}) {
        w->showView(view, 1);
        for (int c = 0; c < tabel->model()->columnCount(); ++c) {
            const QString title = tabel->model()->headerData(c, Qt::Horizontal).toString();
            // Measured with the header's own font, and strictly wider, so the title has some room
            // to spare.
            QVERIFY2(tabel->columnWidth(c) > tabel->horizontalHeader()->fontMetrics().horizontalAdvance(title),
                     qPrintable(title));
        }
    }
    w->showView(reports::View::Matrix);
    QVERIFY2(notities->text().contains(QStringLiteral("Lezers: 1 = Voordeur, 2 = Serverruimte")),
             qPrintable(notities->text()));
    // Column 3 belongs to reader 2, after the two leading columns and reader 1.
    QCOMPARE(tabel->model()->headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("2 = Serverruimte"));
    // The fixture's readers carry no mark, so this view is empty; it can still be saved as a PDF.
    w->showView(reports::View::Marked);
    QVERIFY(notities->text().contains(QStringLiteral("Geen lezers gemarkeerd voor programmeren.")));
    QVERIFY(w->findChild<QPushButton*>(QStringLiteral("pdfcmd"))->isEnabled());
    w->close();
}

void TestReportsWindow::csvAndPdf() {
    Fixture f;
    reportwindow::ReportsWindow* w = reportwindow::openReports(f.program);
    w->showView(reports::View::Reader, 1);
    QStringList suggested;
    QString target;
    // Captures by reference, so a later click gets whatever `target` holds by then. Each suggested
    // name is kept for the check at the end.
    w->chooseFile = [&](const QString&, const QString& name, const QString&, bool save) {
        suggested << name;
        return save ? target : QString();
    };
    target = f.fx.app() + QStringLiteral("lezer.csv");
    w->findChild<QPushButton*>(QStringLiteral("csvcmd"))->click();
    // The bytes are compared whole: UTF-8 byte order mark, semicolons, CRLF after each row. The
    // first column is the list, 1 for both people, as both have Voordeur in their first list.
    QCOMPARE(readFile(target),
             QByteArray("\xEF\xBB\xBFlijst;nummer;naam;sleutelcode\r\n1;1;Anna de Vries;1A2B3C4D5E\r\n"
                        "1;2;Bram Jansen;E1D2C3B4A5\r\n"));
    target = f.fx.app() + QStringLiteral("lezer.pdf");
    w->findChild<QPushButton*>(QStringLiteral("pdfcmd"))->click();
    QVERIFY(QFileInfo(target).size() > 0);
    // pdftotext is a Linux program, out of wine's reach; scripts/windows/test reads torvane-tool's
    // PDF back outside it.
#ifndef Q_OS_WIN
    const QString text = pdfText(target);
    QVERIFY2(text.contains(QStringLiteral("Kantoor Zuid")) && text.contains(QStringLiteral("Bram Jansen")),
             qPrintable(text));
#endif
    // The export writes key holders whatever view is open. In Bram's row the last two fields are
    // his lists: reader 1 in the first, reader 2 in the second.
    target = f.fx.app() + QStringLiteral("sleutelhouders.csv");
    w->findChild<QPushButton*>(QStringLiteral("exportcmd"))->click();
    QVERIFY(readFile(target).contains("2;1;Bram Jansen;;;;;E1D2C3B4A5;;1;2\r\n"));
    // The first name suggested belongs to the CSV click. It is built from the site, the view and
    // the chosen reader, with underscores where the site name has a space.
    QCOMPARE(suggested.first(), QStringLiteral("Kantoor_Zuid_Lezer_1__Voordeur.csv"));
    QVERIFY(f.fx.messages.shown().isEmpty());
    w->close();
}

void TestReportsWindow::dialogsRefuseTheData_data() {
    // The column names and types must match the QFETCH lines of the test. Three buttons with three
    // targets give nine rows: a file of the open site, the file of sites above it, and a new name
    // in the site's folder.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("target"); // in "bestanden"
    for (const char* button : {"csvcmd", "pdfcmd", "exportcmd"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 over asleutel.bst").arg(QLatin1String(button))))
            << button << "zuid/asleutel.bst";
        QTest::newRow(qPrintable(QStringLiteral("%1 over locatie.bst").arg(QLatin1String(button))))
            << button << "locatie.bst";
        QTest::newRow(qPrintable(QStringLiteral("%1 beside the files").arg(QLatin1String(button))))
            << button << "zuid/overzicht.csv";
    }
}

// What a save dialog names inside "bestanden" is refused with a message: never the site's files.
void TestReportsWindow::dialogsRefuseTheData() {
    QFETCH(QString, button);
    QFETCH(QString, target);
    Fixture f;
    // Taken before the window opens, so that any write by the window, not just one by the click,
    // would show.
    const QByteArray holders = readFile(f.dir() + KeyHolderFileName);
    const QByteArray sites = readFile(f.fx.base() + LocationFileName);
    reportwindow::ReportsWindow* w = reportwindow::openReports(f.program);
    w->showView(reports::View::Reader, 1);
    w->chooseFile = [&](const QString&, const QString&, const QString&, bool) { return f.fx.base() + target; };
    w->findChild<QPushButton*>(button)->click();
    QCOMPARE(f.fx.messages.shown().size(), 1);
    QVERIFY2(f.fx.messages.shown().first().text.contains(QStringLiteral("bestanden")),
             qPrintable(f.fx.messages.shown().first().text));
    QCOMPARE(readFile(f.dir() + KeyHolderFileName), holders);
    QCOMPARE(readFile(f.fx.base() + LocationFileName), sites);
    // Needed for the rows with a new name: a stray file beside the data would leave both byte
    // comparisons above equal.
    QVERIFY(!QFileInfo::exists(f.dir() + QStringLiteral("overzicht.csv")));
    w->close();
}

// The print path itself, with the printer dialog's answer given: a printer writing a PDF.
void TestReportsWindow::print() {
    Fixture f;
    reportwindow::ReportsWindow* w = reportwindow::openReports(f.program);
    w->showView(reports::View::Matrix);
    const QString target = f.fx.app() + QStringLiteral("afdruk.pdf");
    // Returning true lets the print go on. The output goes to a file the test can read back, so no
    // printer has to be installed.
    w->choosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        return true;
    };
    w->findChild<QPushButton*>(QStringLiteral("afdrukcmd"))->click();
    QVERIFY(QFileInfo(target).size() > 0);
#ifndef Q_OS_WIN // no pdftotext under wine (see csvAndPdf)
    const QString text = pdfText(target);
    QVERIFY2(text.contains(QStringLiteral("Toegangsmatrix")) && text.contains(QStringLiteral("2 = Serverruimte")),
             qPrintable(text));
#endif
    w->close();
}

namespace {

// Makes the site's matrix many pages long: 128 readers, `holders` key holders with access to all.
void makeLarge(Fixture& f, int holders) {
    QByteArray readers;
    for (int n = 1; n <= 128; ++n) {
        AutonoomRecord r = defaultReader(QDate(2026, 1, 2));
        r.setLezerNaam(QStringLiteral("Deur %1").arg(n));
        readers += r.bytes();
    }
    writeFile(f.dir() + ReaderFileName, readers);
    QList<int> all;
    for (int n = 1; n <= 128; ++n)
        all << n;
    QList<SleutelRecord> people;
    // The key code is the number in hexadecimal, padded to ten digits, so no two holders share
    // one: holder 400 gets 0000000190.
    for (int k = 1; k <= holders; ++k)
        people << person(QStringLiteral("Houder %1").arg(k), QStringLiteral("%1").arg(k, 10, 16, QChar(u'0')), all);
    writeFile(f.dir() + KeyHolderFileName, recordsOf(people));
}

// While a button's work runs, what the progress dialog says, seen from the window's own event
// loop; `cancelAt` presses "Annuleren" once that many pages are drawn (0: never).
struct ProgressWatch {
    QStringList labels;
    bool cancelled = false;
    QTimer timer;
    explicit ProgressWatch(int cancelAt) {
        timer.setInterval(5);
        // The connection ends with the timer, which is a member, so the captured `this` cannot
        // outlive the object.
        QObject::connect(&timer, &QTimer::timeout, [this, cancelAt] {
            // The dialog exists only while the work runs, so every tick looks for it again among
            // the top-level windows.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(top);
                if (!dialog || dialog->objectName() != QStringLiteral("bladzijden") || !dialog->isVisible())
                    continue;
                // Several ticks can see the same page, and a page drawn between two ticks is
                // missed. The list is a sample without repeats in a row, not a count of pages.
                if (labels.isEmpty() || labels.last() != dialog->labelText())
                    labels << dialog->labelText();
                auto* cancel = dialog->findChild<QPushButton*>();
                // Compares with >= because the value can jump past `cancelAt` between two ticks.
                // The text check makes sure the button found is the one that cancels.
                if (cancelAt > 0 && dialog->value() >= cancelAt && cancel &&
                    cancel->text() == QStringLiteral("Annuleren")) {
                    cancelled = true;
                    cancel->click();
                }
            }
        });
        timer.start();
    }
};

} // namespace

// The PDF is drawn on a worker thread: the window's event loop runs on and the dialog counts the pages.
void TestReportsWindow::pdfDrawnAside() {
    Fixture f;
    // Enough pages for the timer to catch the dialog at work; the fixture's own two people could
    // be done between two ticks.
    makeLarge(f, 400);
    reportwindow::ReportsWindow* w = reportwindow::openReports(f.program);
    w->showView(reports::View::Matrix);
    const QString target = f.fx.app() + QStringLiteral("matrix.pdf");
    w->chooseFile = [&](const QString&, const QString&, const QString&, bool) { return target; };
    ProgressWatch watch(0);
    w->findChild<QPushButton*>(QStringLiteral("pdfcmd"))->click();
    // Counted apart from the drawing, from the same table and site name, and then held against
    // both the PDF and the total in the dialog.
    const int pages = reports::pageCount(w->table(), QStringLiteral("Kantoor Zuid"));
#ifndef Q_OS_WIN // no pdfinfo under wine
    QCOMPARE(pdfPages(target), pages);
#endif
    // The pattern is anchored at both ends, so a label counts only if its total is exactly
    // `pages`. One such label is enough, as the timer only samples.
    const QStringList counted =
        watch.labels.filter(QRegularExpression(QStringLiteral("^Bladzijde \\d+ van %1$").arg(pages)));
    QVERIFY2(!counted.isEmpty(), qPrintable(watch.labels.join(u'|')));
    QVERIFY(f.fx.messages.shown().isEmpty());
    w->close();
}

// "Annuleren" stops the PDF: the file that was there stays as it was, and nothing is left beside it.
void TestReportsWindow::pdfCancelledLeavesNoFile() {
    Fixture f;
    // Far more holders than in pdfDrawnAside(), so that the work is still going on when page 3 is
    // reached and the button is pressed.
    makeLarge(f, 3000);
    reportwindow::ReportsWindow* w = reportwindow::openReports(f.program);
    w->showView(reports::View::Matrix);
    // A folder of its own, so the listing below can demand that matrix.pdf is the only file in it.
    const QString folder = f.fx.app() + QStringLiteral("uit/");
    const QString target = folder + QStringLiteral("matrix.pdf");
    writeFile(target, "de vorige");
    w->chooseFile = [&](const QString&, const QString&, const QString&, bool) { return target; };
    ProgressWatch watch(3);
    w->findChild<QPushButton*>(QStringLiteral("pdfcmd"))->click();
    QVERIFY2(watch.cancelled, qPrintable(watch.labels.join(u'|')));
    QCOMPARE(readFile(target), QByteArray("de vorige"));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be found.
    // Cancelling is the user's own choice and brings no message.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("matrix.pdf")});
    QVERIFY(f.fx.messages.shown().isEmpty());
    w->close();
}

void TestReportsWindow::importAfterConfirmation() {
    Fixture f;
    reportwindow::ReportsWindow* w = reportwindow::openReports(f.program);
    const QString csv = f.fx.app() + QStringLiteral("in.csv");
    // Carla gets reader 2 through the `toegang2` column and nothing for reader 1; the marks
    // checked below follow from that.
    writeFile(csv, "naam;sleutelcode;toegang2\r\nCarla;C0FFEE0001;2\r\n");
    w->chooseFile = [&](const QString&, const QString&, const QString&, bool save) { return save ? QString() : csv; };
    const QByteArray before = readFile(f.dir() + KeyHolderFileName);
    w->findChild<QPushButton*>(QStringLiteral("importcmd"))->click(); // answered No
    QCOMPARE(f.fx.messages.shown().size(), 1);
    QVERIFY(f.fx.messages.shown().first().question);
    QVERIFY(f.fx.messages.shown().first().text.contains(QStringLiteral("1 nieuwe sleutelhouder(s)")));
    QCOMPARE(readFile(f.dir() + KeyHolderFileName), before);
    // Set before the click, because the question is asked and answered inside it.
    f.fx.messages.setNextAnswer(Button::Yes);
    w->findChild<QPushButton*>(QStringLiteral("importcmd"))->click();
    // A key holder record is 512 bytes: the two that were there plus Carla as number 3.
    QCOMPARE(readFile(f.dir() + KeyHolderFileName).size(), 3 * 512);
    // Only the reader whose access changed is marked for programming. Reader 1 keeps its blank, so
    // the Marked view below has one row.
    QCOMPARE(testsupport::recordInFile<AutonoomRecord>(f.dir() + ReaderFileName, 2).Gewijzigd(), QStringLiteral("X"));
    QCOMPARE(testsupport::recordInFile<AutonoomRecord>(f.dir() + ReaderFileName, 1).Gewijzigd(), QStringLiteral(" "));
    QList<changelog::LogEntry> log;
    QVERIFY(changelog::readLog(f.dir(), log).isOk());
    // One entry for two clicks: the import answered with No logs nothing. The range runs from 3 to
    // 3, as one holder was added.
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].onderwerp, QStringLiteral("sleutelhouders 3 tot en met 3"));
    w->showView(reports::View::Marked);
    QCOMPARE(w->table().rowCount, 1);
    w->close();
}

void TestReportsWindow::importRefusedWithReasons() {
    Fixture f;
    reportwindow::ReportsWindow* w = reportwindow::openReports(f.program);
    const QString csv = f.fx.app() + QStringLiteral("in.csv");
    // Rows are counted with the header as row 1. Carla in row 2 has Anna's code and Dirk in row 3
    // has the code "xyz"; both faults must appear in the one message, not just the first.
    writeFile(csv, "naam;sleutelcode\r\nCarla;1A2B3C4D5E\r\nDirk;xyz\r\n");
    w->chooseFile = [&](const QString&, const QString&, const QString&, bool) { return csv; };
    const QByteArray before = readFile(f.dir() + KeyHolderFileName);
    w->findChild<QPushButton*>(QStringLiteral("importcmd"))->click();
    QCOMPARE(f.fx.messages.shown().size(), 1);
    const QString text = f.fx.messages.shown().first().text;
    QVERIFY2(text.contains(QStringLiteral("rij 2: sleutelcode 1A2B3C4D5E hoort al bij sleutelhouder 1")) &&
                 text.contains(QStringLiteral("rij 3:")),
             qPrintable(text));
    QCOMPARE(readFile(f.dir() + KeyHolderFileName), before);
    w->close();
}

void TestReportsWindow::importRefusedWhileMatrixOpen() {
    Fixture f;
    reportwindow::ReportsWindow* w = reportwindow::openReports(f.program);
    int asked = 0;
    w->chooseFile = [&](const QString&, const QString&, const QString&, bool) {
        ++asked;
        return QString();
    };
    accessmatrix::SleutelFrm* matrix = accessmatrix::openAccessMatrix(f.program);
    QVERIFY(matrix);
    w->findChild<QPushButton*>(QStringLiteral("importcmd"))->click();
    // The refusal comes before the file dialog, so the user does not pick a file for nothing.
    QCOMPARE(asked, 0);
    QCOMPARE(f.fx.messages.shown().size(), 1);
    QVERIFY(f.fx.messages.shown().first().text.contains(QStringLiteral("toegangsmatrix")));
    matrix->close();
    delete matrix;
    w->close();
}

// Whichever step of an import fails (reading the file or the site, the backup, a write), the site
// stays as it was and the user is told; an import goes through only whole. A failed read of
// asleutel.bst once let it replace every key holder with the imported rows.
void TestReportsWindow::importWholeOrNotAtAll() {
    Fixture f;
    reportwindow::ReportsWindow* w = reportwindow::openReports(f.program);
    const QString csv = f.fx.app() + QStringLiteral("in.csv");
    writeFile(csv, "naam;sleutelcode;toegang2\r\nCarla;C0FFEE0001;2\r\n");
    w->chooseFile = [&](const QString&, const QString&, const QString&, bool) { return csv; };
    // Answers Yes while a question is on screen, so each import in the loop is confirmed, and no
    // answer is left waiting after a plain message.
    f.fx.messages.whileShown = [&](const ui::ScriptedMessageService::Shown& box) {
        if (box.question)
            f.fx.messages.setNextAnswer(Button::Yes);
    };
    const QString readerFile = f.dir() + ReaderFileName, holderFile = f.dir() + KeyHolderFileName;
    const QByteArray readers = readFile(readerFile), holders = readFile(holderFile);
    // A clean import with counting on tells how many steps there are to fail. It must also
    // succeed, or the loop would test only part of the path.
    store::faults::count();
    w->findChild<QPushButton*>(QStringLiteral("importcmd"))->click();
    const int steps = store::faults::steps();
    store::faults::clear();
    QCOMPARE(readFile(holderFile).size(), 3 * 512);
    // Guards the loop below: with few or no steps counted it would pass while testing next to
    // nothing.
    QVERIFY(steps > 6);
    for (int n = 1; n <= steps; ++n) {
        // An earlier round may have imported Carla, so both files are put back each time. This
        // happens before the fault is set, so the test's own writes cannot use it up.
        writeFile(readerFile, readers);
        writeFile(holderFile, holders);
        f.fx.messages.clearShown();
        store::faults::failAt(n, store::faults::Mode::Fail);
        w->findChild<QPushButton*>(QStringLiteral("importcmd"))->click();
        store::faults::clear();
        QVERIFY(!f.fx.messages.shown().isEmpty());
        const QString told = f.fx.messages.shown().last().text;
        // A failed step need not stop the import. If success is reported, all of it must be there:
        // the two old records untouched, the third added and reader 2 marked.
        if (told.startsWith(QStringLiteral("Ingelezen"))) {
            QCOMPARE(readFile(holderFile).left(2 * 512), holders);
            QCOMPARE(readFile(holderFile).size(), 3 * 512);
            QCOMPARE(testsupport::recordInFile<AutonoomRecord>(readerFile, 2).Gewijzigd(), QStringLiteral("X"));
        } else {
            // Any other message must go with both files unchanged and must say that nothing was
            // imported. The step number is printed to show which failure broke the rule.
            QVERIFY2(readFile(holderFile) == holders, qPrintable(QStringLiteral("step %1: %2").arg(n).arg(told)));
            QCOMPARE(readFile(readerFile), readers);
            QVERIFY2(told.contains(QStringLiteral("niets")), qPrintable(told));
        }
    }
    w->close();
}

// An export reads the files anew and writes only what it read whole: a failed read of
// asleutel.bst once gave a file of no key holders without a word.
void TestReportsWindow::exportWholeOrNotAtAll() {
    Fixture f;
    reportwindow::ReportsWindow* w = reportwindow::openReports(f.program);
    const QString target = f.fx.app() + QStringLiteral("sleutelhouders.csv");
    w->chooseFile = [&](const QString&, const QString&, const QString&, bool) { return target; };
    // This run without faults gives both the number of steps and the bytes that later exports are
    // compared with.
    store::faults::count();
    w->findChild<QPushButton*>(QStringLiteral("exportcmd"))->click();
    const int steps = store::faults::steps();
    store::faults::clear();
    const QByteArray whole = readFile(target);
    QVERIFY(whole.contains("\r\n2;1;Bram Jansen;"));
    QVERIFY(f.fx.messages.shown().isEmpty());
    for (int n = 1; n <= steps; ++n) {
        // Without this the file of the round before would still be there and pass for this round's
        // result.
        QFile::remove(target);
        f.fx.messages.clearShown();
        store::faults::failAt(n, store::faults::Mode::Fail);
        w->findChild<QPushButton*>(QStringLiteral("exportcmd"))->click();
        store::faults::clear();
        if (QFile::exists(target))
            QCOMPARE(readFile(target), whole);
        // Ties the two together: silence only with a complete file, and a message whenever the
        // file is missing or differs.
        QCOMPARE(f.fx.messages.shown().isEmpty(), readFile(target) == whole);
    }
    // Nor does a read that failed when the window loaded its rows decide what is exported.
    store::faults::count();
    w->reload();
    const int loadSteps = store::faults::steps();
    store::faults::clear();
    // Here the fault hits the loading and is cleared before the export, so the window may hold
    // incomplete rows. The export must still be whole, which it can be only by reading the files
    // again.
    for (int n = 1; n <= loadSteps; ++n) {
        store::faults::failAt(n, store::faults::Mode::Fail);
        w->reload();
        store::faults::clear();
        QFile::remove(target);
        w->findChild<QPushButton*>(QStringLiteral("exportcmd"))->click();
        QCOMPARE(readFile(target), whole);
    }
    w->close();
}

// Without a chosen site nothing is read or written, whatever folder the program runs in.
void TestReportsWindow::withoutSite() {
    Fixture f;
    // Cleared before the window opens. The site's files are still on disk, so an empty table shows
    // that they were not read.
    f.program.SubDir.clear();
    reportwindow::ReportsWindow* w = reportwindow::openReports(f.program);
    QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("importcmd"))->isEnabled());
    QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("exportcmd"))->isEnabled());
    QVERIFY(w->findChild<QLabel*>(QStringLiteral("notities"))->text().contains(QStringLiteral("geen locatie")));
    QCOMPARE(w->findChild<QTableView*>(QStringLiteral("tabel"))->model()->rowCount(), 0);
    // The lack of a site is told in the notes label; no message box interrupts.
    QVERIFY(f.fx.messages.shown().isEmpty());
    w->close();
}

// Many sheets go to a printer only when the user says so; a PDF of any length is made at once.
void TestReportsWindow::longPrintAsksFirst() {
    Fixture f;
    QList<SleutelRecord> many;
    // Everyone has only reader 1, so that reader's view gets 3000 rows. The codes are hexadecimal
    // in capitals: number 255 gets 00000000FF.
    for (int i = 0; i < 3000; ++i)
        many << person(QStringLiteral("Nr %1").arg(i), QStringLiteral("%1").arg(i, 10, 16, QChar(u'0')).toUpper(), {1});
    writeFile(f.dir() + KeyHolderFileName, recordsOf(many));
    reportwindow::ReportsWindow* w = reportwindow::openReports(f.program);
    w->showView(reports::View::Reader, 1);
    const int pages = reports::pageCount(w->table(), QStringLiteral("Kantoor Zuid"));
    // Makes sure the report is really long before the question is expected; the empty view at the
    // end is the short case.
    QVERIFY(pages > 50);
    const QString printed = f.fx.app() + QStringLiteral("afdruk.pdf"), saved = f.fx.app() + QStringLiteral("lang.pdf");
    int printers = 0;
    w->choosePrinter = [&](QPrinter& printer) {
        ++printers;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    w->chooseFile = [&](const QString&, const QString&, const QString&, bool) { return saved; };
    w->findChild<QPushButton*>(QStringLiteral("afdrukcmd"))->click(); // No
    // The question comes before the printer dialog, so after No the dialog is not opened and no
    // file is made.
    QCOMPARE(printers, 0);
    QCOMPARE(f.fx.messages.shown().size(), 1);
    QVERIFY(f.fx.messages.shown().first().question);
    QVERIFY(f.fx.messages.shown().first().text.contains(QStringLiteral("%1 bladzijden").arg(pages)));
    QVERIFY(!QFile::exists(printed));
    f.fx.messages.setNextAnswer(Button::Yes);
    w->findChild<QPushButton*>(QStringLiteral("afdrukcmd"))->click();
    QCOMPARE(printers, 1);
#ifndef Q_OS_WIN // no pdftotext under wine
    // pdftotext ends each page with a form feed, so counting them counts the pages.
    QCOMPARE(pdfText(printed).count(u'\f'), pages);
#endif
    w->findChild<QPushButton*>(QStringLiteral("pdfcmd"))->click(); // no question
    // Still the two questions of the two print clicks; saving the PDF added none.
    QCOMPARE(f.fx.messages.shown().size(), 2);
#ifndef Q_OS_WIN // no pdftotext under wine
    QCOMPARE(pdfText(saved).count(u'\f'), pages);
#endif
    w->showView(reports::View::Marked);
    w->findChild<QPushButton*>(QStringLiteral("afdrukcmd"))->click(); // one page: no question
    QCOMPARE(printers, 2);
    QCOMPARE(f.fx.messages.shown().size(), 2);
    w->close();
}

// Returns what qExec returns: 0 when all tests passed, otherwise not 0, so the caller can add up
// or pass on the result.
int runTestReportsWindow(int argc, char** argv) {
    TestReportsWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestReportsWindow.moc"
