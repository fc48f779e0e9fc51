#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>

namespace testsupport {

// Writes `bytes` to `path`, creating folders on the way.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// A record of `length` bytes with `text` at `offset` and zeros elsewhere.
QByteArray recordWith(int length, int offset, const QByteArray& text);

// One test class of a test program that holds several, and how to run it.
struct TestClass {
    const char* name;
    int (*run)(int argc, char** argv);
};
// Runs every class, or with "program TestClass [test functions...]" that one class only;
// returns the number of classes that failed.
int runTestClasses(int argc, char** argv, std::initializer_list<TestClass> classes);

// `text` in UTF-16 with its byte-order mark, as spreadsheets save "Unicode text".
QByteArray utf16(const QString& text, bool littleEndian);

// A 16-byte access set with the bits of the readers (record numbers from 1) set.
QByteArray accessSet(const QList<int>& readers);

// Record n (from 1) of the record file at `path`, as a record layout R; zeros past the end.
template <class R> R recordInFile(const QString& path, int n) {
    R r;
    r.setBytes(readFile(path).mid(qsizetype(n - 1) * r.length(), r.length()));
    return r;
}

} // namespace testsupport

namespace testsupport {

// Makes a folder unwritable for the test's lifetime, also for root (through the immutable
// flag, where the file system has one).
class FolderLock {
public:
    explicit FolderLock(const QString& folder);
    ~FolderLock() { unlock(); }
    bool locked() const { return m_locked; }
    void unlock();

private:
    QString m_folder;
    bool m_locked = false;
    bool m_immutable = false;
};

} // namespace testsupport

namespace testsupport {

// Runs the test's own file operations as the user `name` until destroyed, so that rights are
// checked as root's are not. Only root can: active() says whether it did.
class AsUser {
public:
    // With the user's own groups, as a login gives them.
    explicit AsUser(const char* name = "nobody");
    ~AsUser();
    AsUser(const AsUser&) = delete;
    AsUser& operator=(const AsUser&) = delete;
    bool active() const { return m_active; }

private:
    bool m_active = false;
    QList<unsigned> m_groups;
};

// Makes, when missing, the group `group` and the users `names` in it (each with a group of its
// own), for tests of a data set that users share through a group. Only root can: false otherwise.
bool makeSharedUsers(const QString& group, const QStringList& names);

} // namespace testsupport
