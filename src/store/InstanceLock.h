#pragma once

#include "Status.h"

#include <QLockFile>
#include <QString>

namespace store {

inline const QString LockFileName = QStringLiteral("torvane.lock");

// Keeps a second writer off an application folder that the program or a torvane-tool command
// already works on: two writers would overwrite each other's records. A lock left by a copy that
// crashed is taken over.
class InstanceLock {
public:
    // The lock "torvane.lock" in `folder` (see lockFolder).
    explicit InstanceLock(const QString& folder);
    ~InstanceLock();

    // Takes the lock; a failure says in Dutch why.
    Status lock();
    // After a failed lock(): whether another writer holds it (else it could not be made).
    bool heldElsewhere() const { return m_file.error() == QLockFile::LockFailedError; }

private:
    bool takeOverFromOwnNumber();

    QString m_folder;
    QLockFile m_file;
};

// The host a lock file names, as QLockFile writes it: on Windows the computer name, elsewhere the
// host name.
QString lockHostName();

// Where the lock of an application folder lies: in its "bestanden" (whatever its letter case)
// once that exists, else beside where it will be. The place depends on the folder alone, never on
// who starts: every user of a shared data set locks the same file.
QString lockFolder(const QString& appDir);

// The lock folder of a site's data folder: that of its application folder when it lies in a
// "bestanden", else the data folder itself.
QString lockFolderOfDataDir(const QString& dataDir);

} // namespace store
