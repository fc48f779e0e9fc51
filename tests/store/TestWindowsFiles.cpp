/*
 * Checks the store's file functions against the real Windows file system: locked files, read-only
 * files, device names, symbolic links and the kinds of path. Each test makes its own
 * QTemporaryDir, puts a file, link or name in it, calls the function and compares the returned
 * Status with what is on disk afterwards. For the sharing cases a Holder keeps the target locked
 * from a second thread while the test thread calls replaceFile. The refusals are recognised by
 * pieces of their Dutch message, so rewording a message means changing the test too.
 */
#include "TestSupport.h"
#include "store/FileSystem.h"
#include "store/SafeFile.h"

#include <QDir>
#include <QtTest>

#include <thread>
#include <windows.h>

using namespace store;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Holds `path` open without sharing, as a spreadsheet or a virus scanner does, for `ms`.
class Holder {
public:
    // The file must exist already, since OPEN_EXISTING creates nothing; a failed open shows only
    // through holds().
    Holder(const QString& path, int ms) {
        m_handle = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_READ, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        // Started after m_handle is set, so the thread sees the final handle. The lock is timed
        // from here, not from the call under test.
        m_thread = std::thread([this, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            CloseHandle(m_handle);
        });
    }
    // Waits out the rest of `ms`, so once a Holder is gone its handle is closed. Without the join,
    // destroying a running std::thread would end the program.
    ~Holder() { m_thread.join(); }
    // Tells whether the open succeeded, not whether the file is still locked: the value stays the
    // same after the thread closes the handle.
    bool holds() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
    std::thread m_thread;
};

} // namespace

// The Windows side of the safe file writes, on the system's own files.
class TestWindowsFiles : public QObject {
    Q_OBJECT

private slots:
    // A file held open for a moment is written once it is let go.
    void heldForAMomentThenWritten() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("autonoom.bst"));
        writeFile(path, "oud");
        Holder holder(path, 300);
        QVERIFY(holder.holds());
        // Has to outlast the 300 ms lock; an attempt that gave up at the first sharing error would
        // fail here.
        const Status s = replaceFile(path, "nieuw");
        QVERIFY2(s.isOk(), qPrintable(s.message()));
        QCOMPARE(readFile(path), QByteArray("nieuw"));
    }

    // A file held open longer is not written: a Dutch message, the old content, no leftovers.
    void heldOpenRefusedWithMessage() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("autonoom.bst"));
        writeFile(path, "oud");
        // Declared outside the block so that the result outlives the Holder. It starts as ok, so
        // only the result of replaceFile can make the later check for failure pass.
        Status s = Status::ok();
        {
            // With the 300 ms test this brackets the patience of replaceFile: longer than 300 ms,
            // shorter than 3000 ms.
            Holder holder(path, 3000);
            QVERIFY(holder.holds());
            s = replaceFile(path, "nieuw");
        }
        QVERIFY(!s);
        QVERIFY2(s.message().contains(QStringLiteral("in gebruik bij een ander programma")) &&
                     s.message().contains(QStringLiteral("niet veranderd")),
                 qPrintable(s.message()));
        // Readable only because the block above has ended and its Holder has closed the unshared
        // handle.
        QCOMPARE(readFile(path), QByteArray("oud"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("autonoom.bst")});
    }

    void readOnlyTargetRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("asleutel.bst"));
        writeFile(path, "oud");
        QVERIFY(SetFileAttributesW(QDir::toNativeSeparators(path).toStdWString().c_str(), FILE_ATTRIBUTE_READONLY));
        const Status s = replaceFile(path, "nieuw");
        // Cleared before the checks, because a failing QVERIFY returns at once and would leave the
        // file read-only when the folder is cleaned up.
        SetFileAttributesW(QDir::toNativeSeparators(path).toStdWString().c_str(), FILE_ATTRIBUTE_NORMAL);
        QVERIFY(!s);
        QVERIFY2(s.message().contains(QStringLiteral("alleen-lezen")), qPrintable(s.message()));
        QCOMPARE(readFile(path), QByteArray("oud"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("asleutel.bst")});
    }

    // A device name opens a device in any folder: refused as the devices on Linux are.
    void deviceNamesRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("NUL") << "NUL";
        QTest::newRow("con with extension") << "con.bst";
        QTest::newRow("COM1") << "COM1";
    }

    void deviceNamesRefused() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // No file was created, yet the answer must be Other and not Missing.
        QCOMPARE(fs::kindOf(path), fs::Kind::Other);
        QByteArray content("x");
        const Status s = readDataFile(path, content, true);
        QVERIFY(!s);
        QVERIFY2(s.message().contains(QStringLiteral("geen gewoon bestand")), qPrintable(s.message()));
        QVERIFY(!checkWriteTarget(path));
    }

    // A symbolic link is read through but never written through, as on Linux.
    void symbolicLinkNotWritten() {
        QTemporaryDir dir, outside;
        const QString target = outside.filePath(QStringLiteral("elders.bst"));
        writeFile(target, "elders");
        const QString link = dir.filePath(QStringLiteral("autonoom.bst"));
        if (!CreateSymbolicLinkW(QDir::toNativeSeparators(link).toStdWString().c_str(),
                                 QDir::toNativeSeparators(target).toStdWString().c_str(),
                                 SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
            QSKIP("this system makes no symbolic links for this user");
        // Creation can report success while the link is not seen at its path; the checks below
        // would then say nothing about links.
        if (fs::kindOf(link) == fs::Kind::Missing)
            QSKIP("the link is not one as Windows makes them (wine links to the Windows name)");
        QCOMPARE(fs::kindOf(link), fs::Kind::Link);
        const Status s = replaceFile(link, "nieuw");
        QVERIFY(!s);
        QVERIFY2(s.message().contains(QStringLiteral("symbolische koppeling")), qPrintable(s.message()));
        QCOMPARE(readFile(target), QByteArray("elders"));
        QByteArray content;
        QVERIFY(readDataFile(link, content, false));
        QCOMPARE(content, QByteArray("elders"));
    }

    void kinds() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("a.bst")), "a");
        QCOMPARE(fs::kindOf(dir.filePath(QStringLiteral("a.bst"))), fs::Kind::Regular);
        QCOMPARE(fs::kindOf(dir.path()), fs::Kind::Folder);
        QCOMPARE(fs::kindOf(dir.filePath(QStringLiteral("weg.bst"))), fs::Kind::Missing);
        // Here the folder is missing too, which Windows reports with a different error than a
        // missing file; both must come out as Missing.
        QCOMPARE(fs::kindOf(dir.filePath(QStringLiteral("weg/b.bst"))), fs::Kind::Missing);
    }
};

QTEST_GUILESS_MAIN(TestWindowsFiles)
#include "TestWindowsFiles.moc"
