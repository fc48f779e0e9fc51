#include "AppFolder.h"

#include <QStandardPaths>

namespace app {

QString userDataFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/torvane");
}

// An installation lies in the folders of installDirs: nothing more to add.
void addSystemPlaces(AppFolderPlaces&) {}

} // namespace app
