#pragma once

#include "store/Status.h"

#include <QLockFile>
#include <QString>
#include <memory>

// Keeps a second copy of the program off an application folder that one copy already uses: two
// copies would overwrite each other's records. The lock lies beside "bestanden"; a lock left by a
// copy that crashed is taken over.
class InstanceLock {
public:
    explicit InstanceLock(const QString& appDir);

    // Takes the lock; a failure says in Dutch why the program cannot start on this folder.
    store::Status lock();

private:
    QString m_appDir;
    QLockFile m_file;
};
