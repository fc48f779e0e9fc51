/*
 * Drives the backup, restore and change log windows through their buttons and checks both what the
 * user is shown and what ends up on disk. Each test builds a Fixture, which points the program at
 * its own "site" folder and puts the buttons on a bare host widget. The data a test needs is
 * written first, a button or its click handler runs next, and then files, backup list, log and
 * messages are compared. Answers to questions are queued in the message service before the click
 * that asks them, because the handler runs to its end inside that click.
 */
#include "ProgramFixture.h"
#include "SiteFixture.h"
#include "TestSupport.h"
#include "access/SleutelFrm.h"
#include "changelog/Logboek.h"
#include "backupwindow/BackupWindows.h"
#include "keyholders/PersoonFrm.h"
#include "store/DataFiles.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using testsupport::readFile;
using testsupport::writeFile;
using Button = ui::MessageService::Button;

namespace {

// Stands in for the main window. Its answers are fixed numbers whatever files a test writes, and
// it counts reloadReaders calls so that a test can tell whether a restore refreshed the reader
// list.
class FakeMain : public program::MainWindowLink {
public:
    QWidget window;
    int reloads = 0;
    QWidget* widget() override { return &window; }
    int currentReaderNumber() override { return 1; }
    int readerRowCount() override { return 3; }
    void setUsable(bool) override {}
    void activate() override {}
    void reloadReaders() override { ++reloads; }
    void setLocationLabel(const QString&) override {}
};

struct Fixture : testsupport::ProgramFixture {
    FakeMain main;
    QWidget host;
    Fixture() {
        program.SubDir = QStringLiteral("site");
        program.mainWindow = &main;
        QDir().mkpath(data());
        auto* layout = new QHBoxLayout(&host);
        backupwindow::addButtons(program, &host, layout);
    }
    // Closes windows a test left open while main and program still exist: this body runs before
    // the members are destroyed, and the ProgramFixture base goes last.
    ~Fixture() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &host)
                w->close();
    }
    // Spells out the same "site" that the constructor gives SubDir. The two must stay equal, or
    // the tests would write in one folder while the windows look in another.
    QString data() const { return base() + QStringLiteral("site/"); }
    // Can be called again to replace the site's contents: with image false the image file is
    // removed, so none lingers from an earlier call.
    void writeSite(int readerCount, int holderCount, bool image) {
        writeFile(data() + store::ReaderFileName, readerRecords(readerCount));
        writeFile(data() + store::KeyHolderFileName, manyHolders(holderCount, 1));
        if (image)
            writeFile(data() + store::ImageFileName, QByteArray(1024, '0'));
        else
            QFile::remove(data() + store::ImageFileName);
    }
    QPushButton* hostButton(const char* name) { return host.findChild<QPushButton*>(QString::fromLatin1(name)); }
    // The read status is dropped, so callers judge by the entries alone; a site where nothing was
    // logged has to give an empty list.
    QList<changelog::LogEntry> log() {
        QList<changelog::LogEntry> entries;
        (void)changelog::readLog(data(), entries);
        return entries;
    }
};

// i must be below topLevelItemCount(): topLevelItem() returns null beyond it and the result is
// used without a check.
QStringList row(QTreeWidget* list, int i) {
    QStringList out;
    for (int c = 0; c < list->columnCount(); ++c)
        out << list->topLevelItem(i)->text(c);
    return out;
}

} // namespace

class TestBackupWindows : public QObject {
    Q_OBJECT
private slots:
    void backupByHand();
    void restoreAfterConfirmation();
    void restoreAnsweredNo();
    void restoreRefusedWhileEditing_data();
    void restoreRefusedWhileEditing();
    void logNewestFirstAndFiltered();
};

void TestBackupWindows::backupByHand() {
    Fixture f;
    f.writeSite(2, 3, false);
    QTest::mouseClick(f.hostButton("reservekopiecmd"), Qt::LeftButton);
    const QList<backup::BackupInfo> list = backup::listBackups(f.data());
    // QCOMPARE leaves the test on a mismatch, so list[0] is reached only when there is exactly one
    // backup.
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].kind, backup::Kind::Hand);
    // The file name is written out here, which also pins what the key-holder file is called inside
    // a backup folder.
    QCOMPARE(readFile(backup::backupsDir(f.data()) + list[0].name + QStringLiteral("/asleutel.bst")),
             readFile(f.data() + store::KeyHolderFileName));
    QCOMPARE(f.messages.shown().size(), 1);
    QVERIFY(f.messages.shown()[0].text.contains(list[0].name));
    QCOMPARE(f.log().size(), 1);
    QCOMPARE(f.log()[0].handeling, QStringLiteral("reservekopie"));
    QCOMPARE(f.log()[0].details, list[0].name);
}

void TestBackupWindows::restoreAfterConfirmation() {
    Fixture f;
    // The older backup will hold 2 readers, 3 key holders and no image; the later one and the live
    // site hold 4, 9 and an image. Restoring the older one must therefore change both record files
    // and delete the image.
    f.writeSite(2, 3, false);
    QString older;
    QVERIFY(
        backup::makeBackup(f.data(), backup::Kind::Hand, &older, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))).isOk());
    f.writeSite(4, 9, true);
    QVERIFY(backup::makeBackup(f.data(), backup::Kind::Auto, nullptr, QDateTime(QDate(2026, 3, 5), QTime(8, 0)),
                               QStringLiteral("voor een import"))
                .isOk());
    const QByteArray readersBackedUp = readerRecords(2);

    QTest::mouseClick(f.hostButton("terugzetcmd"), Qt::LeftButton);
    auto* window = qobject_cast<backupwindow::HerstelFrm*>(QApplication::activeWindow());
    // The click can open the window without the platform making it the active one, which leaves
    // the cast null; openRestore then supplies the window.
    QVERIFY(window || (window = backupwindow::openRestore(f.program)));
    auto* list = window->findChild<QTreeWidget*>(QStringLiteral("reservekopielijst"));
    QCOMPARE(list->topLevelItemCount(), 2);
    // Newest first, with date, time, kind, number of readers, number of key holders and reason. A
    // backup made without a reason has an empty last column.
    QCOMPARE(row(list, 0), (QStringList{QStringLiteral("05-03-2026"), QStringLiteral("08:00:00"),
                                        QStringLiteral("automatisch"), QStringLiteral("4"), QStringLiteral("9"),
                                        QStringLiteral("voor een import")}));
    QCOMPARE(row(list, 1), (QStringList{QStringLiteral("04-03-2026"), QStringLiteral("05:06:07"),
                                        QStringLiteral("met de hand"), QStringLiteral("2"), QStringLiteral("3"),
                                        QString()}));
    QVERIFY(list->columnWidth(5) >= list->fontMetrics().horizontalAdvance(QStringLiteral("voor een import")));

    // Row 1 is the older backup. Row 0 equals the live site, so restoring that one would prove
    // nothing.
    list->setCurrentItem(list->topLevelItem(1));
    f.messages.setNextAnswer(Button::Yes);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("herstelcmd")), Qt::LeftButton);
    // One question, then one plain message after the restore.
    QCOMPARE(f.messages.shown().size(), 2);
    const auto& asked = f.messages.shown()[0];
    QVERIFY(asked.question);
    QCOMPARE(asked.title, QStringLiteral("Reservekopie terugzetten"));
    // The question must give the chosen backup with its counts (2 and 3), the live files to be
    // replaced with theirs (4 and 9), the image to be deleted because the backup has none, and the
    // automatic backup.
    for (const char* part : {"04-03-2026 om 05:06:07", "met de hand: 2 lezers, 3 sleutelhouders",
                             "autonoom.bst (4 lezers), asleutel.bst (9 sleutelhouders)",
                             "Verwijderd wordt: autonoom.hex", "automatische reservekopie"})
        QVERIFY2(asked.text.contains(QString::fromUtf8(part)), qPrintable(asked.text));
    QVERIFY(!f.messages.shown()[1].question);

    QCOMPARE(readFile(f.data() + store::ReaderFileName), readersBackedUp);
    QCOMPARE(readFile(f.data() + store::KeyHolderFileName), manyHolders(3, 1));
    QVERIFY(!QFileInfo::exists(f.data() + store::ImageFileName));
    QCOMPARE(f.main.reloads, 1);
    QCOMPARE(list->topLevelItemCount(), 3); // the automatic backup of what was replaced, and why
    // The backup made by the restore must sort above the one dated 5 March 2026, and its reason
    // names the backup that was put back.
    QCOMPARE(row(list, 0)[5], QStringLiteral("voor het terugzetten van ") + older);
    QVERIFY(!QFileInfo::exists(f.data() + backup::ReasonFileName)); // a restore puts back the site's files only
    // Only the restore is logged: neither the direct makeBackup calls nor the automatic backup
    // adds an entry.
    QCOMPARE(f.log().size(), 1);
    QCOMPARE(f.log()[0].handeling, QStringLiteral("herstel"));
    // The trailing space makes the whole name match, not just the start of a longer one.
    QVERIFY(f.log()[0].details.startsWith(QStringLiteral("reservekopie ") + older + u' '));
}

// The live site (1 reader, 1 key holder) differs from the backup (2 and 3), so a restore in spite
// of the No would show in the reader file. A backup count still at 1 shows that the automatic
// backup waits for the Yes.
void TestBackupWindows::restoreAnsweredNo() {
    Fixture f;
    f.writeSite(2, 3, false);
    QVERIFY(backup::makeBackup(f.data(), backup::Kind::Hand).isOk());
    f.writeSite(1, 1, true);
    backupwindow::HerstelFrm* window = backupwindow::openRestore(f.program);
    f.messages.setNextAnswer(Button::No);
    window->herstelcmd_Click();
    QCOMPARE(f.messages.shown().size(), 1);
    QCOMPARE(readFile(f.data() + store::ReaderFileName), readerRecords(1));
    QCOMPARE(backup::listBackups(f.data()).size(), 1);
    QVERIFY(f.log().isEmpty());
}

void TestBackupWindows::restoreRefusedWhileEditing_data() {
    QTest::addColumn<bool>("matrix");
    QTest::newRow("the access matrix is open") << true;
    QTest::newRow("a key-holder editor is open") << false;
}

// With the matrix or a key-holder editor open, the restore must stop at a plain message: no
// question, no file replaced, no automatic backup. That is why no answer is queued here.
void TestBackupWindows::restoreRefusedWhileEditing() {
    QFETCH(bool, matrix);
    Fixture f;
    f.writeSite(2, 3, false);
    QVERIFY(backup::makeBackup(f.data(), backup::Kind::Hand).isOk());
    f.writeSite(1, 1, true);
    accessmatrix::install(f.program);
    keyholders::install(f.program);
    if (matrix)
        accessmatrix::openAccessMatrix(f.program);
    else
        keyholders::openKeyHolderEditor(f.program, program::EditorOpening::Record);
    // If the window had not opened, the refusal checked below would have no cause.
    QVERIFY(matrix ? accessmatrix::currentMatrix() != nullptr : keyholders::currentEditor() != nullptr);
    // Drops any message shown while opening the editor, so that the count of 1 below concerns the
    // restore alone.
    f.messages.clearShown();
    backupwindow::HerstelFrm* window = backupwindow::openRestore(f.program);
    window->herstelcmd_Click();
    QCOMPARE(f.messages.shown().size(), 1);
    QVERIFY(!f.messages.shown()[0].question);
    QVERIFY(f.messages.shown()[0].text.contains(QStringLiteral("niets teruggezet")));
    QCOMPARE(readFile(f.data() + store::ReaderFileName), readerRecords(1));
    QCOMPARE(backup::listBackups(f.data()).size(), 1);
}

void TestBackupWindows::logNewestFirstAndFiltered() {
    Fixture f;
    // The entries get 10:00, 10:01 and 10:02 with details a, b and c. They are appended oldest
    // first, so a list that starts with c shows that the window puts the newest on top.
    const QDateTime t(QDate(2026, 3, 1), QTime(10, 0));
    QVERIFY(changelog::appendLog(f.data(), changelog::handeling::Toegang, QStringLiteral("sleutelhouder 1 (Jansen)"),
                              QStringLiteral("a"), t)
                .isOk());
    QVERIFY(changelog::appendLog(f.data(), changelog::handeling::LezerNieuw, QStringLiteral("lezer 2 (poort)"),
                              QStringLiteral("b"), t.addSecs(60))
                .isOk());
    QVERIFY(changelog::appendLog(f.data(), changelog::handeling::Toegang, QStringLiteral("sleutelhouder 2 (de Vries)"),
                              QStringLiteral("c"), t.addSecs(120))
                .isOk());
    QTest::mouseClick(f.hostButton("logboekcmd"), Qt::LeftButton);
    backupwindow::LogboekFrm* window = backupwindow::openLog(f.program);
    auto* list = window->findChild<QTreeWidget*>(QStringLiteral("logboeklijst"));
    QCOMPARE(list->topLevelItemCount(), 3);
    // mid(2) leaves out the first two columns, time and login name; the login name is checked
    // separately below.
    QCOMPARE(row(list, 0).mid(2), (QStringList{QStringLiteral("toegang"), QStringLiteral("sleutelhouder 2 (de Vries)"),
                                               QStringLiteral("c")}));
    QCOMPARE(row(list, 2)[4], QStringLiteral("a"));
    QCOMPARE(row(list, 0)[1], changelog::loginName());
    // Every column but the last shows its texts whole: the time first of all.
    for (int c = 0; c + 1 < list->columnCount(); ++c)
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            QVERIFY2(list->columnWidth(c) >= list->fontMetrics().horizontalAdvance(row(list, i)[c]),
                     qPrintable(row(list, i)[c]));
    // Filtered rows are hidden but stay in the tree, so the item count remains 3 and isHidden()
    // has to be asked. Column 4 holds the details.
    const auto shown = [&] {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (!list->topLevelItem(i)->isHidden())
                out << list->topLevelItem(i)->text(4);
        return out;
    };
    auto* filter = window->findChild<QLineEdit*>(QStringLiteral("filtertxt"));
    QCOMPARE(filter->placeholderText(), QStringLiteral("Filter"));
    // Capitals typed against the logged "toegang" show that case is ignored. The two matching rows
    // keep their order, newest first.
    QTest::keyClicks(filter, QStringLiteral("TOEGANG"));
    QCOMPARE(shown(), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    // "poort" occurs only in the subject of entry b, so the filter must search more than the
    // action column.
    filter->setText(QStringLiteral("poort"));
    QCOMPARE(shown(), QStringList{QStringLiteral("b")});
    filter->clear();
    QCOMPARE(shown().size(), 3);
}

QTEST_MAIN(TestBackupWindows)
#include "TestBackupWindows.moc"
