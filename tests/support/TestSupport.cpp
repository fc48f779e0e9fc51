#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray recordWith(int length, int offset, const QByteArray& text) {
    QByteArray r(length, '\0');
    r.replace(offset, text.size(), text);
    return r;
}

int runTestClasses(int argc, char** argv, std::initializer_list<TestClass> classes) {
    for (const TestClass& c : classes)
        if (argc > 1 && qstrcmp(argv[1], c.name) == 0) {
            argv[1] = argv[0];
            return c.run(argc - 1, argv + 1);
        }
    int failed = 0;
    for (const TestClass& c : classes)
        failed += c.run(argc, argv) != 0;
    return failed;
}

QByteArray accessSet(const QList<int>& readers) {
    QByteArray set(16, '\0');
    for (const int n : readers)
        if (n >= 1 && n <= 128)
            set[(n - 1) / 8] = char(quint8(set[(n - 1) / 8]) | (1u << ((n - 1) % 8)));
    return set;
}

} // namespace testsupport

#include <QProcess>
#include <QTemporaryFile>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace testsupport {

FolderLock::FolderLock(const QString& folder) : m_folder(folder) {
#ifdef Q_OS_WIN
    return; // a folder's attributes do not keep writers out: the tests that need it skip
#else
    if (geteuid() == 0) {
        m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
    } else {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    }
    QFile probe(folder + QStringLiteral("/.probe"));
    m_locked = !probe.open(QIODevice::WriteOnly);
    if (!m_locked) {
        probe.close();
        probe.remove();
        unlock();
    }
#endif
}

void FolderLock::unlock() {
    if (m_immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder});
    else
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_immutable = false;
}

} // namespace testsupport
