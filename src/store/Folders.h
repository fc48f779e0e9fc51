#pragma once

#include "Status.h"

#include <QString>

namespace store {

// Where a site's data lives: the application folder, its "bestanden", and one sub-folder
// per site. Paths end in '/'.
class Folders {
public:
    explicit Folders(const QString& appDir = QString());

    void setAppDir(const QString& appDir);
    const QString& appDir() const { return m_appDir; }
    QString baseDir() const { return m_appDir + QStringLiteral("bestanden/"); }
    // The data folder of a sub-folder name: blanks removed, lower case. Empty when the
    // name is refused (see checkFolderName).
    QString dataDir(const QString& subDir) const;

private:
    QString m_appDir;
};

// Refuses a sub-folder name that would point outside "bestanden": a path separator, ".",
// "..", a drive or absolute path, a control character. The name is taken with its blanks
// removed; an empty name is accepted (it means no site).
Status checkFolderName(const QString& name);

// Whether `folder` holds a sub-folder named `name`, letter case ignored; a differently cased
// one is renamed to the lower-case name. `error` receives a failed rename, or that the folder
// cannot be listed (the exact lower-case name is found even then): then the caller makes nothing.
bool bst_find(const QString& folder, const QString& name, Status* error = nullptr);

// Finds the file `lowerName` in `folder` whatever its letter case, and renames a differently
// cased entry to `lowerName`. False when there is none, or when `folder` cannot be listed and the
// exact name is not there (`error` then says so).
bool findFileFixCase(const QString& folder, const QString& lowerName, Status* error = nullptr);

// The name of the "bestanden" in `appDir` in whatever letter case it has; empty when there is none.
QString baseFolderName(const QString& appDir);

// Makes sure `folder` holds the sub-folder `name` (found with bst_find, else created in lower case).
// `found` says whether it was there already: a folder made now holds nothing yet.
Status ensureSubFolder(const QString& folder, const QString& name, bool* found = nullptr);

} // namespace store
