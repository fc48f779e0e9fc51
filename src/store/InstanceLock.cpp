#include "InstanceLock.h"

#include "FileSystem.h"
#include "Folders.h"
#include "RecordFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(store::InstanceLock)
};
} // namespace

namespace store {

namespace {

// A lock still empty this long after it was made has lost its writer.
constexpr qint64 EmptyLockSeconds = 5;

QString folderLabel(const QString& folder) {
    return fileLabel(QDir::toNativeSeparators(QDir::cleanPath(folder)));
}

} // namespace

QString ownerName(const QString& path) {
    return fs::ownerName(path);
}

QString lockHostName() {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("COMPUTERNAME"); // as QLockFile writes it there
#else
    return QSysInfo::machineHostName();
#endif
}

InstanceLock::InstanceLock(const QString& folder) : m_folder(folder), m_file(QDir(folder).filePath(LockFileName)) {
    // Age alone never makes a lock stale: a copy may run for weeks. A dead owner does.
    m_file.setStaleLockTime(0);
}

// Who wrote the lock `judged`, which this process holds against every other: a process of this
// computer that still runs, one that is gone, or one of another computer.
InstanceLock::Owner InstanceLock::examine(const fs::JudgedLock& judged, QString& who) const {
    const QByteArray text = judged.content();
    const QList<QByteArray> lines = text.split('\n');
    bool numeric = false;
    const qint64 pid = lines.value(0).toLongLong(&numeric);
    const QString host = QString::fromUtf8(lines.value(2));
    who = Text::tr("gebruiker %1").arg(ownerName(m_file.fileName()));
    if (!numeric) {
        // Empty or cut short: only the moment between making and filling it is no crash.
        const qint64 age = judged.ageSeconds();
        return age >= 0 && age < EmptyLockSeconds ? Owner::Running : Owner::Gone;
    }
    if (!host.isEmpty() && host != lockHostName()) {
        who += Text::tr(" op de computer %1").arg(host);
        return Owner::OtherHost;
    }
    // This process's own number in a lock it does not hold: an ended copy's, whose number came
    // round again (wine hands out the same few numbers; a container starts at the same one).
    if (pid == QCoreApplication::applicationPid())
        return Owner::Gone;
    // A writer that runs holds the lock locked, and now this process holds it: the number is a
    // last check, for a writer that did not lock it.
    return fs::torvaneRuns(pid) ? Owner::Running : Owner::Gone;
}

// Removes the lock file once it is known to be stale; false with `why` when it cannot go.
bool InstanceLock::removeStale(QString& why) {
    // The writer of a lock holds it while it runs; whoever can hold it has the right to judge it.
    const fs::JudgedLock judged(m_file.fileName());
    if (judged.state() == fs::JudgedLock::State::Missing)
        return true; // gone meanwhile: try again
    if (judged.state() == fs::JudgedLock::State::Unopened)
        return false;
    if (judged.state() == fs::JudgedLock::State::Held) {
        why = Text::tr("gebruiker %1").arg(ownerName(m_file.fileName()));
        return false;
    }
    QString who;
    Owner owner = examine(judged, who);
    if (owner == Owner::OtherHost && confirmTakeOver &&
        confirmTakeOver(Text::tr("De map %1 is vergrendeld door %2. Draait Torvane daar niet meer, dan kan "
                                 "deze vergrendeling worden overgenomen.\nOvernemen?")
                            .arg(folderLabel(m_folder), who)))
        owner = Owner::Gone;
    bool removed = false;
    if (owner == Owner::Gone) {
        bool noRights = false;
        removed = judged.removeIfStillNamed(noRights);
        if (!removed && noRights)
            m_noRights = true;
        else if (!removed)
            why = Text::tr("de vergrendeling kan niet worden verwijderd");
    }
    if (owner == Owner::OtherHost)
        who += Text::tr("; draait Torvane daar niet meer, verwijder dan %1").arg(fileLabel(m_file.fileName()));
    if (owner != Owner::Gone)
        why = who;
    return removed;
}

Status InstanceLock::refusedHeld(const QString& who) {
    m_held = true;
    return Status::fail(Text::tr("Torvane draait al op de map %1 (%2).").arg(folderLabel(m_folder), who));
}

Status InstanceLock::refusedNoRights() {
    m_noRights = true;
    return Status::fail(Text::tr("In de map %1 mag u niet schrijven (eigenaar: %2), dus kan er geen "
                                 "vergrendeling worden gemaakt.")
                            .arg(folderLabel(m_folder), ownerName(m_folder)));
}

Status InstanceLock::lock() {
    m_held = m_noRights = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (m_file.tryLock(0))
            return Status::ok();
        // A copy that runs comes first: then the folder's rights do not matter.
        if (m_file.error() != QLockFile::LockFailedError) {
            if (m_file.error() == QLockFile::PermissionError || !fs::mayWriteIn(m_folder))
                return refusedNoRights();
            break;
        }
        QString who;
        if (!removeStale(who))
            return m_noRights ? refusedNoRights() : refusedHeld(who);
    }
    return Status::fail(Text::tr("In de map %1 kan geen vergrendeling worden gemaakt.").arg(folderLabel(m_folder)));
}

QString lockFolder(const QString& appDir) {
    const QString folder = QDir::cleanPath(appDir);
    const QString base = baseFolderName(folder);
    return base.isEmpty() ? folder : folder + u'/' + base;
}

QString lockFolderOfDataDir(const QString& dataDir) {
    const QString absolute = QDir::cleanPath(QFileInfo(dataDir).absoluteFilePath());
    const QString real = QFileInfo(absolute).canonicalFilePath();
    const QFileInfo data(real.isEmpty() ? absolute : real);
    const QString parent = data.absolutePath();
    if (QFileInfo(parent).fileName().compare(QStringLiteral("bestanden"), Qt::CaseInsensitive) == 0)
        return parent;
    return data.absoluteFilePath();
}

} // namespace store
