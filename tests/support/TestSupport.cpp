/*
 * Supplies the file, record and process helpers that tests share. The two classes change something
 * outside the test's own data, the rights on a folder or the user the process acts as, and undo it
 * in their destructors. Both can fail to take effect, so a test asks locked() or active() before
 * relying on them.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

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

// The text must end within `length`; replace() would otherwise make the record longer.
QByteArray recordWith(int length, int offset, const QByteArray& text) {
    QByteArray r(length, '\0');
    r.replace(offset, text.size(), text);
    return r;
}

QByteArray utf16(const QString& text, bool littleEndian) {
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

int runTestClasses(int argc, char** argv, std::initializer_list<TestClass> classes) {
    for (const TestClass& c : classes)
        if (argc > 1 && qstrcmp(argv[1], c.name) == 0) {
            // Drops the class name from the arguments: "prog TestX foo" becomes "prog foo", so the
            // class reads foo as a test function.
            argv[1] = argv[0];
            return c.run(argc - 1, argv + 1);
        }
    int failed = 0;
    for (const TestClass& c : classes)
        failed += c.run(argc, argv) != 0;
    return failed;
}

QByteArray accessSet(const QList<int>& readers) {
    // Reader 10 sets bit 1 of byte 1; numbers outside 1 to 128 are ignored.
    QByteArray set(16, '\0');
    for (const int n : readers)
        if (n >= 1 && n <= 128)
            set[(n - 1) / 8] = char(quint8(set[(n - 1) / 8]) | (1u << ((n - 1) % 8)));
    return set;
}

} // namespace testsupport

#include <QProcess>
#include <QTemporaryFile>
#include <unistd.h>

namespace testsupport {

FolderLock::FolderLock(const QString& folder) : m_folder(folder) {
    // Permission bits do not stop root, so root needs the immutable flag.
    if (geteuid() == 0) {
        m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
    } else {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    }
    // Only an attempt to create a file shows whether the lock took. If it succeeds, the file is
    // removed and the folder unlocked again.
    QFile probe(folder + QStringLiteral("/.probe"));
    m_locked = !probe.open(QIODevice::WriteOnly);
    if (!m_locked) {
        probe.close();
        probe.remove();
        unlock();
    }
}

// Can run twice, as the destructor calls it after an explicit unlock; m_immutable is then false
// and only the owner's rights are set again.
void FolderLock::unlock() {
    if (m_immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder});
    else
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_immutable = false;
}

AsUser::AsUser(const char* name) {
    const passwd* pw = ::getpwnam(name);
    if (::geteuid() != 0 || !pw)
        return;
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        m_groups << unsigned(groups[i]);
    // The user id goes last, because without root's effective id the groups could no longer be
    // changed. The destructor takes the opposite order for the same reason.
    m_active = ::initgroups(name, pw->pw_gid) == 0 && ::setegid(pw->pw_gid) == 0 && ::seteuid(pw->pw_uid) == 0;
}

AsUser::~AsUser() {
    if (!m_active)
        return;
    (void)::seteuid(0);
    (void)::setegid(0);
    std::vector<gid_t> groups(m_groups.begin(), m_groups.end());
    (void)::setgroups(groups.size(), groups.data());
}

bool makeSharedUsers(const QString& group, const QStringList& names) {
    if (::geteuid() != 0)
        return false;
    // A group or user that already exists is left as it is, so a second run on the same machine
    // succeeds too.
    if (!::getgrnam(group.toLocal8Bit().constData()) &&
        QProcess::execute(QStringLiteral("groupadd"), {group}) != 0)
        return false;
    for (const QString& name : names)
        if (!::getpwnam(name.toLocal8Bit().constData()) &&
            QProcess::execute(QStringLiteral("useradd"), {QStringLiteral("--no-create-home"), QStringLiteral("--groups"),
                                                          group, QStringLiteral("--shell"),
                                                          QStringLiteral("/usr/sbin/nologin"), name}) != 0)
            return false;
    return true;
}

} // namespace testsupport

