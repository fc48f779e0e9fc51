/*
 * Starts the program on an empty folder, creates and chooses a site by mouse and keyboard, then
 * starts it again over the same fixture. The first start window lives in its own block, so it is
 * gone before the second is built. What links the two is the fixture with its folder, settings,
 * ports and messages, so the second half depends on what the first one stored.
 */
#include "GridTest.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "app/StartWindow.h"
#include "app/Wiring.h"
#include "settings/Settings.h"
#include "ui/Grid.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// A first start on an empty application folder, through the real windows, up to a restart.
class TestFirstStart : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void emptyFolderToChosenSiteAndRestart();
};

using testsupport::topLevel;

void TestFirstStart::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    // Qt Test calls this after each test function, a failed one included. Deletions still pending
    // after the closing are sent by hand, because no event loop runs here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestFirstStart::emptyFolderToChosenSiteAndRestart() {
    testsupport::ProgramFixture fx;
    app::wireWindows(fx.program);
    {
        app::StartWindow main(fx.program);
        main.Form_Load();
        QVERIFY(QDir(fx.base()).exists());
        QVERIFY(!fx.serial.isOpen());
        QWidget* locations = topLevel(QStringLiteral("Locatiefrm"));
        QVERIFY(locations);

        // Type the site's name into the new-site row and choose it by its number.
        auto* fg1 = locations->findChild<ui::Grid*>(QStringLiteral("fg1"));
        QVERIFY(fg1);
        locations->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(locations));
        testsupport::clickCell(fg1, 1, 1);
        // The first letter goes to whatever has the focus after the click and brings up txtedit
        // holding it, so the editor gets only the rest: "K" and "antoor" make "Kantoor".
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("K"));
        auto* editor = locations->findChild<QLineEdit*>(QStringLiteral("txtedit"));
        QVERIFY(editor && editor->isVisible());
        QTest::keyClicks(editor, QStringLiteral("antoor"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(fg1->textMatrix(1, 1).trimmed(), QStringLiteral("Kantoor"));
        testsupport::clickCell(fg1, 1, 0);
        QTRY_VERIFY(!topLevel(QStringLiteral("Locatiefrm")));

        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("lblLocatie"))->text().trimmed(), QStringLiteral("Kantoor"));
        const QString data = fx.base() + QStringLiteral("kantoor/");
        // A new site starts with one record in each file. The grid shows that one reader in row 1
        // and a row numbered 2 after it, hence three rows with the title.
        QCOMPARE(QFileInfo(data + QStringLiteral("autonoom.bst")).size(), 128);
        QCOMPARE(QFileInfo(data + QStringLiteral("asleutel.bst")).size(), 512);
        auto* fg2 = main.findChild<ui::Grid*>(QStringLiteral("fg2"));
        QCOMPARE(fg2->rows(), 3);
        QCOMPARE(fg2->textMatrix(1, 2).trimmed(), QStringLiteral("nieuwe lezer"));
        QCOMPARE(fg2->textMatrix(2, 1), QStringLiteral("2"));
        main.Form_Unload();
    }
    // The setting keeps the name as typed, while the folder and the SubDir of the next start are
    // in lower case.
    QCOMPARE(settings::text(fx.settings, settings::SubDir), QStringLiteral("Kantoor"));

    // The next start goes straight into the site and opens the port.
    fx.ports.calls.clear();
    app::StartWindow again(fx.program);
    again.Form_Load();
    again.Form_Activate();
    QVERIFY(!topLevel(QStringLiteral("Locatiefrm")));
    QCOMPARE(fx.program.SubDir, QStringLiteral("kantoor"));
    QCOMPARE(again.findChild<QLabel*>(QStringLiteral("lblLocatie"))->text(), QStringLiteral("kantoor"));
    auto* fg2 = again.findChild<ui::Grid*>(QStringLiteral("fg2"));
    QCOMPARE(fg2->textMatrix(1, 2).trimmed(), QStringLiteral("nieuwe lezer"));
    QVERIFY(fx.serial.isOpen());
    QVERIFY(fx.ports.calls.contains(QStringLiteral("Enable 3F8-3FF")));
    QCOMPARE(fx.messages.shown().size(), 0);
}

QTEST_MAIN(TestFirstStart)
#include "TestFirstStart.moc"
