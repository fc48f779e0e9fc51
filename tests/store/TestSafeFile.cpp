#include "TestSupport.h"
#include "store/DataFiles.h"
#include "store/FileFaults.h"
#include "store/RecordFile.h"
#include "store/Records.h"
#include "store/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace store;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// A site folder with four readers and three key holders whose access sets name readers 1..4.
struct Site {
    QTemporaryDir tmp;
    QString dir = tmp.path() + u'/';
    QByteArray readers, holders;

    Site() {
        for (int i = 1; i <= 4; ++i)
            readers.append(QByteArray(AutonoomRecord::Length, char('0' + i)));
        for (int i = 1; i <= 3; ++i) {
            SleutelRecord h;
            h.setNaam(QStringLiteral("houder %1").arg(i));
            h.setToegang1(testsupport::accessSet({i, 4}));
            holders.append(h.bytes());
        }
        writeFile(dir + ReaderFileName, readers);
        writeFile(dir + KeyHolderFileName, holders);
    }
    QByteArray readersNow() const { return readFile(dir + ReaderFileName); }
    QByteArray holdersNow() const { return readFile(dir + KeyHolderFileName); }
    // Anything in the folder but the data files, "tmp.bst" and the journal.
    QStringList leftovers() const {
        QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(ReaderFileName);
        names.removeAll(KeyHolderFileName);
        names.removeAll(QStringLiteral("tmp.bst"));
        names.removeAll(JournalFileName);
        return names;
    }
};

using Operation = std::function<Status(const QString& dir)>;

const QHash<QString, Operation>& operations() {
    static const QHash<QString, Operation> all = {
        {QStringLiteral("replace"),
         [](const QString& d) { return replaceFile(d + ReaderFileName, QByteArray(3 * AutonoomRecord::Length, 'n')); }},
        {QStringLiteral("delete record"),
         [](const QString& d) { return RecordFile::deleteRecord(d + ReaderFileName, AutonoomRecord::Length, 2); }},
        {QStringLiteral("rewrite records"),
         [](const QString& d) {
             return RecordFile::rewriteRecords(d + KeyHolderFileName, SleutelRecord::Length,
                                               [](Record& r) { r.setByte(0, 'g'); });
         }},
        {QStringLiteral("delete reader"), [](const QString& d) { return deleteReader(d, 2); }},
        {QStringLiteral("mark readers"),
         [](const QString& d) {
             return markReadersChanged(d, {1, 3});
         }},
    };
    return all;
}

// The site's two files after `name` has run without a fault.
QPair<QByteArray, QByteArray> resultOf(const QString& name) {
    Site s;
    faults::clear();
    if (!operations().value(name)(s.dir))
        return {};
    return {s.readersNow(), s.holdersNow()};
}

int stepsOf(const QString& name) {
    Site s;
    faults::count();
    (void)operations().value(name)(s.dir);
    const int n = faults::steps();
    faults::clear();
    return n;
}

} // namespace

class TestSafeFile : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { faults::clear(); }
    void failureAtEveryStep_data();
    void failureAtEveryStep();
    void crashAtEveryStep_data();
    void crashAtEveryStep();
    void fileSizeLimitKeepsOriginal();
    void unreadableDataFiles_data();
    void unreadableDataFiles();
    void linkedDataFileNotWritten();
    void journalCompletedWithMessage_data();
    void journalCompletedWithMessage();
    void badJournalLeftAlone();
    void temporaryFilesRemoved();
    void userCopiesKept_data();
    void userCopiesKept();
    void temporaryNameUnmistakable();
    void fileAboveReadLimitRefused();
    void readOnlyRefusesEveryWrite();
};

void TestSafeFile::failureAtEveryStep_data() {
    QTest::addColumn<QString>("operation");
    for (auto it = operations().cbegin(); it != operations().cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

// A write, sync, rename or read that fails (a full disk, a read error) at any step leaves the
// files as they were and says so, or the whole change has been made; nothing is left behind.
void TestSafeFile::failureAtEveryStep() {
    QFETCH(QString, operation);
    const auto done = resultOf(operation);
    QVERIFY(!done.first.isEmpty());
    const int steps = stepsOf(operation);
    QVERIFY(steps > 2);
    for (int n = 1; n <= steps; ++n) {
        Site s;
        faults::failAt(n, faults::Mode::Fail);
        const Status st = operations().value(operation)(s.dir);
        faults::clear();
        // A journal whose removal failed after a complete change is cleared at the next start.
        if (st && QFile::exists(s.dir + JournalFileName))
            QVERIFY(recoverFolder(s.dir, nullptr));
        const QPair<QByteArray, QByteArray> now{s.readersNow(), s.holdersNow()};
        if (st) {
            QVERIFY2(now == done, qPrintable(QStringLiteral("step %1: success reported, files not changed").arg(n)));
        } else {
            QVERIFY2(!st.message().isEmpty(), qPrintable(QString::number(n)));
            QVERIFY2(s.readersNow() == s.readers && s.holdersNow() == s.holders,
                     qPrintable(QStringLiteral("step %1 failed: %2, yet the files changed").arg(n).arg(st.message())));
        }
        QVERIFY2(s.leftovers().isEmpty(), qPrintable(QString::number(n) + s.leftovers().join(u' ')));
        QVERIFY(!QFile::exists(s.dir + JournalFileName));
    }
}

void TestSafeFile::crashAtEveryStep_data() {
    failureAtEveryStep_data();
}

// A crash at any step, then the next start's recovery: the files hold either the old or the new
// content, both files together, and no temporary file remains.
void TestSafeFile::crashAtEveryStep() {
    QFETCH(QString, operation);
    const auto done = resultOf(operation);
    const int steps = stepsOf(operation);
    int completed = 0;
    for (int n = 1; n <= steps; ++n) {
        Site s;
        faults::failAt(n, faults::Mode::Crash);
        (void)operations().value(operation)(s.dir);
        faults::clear();
        QStringList notes;
        QVERIFY(recoverFolder(s.dir, &notes));
        const QPair<QByteArray, QByteArray> now{s.readersNow(), s.holdersNow()};
        const bool old = s.readersNow() == s.readers && s.holdersNow() == s.holders;
        QVERIFY2(old || now == done, qPrintable(QStringLiteral("crash at step %1 left a mix").arg(n)));
        QVERIFY2(s.leftovers().isEmpty(), qPrintable(QString::number(n) + s.leftovers().join(u' ')));
        QVERIFY(!QFile::exists(s.dir + JournalFileName));
        completed += notes.size();
    }
    // The two-file change gets into its journal at some steps, and is then finished on recovery.
    QCOMPARE(completed > 0, operation == QStringLiteral("delete reader"));
}

// A real write limit (as on a full disk): the rewrite fails and the old file stays.
void TestSafeFile::fileSizeLimitKeepsOriginal() {
    Site s;
    const QByteArray big(200 * 1024, 'b');
    rlimit old;
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    limit.rlim_cur = 100 * 1024;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
    const Status st = replaceFile(s.dir + ReaderFileName, big);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    QVERIFY(!st);
    QVERIFY2(st.message().contains(QStringLiteral("niet veranderd")), qPrintable(st.message()));
    QCOMPARE(s.readersNow(), s.readers);
    QVERIFY(s.leftovers().isEmpty());
}

void TestSafeFile::unreadableDataFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder"
                            << "map";
    QTest::newRow("pipe") << "fifo"
                          << "geen gewoon bestand";
    QTest::newRow("link to /dev/zero") << "zero"
                                       << "symbolische koppeling";
    QTest::newRow("dangling link") << "dangling"
                                   << "symbolische koppeling";
}

// Something that is not a regular file in a data file's place is refused with the reason, without
// hanging on a pipe or reading an endless device.
void TestSafeFile::unreadableDataFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(ReaderFileName);
    if (kind == QStringLiteral("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (kind == QStringLiteral("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    else if (kind == QStringLiteral("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("nergens")), path));
    QByteArray content("x");
    const Status st = readDataFile(path, content, true);
    QVERIFY(!st);
    QVERIFY2(st.message().contains(reason), qPrintable(st.message()));
    QVERIFY(content.isEmpty());
    RecordFile file(path, AutonoomRecord::Length);
    QVERIFY(!file.open());
}

// A data file that is a symbolic link is not written through: the file it points to stays.
void TestSafeFile::linkedDataFileNotWritten() {
    Site s;
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("elders.bst"));
    writeFile(target, QByteArray(AutonoomRecord::Length, 'b'));
    QFile::remove(s.dir + ReaderFileName);
    QVERIFY(QFile::link(target, s.dir + ReaderFileName));
    for (const Status& st : {replaceFile(s.dir + ReaderFileName, "nieuw"),
                             RecordFile::deleteRecord(s.dir + ReaderFileName, AutonoomRecord::Length, 1),
                             markReadersChanged(s.dir, {1}), deleteReader(s.dir, 1)}) {
        QVERIFY(!st);
        QVERIFY2(st.message().contains(QStringLiteral("symbolische koppeling")), qPrintable(st.message()));
    }
    QCOMPARE(readFile(target), QByteArray(AutonoomRecord::Length, 'b'));
    QCOMPARE(s.holdersNow(), s.holders);
}

void TestSafeFile::journalCompletedWithMessage_data() {
    QTest::addColumn<QString>("readers");
    QTest::addColumn<QString>("holders");
    QTest::newRow("this version") << ".autonoom.bst.torvane-Ab12Cd"
                                  << ".asleutel.bst.torvane-Xy34Zw";
    // As earlier versions wrote it: a change they left unfinished is still completed.
    QTest::newRow("earlier versions") << "autonoom.bst.Ab12Cd"
                                      << "asleutel.bst.Xy34Zw";
}

// A journal whose renames were cut off: the next start renames what is left and says so.
void TestSafeFile::journalCompletedWithMessage() {
    QFETCH(QString, readers);
    QFETCH(QString, holders);
    Site s;
    writeFile(s.dir + readers, "nieuwe lezers");
    writeFile(s.dir + JournalFileName,
              (readers + QStringLiteral("\tautonoom.bst\n") + holders + QStringLiteral("\tasleutel.bst\n")).toUtf8());
    QStringList notes;
    QVERIFY(recoverFolder(s.dir, &notes));
    QCOMPARE(s.readersNow(), QByteArray("nieuwe lezers"));
    QCOMPARE(s.holdersNow(), s.holders); // renamed before the crash
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes[0].contains(QStringLiteral("afgemaakt")) && notes[0].contains(QStringLiteral("autonoom.bst")),
             qPrintable(notes[0]));
    QVERIFY(s.leftovers().isEmpty());
    QVERIFY(!QFile::exists(s.dir + JournalFileName));
}

// A journal naming something outside the folder is not followed.
void TestSafeFile::badJournalLeftAlone() {
    Site s;
    writeFile(s.dir + JournalFileName, "../../etc/passwd.Ab12Cd\tautonoom.bst\n");
    QStringList notes;
    const Status st = recoverFolder(s.dir, &notes);
    QVERIFY(!st);
    QVERIFY(st.message().contains(QStringLiteral("onleesbaar")));
    QVERIFY(QFile::exists(s.dir + JournalFileName));
    QCOMPARE(s.readersNow(), s.readers);
}

// Temporary files of a write that never finished go at the next start; other files stay.
void TestSafeFile::temporaryFilesRemoved() {
    Site s;
    writeFile(s.dir + QStringLiteral(".autonoom.bst.torvane-q1W2e3"), "half");
    writeFile(s.dir + QStringLiteral("sub/.asleutel.bst.torvane-ZZZZZZ"), "half");
    writeFile(s.dir + QStringLiteral("notities.txt"), "blijft");
    QStringList notes;
    QVERIFY(recoverDataSets(s.dir, &notes));
    QVERIFY(notes.isEmpty());
    QVERIFY(!QFile::exists(s.dir + QStringLiteral(".autonoom.bst.torvane-q1W2e3")));
    QVERIFY(!QFile::exists(s.dir + QStringLiteral("sub/.asleutel.bst.torvane-ZZZZZZ")));
    QVERIFY(QFile::exists(s.dir + QStringLiteral("notities.txt")));
}

void TestSafeFile::userCopiesKept_data() {
    QTest::addColumn<QString>("name");
    for (const char* file : {"autonoom.bst", "asleutel.bst", "locatie.bst", "autonoom.hex"})
        for (const char* copy : {".backup", ".kopie1", ".bak", ".old", "~", ".orig", ".123456"}) {
            const QString name = QLatin1String(file) + QLatin1String(copy);
            QTest::newRow(qPrintable(name)) << name;
        }
}

// A user's own copy beside the record files is theirs: a start (and every writing command, which
// recovers the same way) leaves it, also when its name looks like six random characters.
void TestSafeFile::userCopiesKept() {
    QFETCH(QString, name);
    Site s;
    writeFile(s.dir + name, "van de gebruiker");
    writeFile(s.dir + QStringLiteral("sub/") + name, "van de gebruiker");
    QVERIFY(recoverDataSets(s.dir, nullptr));
    QCOMPARE(readFile(s.dir + name), QByteArray("van de gebruiker"));
    QCOMPARE(readFile(s.dir + QStringLiteral("sub/") + name), QByteArray("van de gebruiker"));
}

// The temporary file of a write carries the mark that recovery removes, and nothing else does.
void TestSafeFile::temporaryNameUnmistakable() {
    Site s;
    QString why;
    const QString temporary = writeTemporary(s.dir + ReaderFileName, "half", why);
    QVERIFY2(!temporary.isEmpty(), qPrintable(why));
    QVERIFY2(QFileInfo(temporary).fileName().startsWith(QStringLiteral(".autonoom.bst.torvane-")),
             qPrintable(temporary));
    QVERIFY(recoverFolder(s.dir, nullptr));
    QVERIFY(!QFile::exists(temporary));
    QVERIFY(s.leftovers().isEmpty());
}

// A data file above the read limit is refused by every reader and writer, never read cut: the
// tail beyond the limit would be gone at the next write.
void TestSafeFile::fileAboveReadLimitRefused() {
    Site s;
    const QString path = s.dir + ReaderFileName;
    {
        QFile big(path);
        QVERIFY(big.open(QIODevice::ReadWrite));
        QVERIFY(big.resize(MaxDataFileBytes + AutonoomRecord::Length)); // sparse, quickly made
        QVERIFY(big.seek(MaxDataFileBytes));
        QVERIFY(big.write(QByteArray(AutonoomRecord::Length, 's')) == AutonoomRecord::Length);
    }
    const QByteArray tail(AutonoomRecord::Length, 's');
    QByteArray content;
    const Status read = readDataFile(path, content, false);
    QVERIFY(!read);
    QVERIFY2(read.message().contains(QString::number(MaxDataFileBytes)), qPrintable(read.message()));
    QVERIFY(content.isEmpty());
    RecordFile file(path, AutonoomRecord::Length);
    QVERIFY(!file.open());
    for (const Status& st : {RecordFile::deleteRecord(path, AutonoomRecord::Length, 1), markReadersChanged(s.dir, {1}),
                             deleteReader(s.dir, 1)})
        QVERIFY2(!st && st.message().contains(QStringLiteral("bytes")), qPrintable(st.message()));
    QCOMPARE(QFileInfo(path).size(), MaxDataFileBytes + AutonoomRecord::Length);
    QFile check(path);
    QVERIFY(check.open(QIODevice::ReadOnly) && check.seek(MaxDataFileBytes));
    QCOMPARE(check.readAll(), tail);
    QCOMPARE(s.holdersNow(), s.holders);
}

// Started without write rights, every write is refused with the one reason, and reads go on.
void TestSafeFile::readOnlyRefusesEveryWrite() {
    Site s;
    const QString reason = QStringLiteral("Alleen lezen.");
    setReadOnly(reason);
    const auto writable = qScopeGuard([] { setReadOnly(QString()); });
    RecordFile file(s.dir + ReaderFileName, AutonoomRecord::Length);
    QVERIFY(file.open());
    AutonoomRecord r;
    QVERIFY(file.read(1, r));
    QCOMPARE(r.bytes(), s.readers.left(AutonoomRecord::Length));
    for (const Status& st : {file.write(1, r), replaceFile(s.dir + ReaderFileName, "x"), deleteReader(s.dir, 1),
                             markReadersChanged(s.dir, {1}), makeFolder(s.dir + QStringLiteral("nieuw"))})
        QVERIFY2(st.message().startsWith(reason), qPrintable(st.message()));
    file.close();
    RecordFile missing(s.dir + QStringLiteral("nieuw.bst"), AutonoomRecord::Length);
    QVERIFY(!missing.open());
    QVERIFY(!QFile::exists(s.dir + QStringLiteral("nieuw.bst")));
    QCOMPARE(s.readersNow(), s.readers);
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "TestSafeFile.moc"
