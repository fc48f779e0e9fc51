#pragma once

#include "Status.h"

#include <QLockFile>
#include <QString>
#include <functional>

namespace store {

inline const QString LockFileName = QStringLiteral("torvane.lock");

// Keeps a second writer off an application folder that the program or a torvane-tool command
// already works on: two writers would overwrite each other's records. A lock whose writer is gone
// is taken over: one whose process no longer runs on this computer (also another user's), an
// empty one (a writer killed between making and filling it), and one written on another computer
// once `confirmTakeOver` says so.
class InstanceLock {
public:
    // The lock "torvane.lock" in `folder` (see lockFolder).
    explicit InstanceLock(const QString& folder);

    // Asked, with a Dutch question, before a lock written on another computer is taken over;
    // unset, such a lock is never taken over.
    std::function<bool(const QString& question)> confirmTakeOver;

    // Takes the lock; a failure says in Dutch why.
    Status lock();
    // After a failed lock(): whether another writer holds it (else it could not be made).
    bool heldElsewhere() const { return m_held; }
    // After a failed lock(): the user may not write in the folder (the reason names its owner).
    bool noWriteRights() const { return m_noRights; }

private:
    enum class Owner { Gone, Running, OtherHost };
    Owner examine(int fd, QString& who) const;
    bool removeStale(QString& why);
    Status refusedHeld(const QString& who);
    Status refusedNoRights();

    QString m_folder;
    QLockFile m_file;
    bool m_held = false;
    bool m_noRights = false;
};

// Where the lock of an application folder lies: in its "bestanden" (whatever its letter case)
// once that exists, else beside where it will be. The place depends on the folder alone, never on
// who starts: every user of a shared data set locks the same file.
QString lockFolder(const QString& appDir);

// The lock folder of a site's data folder, links resolved, so that every path to the same folder
// takes the same lock: that of its application folder when it lies in a "bestanden", else the
// data folder itself.
QString lockFolderOfDataDir(const QString& dataDir);

// The login name of the owner of `path`, for messages about rights.
QString ownerName(const QString& path);

} // namespace store
