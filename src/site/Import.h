#pragma once

#include "site/KeyHolderCsv.h"
#include "store/Status.h"

#include <QString>
#include <functional>

namespace site {

// What an import of key holders did, or where it stopped.
struct ImportResult {
    ImportPlan plan;                            // the rows' key holders and marks, or why the file is refused
    store::Status status = store::Status::ok(); // a file that could not be read, the backup or the write that failed
    bool written = false;                       // the key holders and their readers' marks are in the files
    store::Status logged = store::Status::ok(); // the change-log line; the import stands when it fails
};

// Told what an import of an acceptable file will do; true to go ahead.
using ImportConfirmation = std::function<bool(const Site& site, const ImportPlan& plan)>;

// Adds the key holders of the CSV file `csvPath` to the site in `dataDir`, planned against the
// files as they are now: when the plan is acceptable and `confirm` says so, an automatic backup
// first (no backup, no import), then the key holders and their readers' marks written as one
// journaled change, then the change-log line. Nothing is written when a file cannot be read.
// The caller holds the site's lock.
ImportResult importKeyHolders(const QString& dataDir, const QString& csvPath, const ImportConfirmation& confirm);

} // namespace site
